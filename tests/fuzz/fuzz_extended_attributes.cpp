// fuzz_extended_attributes.cpp — extended attributes as they are stored on disk, with any
// content: the Finder information ("user.com.apple.FinderInfo", of any length) and a resource
// fork kept in an attribute ("user.com.apple.ResourceFork"). The first byte gives the Finder
// information's length (0 leaves the attribute out), the rest is the fork. Both are set on a
// file, which is then read through the File Manager: Finder information of the file
// specification and of the catalog, the catalog's fork sizes and the folder iterator's bulk
// information, and the resource fork opened and read to its end. Oracle: nothing reads or
// writes out of bounds; the fork read is the attribute's bytes and its size the one the
// catalog reports; Finder information written back reads back the same.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <Carbon/Carbon.h>

#include "QMExtensions.h"
#include "fuzz_folder.h"

namespace {

std::string gFolder;

void Remove()
{
    unlink((gFolder + "/item").c_str());
    unlink((gFolder + "/._item").c_str());
    rmdir(gFolder.c_str());
}

bool SetUp()
{
    std::string colon;
    if (!QM_FuzzMakeFolder("qmfuzzxattr", gFolder, colon, true))
        return false;
    atexit(Remove);
    return true;
}

bool SameFInfo(const FInfo& a, const FInfo& b)
{
    return a.fdType == b.fdType && a.fdCreator == b.fdCreator && a.fdFlags == b.fdFlags &&
           a.fdLocation.h == b.fdLocation.h && a.fdLocation.v == b.fdLocation.v && a.fdFldr == b.fdFldr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    if (!ready || size == 0 || size > 200000)
        return 0;
    size_t infoLength = data[0] % 41;
    if (infoLength > size - 1)
        infoLength = size - 1;
    const uint8_t* info = data + 1;
    std::string fork(reinterpret_cast<const char*>(data + 1 + infoLength), size - 1 - infoLength);

    std::string path = gFolder + "/item";
    unlink(path.c_str());
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    fputs("data", f);
    fclose(f);
    if (infoLength > 0 && setxattr(path.c_str(), "user.com.apple.FinderInfo", info, infoLength, 0) != 0)
        return 0;
    if (setxattr(path.c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size(), 0) != 0)
        return 0;

    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        __builtin_trap();
    FSCatalogInfo catalog;
    FSSpec spec;
    bool haveCatalog = FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes | kFSCatInfoDataSizes,
                                        &catalog, nullptr, &spec, nullptr) == noErr;
    FInfo finder;
    if (haveCatalog && FSpGetFInfo(&spec, &finder) == noErr) {
        if (FSpSetFInfo(&spec, &finder) == noErr) {
            FInfo again;
            if (FSpGetFInfo(&spec, &again) != noErr || !SameFInfo(finder, again))
                __builtin_trap();
        }
    }

    HFSUniStr255 forkName;
    FSGetResourceForkName(&forkName);
    FSIORefNum refNum = 0;
    if (FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &refNum) == noErr) {
        SInt64 forkSize = -1;
        FSGetForkSize(refNum, &forkSize);
        std::string read;
        char buffer[4096];
        ByteCount got = 0;
        OSErr err;
        do {
            err = FSReadFork(refNum, fsAtMark, 0, sizeof buffer, buffer, &got);
            read.append(buffer, got);
        } while (err == noErr && got > 0);
        FSCloseFork(refNum);
        if (read != fork || forkSize != static_cast<SInt64>(fork.size()))
            __builtin_trap();   // an accepted fork reads as it is stored
        if (haveCatalog && catalog.rsrcLogicalSize != fork.size())
            __builtin_trap();
    }

    FSRef folder;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(gFolder.c_str()), &folder, nullptr) == noErr) {
        FSIterator iterator = nullptr;
        if (FSOpenIterator(&folder, kFSIterateFlat, &iterator) == noErr) {
            FSCatalogInfo infos[4];
            ItemCount count = 0;
            FSGetCatalogInfoBulk(iterator, 4, &count, nullptr, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, infos,
                                 nullptr, nullptr, nullptr);
            FSCloseIterator(iterator);
        }
    }
    short res = QMOpenResFileFromBytes(fork.data(), static_cast<long>(fork.size()));
    if (res >= 0) {
        Count1Types();
        CloseResFile(res);
    }
    return 0;
}
