// fuzz_container_file.cpp — container files on disk with any content: the file stream, the
// container's file reader and its path constructor, and the container's XML file conversions
// (the same bytes taken as a container file and as an XML text file). Oracle: nothing reads
// or writes out of bounds; a container read from the file writes to a file that reads back
// to the same stream bytes; a container file converted to XML converts back to a container
// file that reads.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamFile.h"
#include "foundation/UStreamHandle.h"
#include "QMExtensions.h"

namespace {

struct Files {
    std::string folder;
    std::string input, copy, xml, back;   // colon paths
};

std::string gFolder;

void RemoveFolder()
{
    for (const char* name : {"in", "copy", "xml", "back"})
        unlink((gFolder + "/" + name).c_str());
    rmdir(gFolder.c_str());
}

bool SetUp(Files& files)
{
    const char* base = getenv("QM_TEMP_DIR");
    std::string parent = base != nullptr && base[0] == '/' ? base : "/tmp";
    mkdir(parent.c_str(), 0755);
    std::string pattern = parent + "/qmfuzzfile-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    gFolder = pattern;
    atexit(RemoveFolder);
    char colon[4096];
    if (QMPosixToColonPath(pattern.c_str(), colon, sizeof colon) != noErr)
        return false;
    files.folder = pattern;
    files.input = std::string(colon) + ":in";
    files.copy = std::string(colon) + ":copy";
    files.xml = std::string(colon) + ":xml";
    files.back = std::string(colon) + ":back";
    return true;
}

std::vector<unsigned char> StreamBytes(CB_LLArray& a)
{
    static char noPath[] = "";
    CStreamHandle out(0);
    if (!out.OpenWrite(noPath) || !a.WriteStream(out))
        __builtin_trap();
    char* p = out.Lock();
    return std::vector<unsigned char>(p, p + out.GetSize());
}

char* C(const std::string& s) { return const_cast<char*>(s.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Files files;
    static bool ready = SetUp(files);
    if (!ready)
        return 0;
    gZIM_StreamFlags = 0;
    gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
    FILE* f = fopen((files.folder + "/in").c_str(), "wb");
    if (f == nullptr)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    {
        CB_LLArray byPath(C(files.input));   // the path constructor
    }
    CB_LLArray read;
    if (read.ReadFromFile(C(files.input)) == 0) {
        std::vector<unsigned char> first = StreamBytes(read);
        gZIM_StreamFlags = 0;
        if (read.WriteToFile(C(files.copy), 0) != 0)
            __builtin_trap();
        CB_LLArray again;
        if (again.ReadFromFile(C(files.copy)) != 0 || StreamBytes(again) != first)
            __builtin_trap();
    }
    {
        CStreamFile stream(C(files.input), 0);   // the file stream read piece by piece
        if (stream.doOpenRead(nullptr)) {
            char buffer[64];
            while (stream.doEOS() > 0 && stream.doRead(buffer, stream.doEOS() < 64 ? stream.doEOS() : 64)) {
            }
            stream.doSetPos(0);
            stream.doClose();
        }
    }
    gZIM_StreamFlags = 0;
    CB_LLArray converter;
    if (converter.ConvertCB_LLArraytoXml(C(files.input), C(files.xml)) == 0) {
        if (converter.ConvertXmlToCB_LLArray(C(files.xml), C(files.back)) != 0)
            __builtin_trap();
        CB_LLArray back;
        if (back.ReadFromFile(C(files.back)) != 0)
            __builtin_trap();
    }
    converter.ConvertXmlToCB_LLArray(C(files.input), C(files.back));   // the bytes as an XML text file
    return 0;
}
