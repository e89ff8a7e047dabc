// file_tools_test_support.h — what the file-function and folder-scan tests share: the
// per-test folder of PathsTest plus helpers that make files, folders, bundles and links in
// it and read back what the functions left there.
#pragma once
#include "paths_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>

namespace file_tools_test {

using namespace paths_test;

constexpr OSType kTEXT = 0x54455854;   // 'TEXT'
constexpr OSType kCWIE = 0x43574945;   // 'CWIE'
constexpr OSType kTIFF = 0x54494646;   // 'TIFF'
constexpr OSType k8BIM = 0x3842494D;   // '8BIM'

class FileToolsTest : public PathsTest {
protected:
    // Colon path of a test item, as a buffer of its own that the functions may take as
    // char*; it lives until the test ends, so several may be passed to one call.
    char* C(const std::string& relative)
    {
        mColons.push_back(ColonOf(relative));
        return mColons.back().data();
    }
    std::string ColonText(const std::string& relative) const { return ColonOf(relative); }

    // A file with the bytes; the folders on its way are made.
    void File(const std::string& relative, const std::string& bytes = "x")
    {
        size_t slash = relative.rfind('/');
        if (slash != std::string::npos)
            MakeFolders(Path(relative.substr(0, slash)));
        WriteFileBytes(Path(relative), bytes);
    }
    void Folder(const std::string& relative) { MakeFolders(Path(relative)); }
    void Link(const std::string& relative, const std::string& target)
    {
        ASSERT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
    }
    // A bundle folder: Name/Contents/Info.plist with one key.
    void Bundle(const std::string& relative)
    {
        Folder(relative + "/Contents/MacOS");
        File(relative + "/Contents/Info.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<plist version=\"1.0\"><dict><key>CFBundlePackageType</key><string>APPL</string>"
             "<key>CFBundleSignature</key><string>QMtt</string></dict></plist>\n");
    }
    std::string Read(const std::string& relative) const { return ReadFileBytes(Path(relative)); }
    bool Has(const std::string& relative) const { return Exists(Path(relative)); }
    bool IsFolderOnDisk(const std::string& relative) const
    {
        struct stat st;
        return lstat(Path(relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    bool IsLinkOnDisk(const std::string& relative) const
    {
        struct stat st;
        return lstat(Path(relative).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    FSSpec Spec(const std::string& relative)
    {
        FSSpec spec = {};
        std::string colon = ColonOf(relative);
        FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec);
        return spec;
    }
    void SetTypeCreator(const std::string& relative, OSType type, OSType creator)
    {
        FSSpec spec = Spec(relative);
        FInfo info = {};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr) << relative;
        info.fdType = type;
        info.fdCreator = creator;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr) << relative;
    }
    FInfo FinderInfo(const std::string& relative)
    {
        FSSpec spec = Spec(relative);
        FInfo info = {};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr) << relative;
        return info;
    }
    // The resource fork's bytes, through the File Manager.
    std::string ResourceFork(const std::string& relative)
    {
        FSSpec spec = Spec(relative);
        short ref = 0;
        if (FSpOpenRF(&spec, fsRdPerm, &ref) != noErr)
            return "<none>";
        long length = 0;
        GetEOF(ref, &length);
        std::string bytes(static_cast<size_t>(length), '\0');
        FSRead(ref, &length, bytes.data());
        FSClose(ref);
        return bytes;
    }
    void SetResourceFork(const std::string& relative, const std::string& bytes)
    {
        FSSpec spec = Spec(relative);
        short ref = 0;
        ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), noErr) << relative;
        long count = static_cast<long>(bytes.size());
        EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        FSClose(ref);
    }

    std::deque<std::string> mColons;
};

}  // namespace file_tools_test
