// UB_LLArrayFile.cpp — container files: writing a container to a file in stream form, reading
// a file's items into a container, and the container made from a file path.
#include "foundation/UB_LLArray.h"

#include "foundation/UStreamFile.h"
#include "foundation/ZIM_Trace.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";
}  // namespace

CB_LLArray::CB_LLArray(char* path)
{
    CFile probe(path);
    // A missing file gives an empty container and no failure.
    if (probe.IsConstructFailed() || !probe.Exist())
        return;
    short err = ReadFromFile(path);
    if (err != 0) {
        ZIM_CONSTRUCT_FAILED_ERR(this, err);
    }
}

CB_LLArray::CB_LLArray(CString& path) : CB_LLArray(path.Get()) {}

short CB_LLArray::WriteToFile(char* path, short scramble)
{
    ZIM_TRACE_FILE_SCOPE("CB_LLArray::WriteToFile");
    CStreamFile file(path, scramble != 0 ? static_cast<long>(kZIMStream_Transformed) : 0L);
    if (file.IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return kZIMErr_OutOfMemory;
    }
    if (!file.OpenWrite(nullptr))
        return -47;  // the file is busy or cannot be written
    short result = WriteStream(file) ? 0 : kZIMErr_EndOfFile;
    file.StreamClose();
    return result;
}

short CB_LLArray::ReadFromFile(char* path)
{
    ZIM_TRACE_FILE_SCOPE("CB_LLArray::ReadFromFile");
    CStreamFile file(path, 0);
    if (file.IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return kZIMErr_OutOfMemory;
    }
    // A file that cannot be opened, or whose header is not a container header.
    if (!file.doOpenRead(nullptr))
        return kZIMErr_BadStream;
    short result = ReadStream(file) ? 0 : kZIMErr_EndOfFile;
    file.StreamClose();
    return result;
}
