// Fuzz target: the delimited-text and profile (ini) file readers with any file content. The
// first byte chooses the expected column count; the rest is written to a file that both
// readers read. Checks: a delimited read either fails with an empty text or leaves a text
// without line feeds, empty rows or trailing row ends whose first row has the columns asked
// for; the profile reader never grows a line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <Carbon/Carbon.h>

#include "foundation/UString.h"
#include "foundation/ZIM_FileTools.h"
#include "QMExtensions.h"

namespace {

std::string gInputPath;

void RemoveInputFile()
{
    if (!gInputPath.empty())
        unlink(gInputPath.c_str());
}

// A file of our own for the input, made once per process.
const std::string& InputFile()
{
    std::string& path = gInputPath;
    if (path.empty()) {
        const char* base = getenv("QM_TEMP_DIR");
        std::string folder = base != nullptr && base[0] == '/' ? base : "/tmp";
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            mkdir(folder.substr(0, slash).c_str(), 0755);   // the folders on the way, as needed
            if (slash == std::string::npos)
                break;
        }
        std::string pattern = folder + "/fuzz-delimited-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            abort();
        close(fd);
        path = pattern;
        atexit(RemoveInputFile);
    }
    return path;
}

std::string ColonPathOf(const std::string& posix)
{
    char colon[4096];
    if (QMPosixToColonPath(posix.c_str(), colon, sizeof colon) != noErr)
        abort();
    return colon;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    long columns = data[0] % 8;
    const std::string& posix = InputFile();
    int fd = open(posix.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        abort();
    if (size > 1 && write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1))
        abort();
    close(fd);
    std::string colon = ColonPathOf(posix);

    CString table;
    short err = ZIM_FileReadCvs(colon.data(), columns, table);
    std::string text = table.Get();
    if (err != 0) {
        if (!text.empty())
            __builtin_trap();   // a failed read leaves no text behind
    } else {
        if (text.find('\n') != std::string::npos || text.find("\r\r") != std::string::npos ||
            (!text.empty() && text.back() == '\r'))
            __builtin_trap();
        if (table.CountCols(1) != columns)
            __builtin_trap();
    }

    CString profile;
    if (ZIM_FileReadIni(colon.data(), profile) != 0)
        __builtin_trap();   // the file is there and readable
    if (strlen(profile.Get()) > size + 1)
        __builtin_trap();   // comments and blanks only ever go; one line end may come back
    return 0;
}
