// URescWriter.cpp — the resource file and the container files made from read sources.
#include "URescWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <Carbon/Carbon.h>
#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "QMExtensions.h"

// Writes read sources to disk: resources together into one resource file through the Resource
// Manager, container sources into one file each. Both functions get the full list and pick their
// own kind, so the caller need not split it. They rely on what the reader ensured, such as a
// non-null tree and names of at most 255 bytes. Each stops at its first failure and describes it
// in error.
bool QM_WriteResourceFile(const std::string& posixPath, const std::vector<QM_ResSource*>& sources,
                          std::string& error)
{
    std::vector<QM_ResSource*> sorted;
    for (QM_ResSource* s : sources)
        if (s->kind == QM_ResSource::kResource)
            sorted.push_back(s);
    std::stable_sort(sorted.begin(), sorted.end(), [](QM_ResSource* a, QM_ResSource* b) {
        return a->type != b->type ? a->type < b->type : a->id < b->id;
    });
    // After sorting, duplicates are neighbours, so one pass finds them. This runs before unlink,
    // so a clash leaves the old file in place.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->type == sorted[i - 1]->type && sorted[i]->id == sorted[i - 1]->id) {
            error = "two sources for resource " + std::to_string(sorted[i]->id);
            return false;
        }
    unlink(posixPath.c_str());
    if (QMCreateResFileAtPath(posixPath.c_str()) != noErr) {
        error = "cannot create " + posixPath;
        return false;
    }
    short ref = QMOpenResFileAtPath(posixPath.c_str(), 3);
    if (ref <= 0) {
        error = "cannot open " + posixPath;
        return false;
    }
    bool ok = true;
    for (QM_ResSource* s : sorted) {
        std::string data = s->bytes;
        if (!s->raw) {
            CTmpHandle bytes;
            if (!bytes.SetBytesFrom_CB_LLArray(s->tree)) {
                error = "cannot write resource " + std::to_string(s->id);
                ok = false;
                break;
            }
            data.assign(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
        }
        Handle h = NewHandle(static_cast<Size>(data.size()));
        if (h == nullptr) {
            error = "out of memory";
            ok = false;
            break;
        }
        if (!data.empty())
            memcpy(*h, data.data(), data.size());
        // Builds a Pascal string, a length byte followed by the characters: "kStdMsg" is stored as
        // 7 and then its seven bytes.
        unsigned char name[256];
        name[0] = static_cast<unsigned char>(s->name.size());
        memcpy(name + 1, s->name.data(), s->name.size());
        AddResource(h, s->type, static_cast<ResID>(s->id), name);
        if (ResError() != noErr) {
            // Once added, a handle belongs to the open resource file; after a failed add it is
            // still ours to free.
            DisposeHandle(h);
            error = "cannot add resource " + std::to_string(s->id);
            ok = false;
            break;
        }
    }
    CloseResFile(ref);
    // Closing writes the pending changes, so write errors show up here. An earlier error keeps its
    // own message.
    if (ok && ResError() != noErr) {
        error = "cannot write " + posixPath;
        ok = false;
    }
    return ok;
}

bool QM_WriteContainerFiles(const std::string& folder, const std::vector<QM_ResSource*>& sources,
                            std::string& error)
{
    for (QM_ResSource* s : sources) {
        if (s->kind != QM_ResSource::kFile)
            continue;
        std::string dir = folder + "/" + s->folder;
        // The folder may exist already, so the result is not examined. Only this last level is
        // created.
        mkdir(dir.c_str(), 0755);
        std::string posix = dir + "/" + std::to_string(s->id) + ".xdlg";
        char colon[PATH_MAX];
        if (QMPosixToColonPath(posix.c_str(), colon, sizeof colon) != noErr) {
            error = "cannot name " + posix;
            return false;
        }
        unlink(posix.c_str());
        if (s->tree->WriteToFile(colon, 0) != 0) {
            error = "cannot write " + posix;
            return false;
        }
    }
    return true;
}
