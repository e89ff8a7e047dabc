// fuzz_container_file.cpp — container files on disk with any content: the file stream, the
// container's file reader and its path constructor, and the container's XML file conversions
// (the same bytes taken as a container file and as an XML text file). Oracle: nothing reads
// or writes out of bounds; a container read from the file writes to a file that reads back
// to the same stream bytes; a container file converted to XML converts back to a container
// file that reads.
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
#include "fuzz_container_input.h"
#include "fuzz_folder.h"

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
    std::string colon;
    if (!QM_FuzzMakeFolder("qmfuzzfile", gFolder, colon))
        return false;
    atexit(RemoveFolder);
    files.folder = gFolder;
    files.input = colon + ":in";
    files.copy = colon + ":copy";
    files.xml = colon + ":xml";
    files.back = colon + ":back";
    return true;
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
        std::vector<unsigned char> first = QM_FuzzStreamBytes(read);
        gZIM_StreamFlags = 0;
        if (read.WriteToFile(C(files.copy), 0) != 0)
            __builtin_trap();
        CB_LLArray again;
        if (again.ReadFromFile(C(files.copy)) != 0 || QM_FuzzStreamBytes(again) != first)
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
