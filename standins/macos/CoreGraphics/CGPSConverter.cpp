// CGPSConverter.cpp — PostScript to PDF through Ghostscript ("gs" on the search path), run
// with -dSAFER from an argument vector, its output bounded in time and size.
#include "CoreGraphics/CGPSConverter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

extern char** environ;

struct QMCGPSConverter : QMCFObject {
    QMCGPSConverter() : QMCFObject(kQMCGTypePSConverter) {}
};

namespace {

const int kTimeLimitSeconds = 60;

std::string TempBase()
{
    for (const char* name : {"QM_TEMP_DIR", "TMPDIR"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] == '/')
            return value;
    }
    return "/tmp";
}

// A new empty file of our own, created exclusively; its path, or "" on failure.
std::string MakeTempFile(const char* suffix)
{
    std::string pattern = TempBase() + "/qmpsconv-XXXXXX" + suffix;
    int fd = mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
    if (fd < 0)
        return std::string();
    close(fd);
    return pattern;
}

bool WriteAll(const std::string& path, const unsigned char* bytes, size_t length)
{
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == length;
}

// Runs gs on input into output; true when it ended with status 0 within the time limit.
bool RunGhostscript(const std::string& input, const std::string& output)
{
    std::string outArg = "-sOutputFile=" + output;
    std::vector<char*> argv;
    for (const char* a : {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pdfwrite"})
        argv.push_back(const_cast<char*>(a));
    argv.push_back(outArg.data());
    argv.push_back(const_cast<char*>("-f"));
    argv.push_back(const_cast<char*>(input.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    for (int waited = 0;; ++waited) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        if (waited >= kTimeLimitSeconds * 100) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        struct timespec tick = {0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

CGPSConverterRef CGPSConverterCreate(void*, const CGPSConverterCallbacks*, CFDictionaryRef)
{
    return new (std::nothrow) QMCGPSConverter;
}

void CGPSConverterRelease(CGPSConverterRef converter)
{
    if (converter != nullptr)
        CFRelease(converter);
}

bool CGPSConverterConvert(CGPSConverterRef converter, CGDataProviderRef provider, CGDataConsumerRef consumer,
                          CFDictionaryRef)
{
    size_t length = 0;
    const unsigned char* bytes = QMCGDataProviderBytes(provider, &length);
    if (converter == nullptr || bytes == nullptr || consumer == nullptr)
        return false;
    std::string input = MakeTempFile(".ps");
    std::string output = MakeTempFile(".pdf");
    bool ok = !input.empty() && !output.empty() && WriteAll(input, bytes, length) && RunGhostscript(input, output);
    std::vector<unsigned char> pdf;
    ok = ok && QMReadFileBounded(output.c_str(), kQMMaxProviderBytes, pdf) && !pdf.empty();
    if (!input.empty())
        unlink(input.c_str());
    if (!output.empty())
        unlink(output.c_str());
    return ok && QMCGDataConsumerPut(consumer, pdf.data(), pdf.size());
}
