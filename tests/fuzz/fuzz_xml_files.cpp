// fuzz_xml_files.cpp — XML and property lists read from files, and queries from outside run
// on them. The input is cut at its first zero byte into a document and a list of queries,
// one a line. The document is written as a bundle's Contents/Info.plist (the queries' bytes
// as its Contents/PkgInfo) and read through the Cocoa bridge's document functions (from its
// file URL and from its text), every query run on the document and on each result, through
// the dictionary reader of property-list files, and through the bundle stand-in's
// information and package readers, and the folder iterator that lists the bundle's folder.
// Oracle: nothing reads or writes out of bounds; a dictionary read from a file writes to a
// file that reads back to the same property list; package codes come from the first eight
// bytes of PkgInfo when it holds them; the folder iterator lists the bundle as a package with
// the codes the bundle reader gives, and never descends into it, or lists it as a plain
// folder and descends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <CoreFoundation/CFBundleInfo.h>
#include <Foundation/Foundation.h>

#include "foundation/CocoaWrapper.h"
#include "platform/IMAC_FolderIterator.h"
#include "QMExtensions.h"
#include "fuzz_folder.h"

namespace {

std::string gFolder;   // POSIX: the bundle is gFolder/B.app
std::string gColonFolder;
// The same for every input, so made once: the files' paths, as text and as objects.
std::string gInfo, gPkg;
CFStringRef gInfoPath = nullptr, gCopyPath = nullptr;
CFURLRef gInfoURL = nullptr, gBundleURL = nullptr;

CFStringRef MakeCF(const std::string& text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

void Remove()
{
    unlink((gFolder + "/B.app/Contents/Info.plist").c_str());
    unlink((gFolder + "/B.app/Contents/PkgInfo").c_str());
    unlink((gFolder + "/copy.plist").c_str());
    rmdir((gFolder + "/B.app/Contents").c_str());
    rmdir((gFolder + "/B.app").c_str());
    rmdir(gFolder.c_str());
}

bool SetUp()
{
    if (!QM_FuzzMakeFolder("qmfuzzxml", gFolder, gColonFolder))
        return false;
    atexit(Remove);
    mkdir((gFolder + "/B.app").c_str(), 0755);
    mkdir((gFolder + "/B.app/Contents").c_str(), 0755);
    gInfo = gFolder + "/B.app/Contents/Info.plist";
    gPkg = gFolder + "/B.app/Contents/PkgInfo";
    gInfoPath = MakeCF(gInfo);
    gCopyPath = MakeCF(gFolder + "/copy.plist");
    gInfoURL = QMCreateFileURL(gInfo.c_str(), false);
    gBundleURL = QMCreateFileURL((gFolder + "/B.app").c_str(), true);
    return gInfoPath != nullptr && gCopyPath != nullptr && gInfoURL != nullptr && gBundleURL != nullptr;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}

void Release(CFTypeRef object)
{
    if (object != nullptr)
        CFRelease(object);
}

std::string XMLBytes(CFPropertyListRef plist)
{
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, plist);
    if (data == nullptr)
        __builtin_trap();   // whatever was read is a property list and writes out
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return bytes;
}

void RunQueries(ZIM_XmlDocRef doc, const std::vector<CFStringRef>& queries)
{
    if (doc == nullptr)
        return;
    CFMutableStringRef errorText = CFStringCreateMutable(nullptr, 0);
    for (CFStringRef query : queries) {
        short error = 0;
        ZIM_XmlQueryRef results = Wrapper_ObjectsForXQuery(&error, query, doc, nullptr, nullptr, errorText);
        int walked = 0;
        while (ZIM_XmlNodeRef node = results != nullptr && walked < 32 ? Wrapper_NextObjectsNodeXQuery(results) : nullptr) {
            ++walked;
            Release(Wrapper_NodeAsXML(node));
            Release(Wrapper_GetNodeName(node));
            for (CFStringRef inner : queries)
                Release(Wrapper_GetNodeItem(&error, inner, node));
            if (ZIM_XmlQueryRef nested = Wrapper_ObjectsForXQuery(&error, query, nullptr, nullptr, node, nullptr)) {
                if (ZIM_XmlNodeRef first = Wrapper_NextObjectsNodeXQuery(nested))
                    Wrapper_Free_ZIM_XmlNodeRef(first);
                Wrapper_Free_ZIM_XmlQueryRef(nested);
            }
            Wrapper_Free_ZIM_XmlNodeRef(node);
        }
        Wrapper_Free_ZIM_XmlQueryRef(results);
    }
    CFRelease(errorText);
}

// The private folder listed with subfolders and bundles (mode 3): the bundle is a package
// entry with the bundle reader's codes and nothing inside it is listed, or, when the bundle
// reader knows no codes, a plain folder whose contents follow.
void CheckFolderIterator(bool known, UInt32 type, UInt32 creator)
{
    IMAC_FolderIterator walk;
    if (walk.Init(const_cast<char*>(gColonFolder.c_str()), 3) != 0)
        __builtin_trap();
    std::string bundle = gColonFolder + ":B.app";
    bool listed = false, inside = false;
    for (int n = 0; n < 16 && walk.NextEntry() == 1; ++n) {
        std::string path = walk.GetEntryPath();
        if (path.compare(0, bundle.size() + 1, bundle + ":") == 0) {
            inside = true;
        } else if (path == bundle) {
            listed = true;
            bool package = (walk.GetEntryType() & 4) != 0;
            if (package != known ||
                (known && (static_cast<UInt32>(walk.GetMacFileType()) != type ||
                           static_cast<UInt32>(walk.GetMacFileCreator()) != creator)))
                __builtin_trap();
        }
    }
    if (!listed || inside == known)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    if (!ready || size > 65536)
        return 0;
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t zero = all.find('\0');
    std::string document = all.substr(0, zero);
    std::string rest = zero == std::string::npos ? std::string("//*\n@*\nstring(/*)") : all.substr(zero + 1);
    std::vector<CFStringRef> queries;
    for (size_t from = 0; from <= rest.size() && queries.size() < 4;) {
        size_t end = rest.find('\n', from);
        std::string line = rest.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (CFStringRef q = MakeCF(line))
            queries.push_back(q);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }

    WriteFile(gInfo, document);
    WriteFile(gPkg, rest.substr(0, 64));

    // The document from its file and from its text.
    short error = 0;
    ZIM_XmlDocRef fromFile = WrapperNSXMLDocument_initWithContentsOfURL(&error, gInfoURL, size % 2 != 0 ? 0 : 1, nullptr);
    RunQueries(fromFile, queries);
    if (CFStringRef text = MakeCF(document)) {
        ZIM_XmlDocRef fromText = WrapperNSXMLDocument_initWithXMLString(&error, text, 0, nullptr);
        RunQueries(fromText, queries);
        ZIM_XmlDocRef copy = WrapperNSXMLDocument_initWithRootElement(&error, fromText);
        Wrapper_Free_ZIM_XmlDocRef(copy);
        Wrapper_Free_ZIM_XmlDocRef(fromText);
        CFRelease(text);
    }
    Wrapper_Free_ZIM_XmlDocRef(fromFile);

    // The property-list file, written out and read back.
    if (CFDictionaryRef dict = NSDictionary::dictionaryWithContentsOfFile(gInfoPath)) {
        if (!NSDictionary::writeToFile(dict, gCopyPath, false))
            __builtin_trap();
        CFDictionaryRef again = NSDictionary::dictionaryWithContentsOfFile(gCopyPath);
        if (again == nullptr || XMLBytes(dict) != XMLBytes(again))
            __builtin_trap();
    }

    // The bundle's information and package codes.
    Release(CFBundleCopyInfoDictionaryInDirectory(gBundleURL));
    UInt32 type = 0, creator = 0;
    bool known = CFBundleGetPackageInfoInDirectory(gBundleURL, &type, &creator);
    if (rest.size() >= 8 && zero != std::string::npos) {
        UInt32 wantType = 0, wantCreator = 0;
        for (int i = 0; i < 4; ++i) {
            wantType = (wantType << 8) | static_cast<uint8_t>(rest[i]);
            wantCreator = (wantCreator << 8) | static_cast<uint8_t>(rest[4 + i]);
        }
        if (!known || type != wantType || creator != wantCreator)
            __builtin_trap();
    }
    CheckFolderIterator(known, type, creator);
    for (CFStringRef q : queries)
        CFRelease(q);
    pool->drain();
    return 0;
}
