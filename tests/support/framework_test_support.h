// framework_test_support.h — framework state that tests of several areas set for a scope: the
// application's folder (where ":Folder:file" paths lead) and the framework's resource file
// (gResNum) made from given resources.
#pragma once
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "QMExtensions.h"

namespace qm_test {

// While it lives, the framework paths that start with ":" lead into posixFolder.
class ApplicationFolderScope {
public:
    explicit ApplicationFolderScope(const std::string& posixFolder)
    {
        char colon[4096];
        if (QMPosixToColonPath(posixFolder.c_str(), colon, sizeof colon) != noErr) {
            ADD_FAILURE() << "no colon path for " << posixFolder;
            return;
        }
        Folder() = colon;
        if (!Folder().empty() && Folder().back() == ':')
            Folder().pop_back();
        ZIM_FrameworkFolders folders = {nullptr, nullptr, Answer, nullptr, nullptr};
        ZIM_SetFrameworkFolders(&folders);
    }
    ~ApplicationFolderScope() { ZIM_SetFrameworkFolders(nullptr); }
    ApplicationFolderScope(const ApplicationFolderScope&) = delete;
    ApplicationFolderScope& operator=(const ApplicationFolderScope&) = delete;

private:
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }
    static void Answer(CString& out) { out.Set(const_cast<char*>(Folder().c_str())); }
};

struct ResourceBytes {
    unsigned long type;
    short id;
    std::string bytes;
};

// While it lives, the resource file at path, written from the resources, is the framework's
// resource file (gResNum); the previous one comes back at the end. An empty resource list
// opens an existing file at path instead.
class FrameworkResourceScope {
public:
    FrameworkResourceScope(const std::string& path, const std::vector<ResourceBytes>& resources)
    {
        if (!resources.empty()) {
            EXPECT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
            short ref = QMOpenResFileAtPath(path.c_str(), 3);
            EXPECT_GT(ref, 0);
            for (const ResourceBytes& r : resources) {
                Handle h = NewHandle(static_cast<Size>(r.bytes.size()));
                if (!r.bytes.empty())
                    memcpy(*h, r.bytes.data(), r.bytes.size());
                AddResource(h, r.type, r.id, nullptr);
            }
            CloseResFile(ref);
        }
        mSaved = gResNum;
        gResNum = QMOpenResFileAtPath(path.c_str(), 1);
        EXPECT_GT(gResNum, 0) << path;
    }
    ~FrameworkResourceScope()
    {
        if (gResNum > 0)
            CloseResFile(gResNum);
        gResNum = mSaved;
    }
    FrameworkResourceScope(const FrameworkResourceScope&) = delete;
    FrameworkResourceScope& operator=(const FrameworkResourceScope&) = delete;

private:
    short mSaved = 0;
};

}  // namespace qm_test
