// OS_AppleScript.cpp — AppleScript through the interpreter tool "osascript": the source
// text goes in as one "-e" argument, parameters as further arguments, the program is
// started with posix_spawnp and waited for; no shell ever reads any of it.
#include "foundation/OS_AppleScript.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"

// Both Execute functions go through Run, which builds an argument vector, starts the interpreter
// and blocks until it ends, so the script's outcome becomes the return code.
// IsAppleScriptAvailable walks PATH by itself, and Run does not consult it. BuildStyledTextDesc
// stands apart: it starts no process and only builds Apple event descriptors.
extern char** environ;

namespace {

const char kInterpreter[] = "osascript";

// At most this many parameters are handed to a script.
const long kMaxParameters = 64;

short Run(char* text, char** parameters, long count)
{
    if (text == nullptr || count < 0 || count > kMaxParameters || (count > 0 && parameters == nullptr))
        return kZIMErr_ParamErr;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kInterpreter));
    argv.push_back(ZIM_Lit("-e"));
    argv.push_back(text);
    // A null entry becomes an empty text, because a null pointer ends the vector: "a", null, "b"
    // would otherwise reach the script as "a" alone.
    for (long i = 0; i < count; ++i)
        argv.push_back(parameters[i] != nullptr ? parameters[i] : ZIM_Lit(""));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, kInterpreter, nullptr, nullptr, argv.data(), environ) != 0)
        return kZIMErr_NotFound;
    int status = 0;
    // A signal can interrupt the wait; without the retry the call would report failure while the
    // script still runs.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kZIMErr_HostFailure;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : static_cast<short>(kZIMErr_HostFailure);
}

}  // namespace

short IsAppleScriptAvailable()
{
    const char* path = getenv("PATH");
    if (path == nullptr)
        return 0;
    std::string folders = path;
    size_t start = 0;
    // The <= gives an empty element after a final colon its turn: "/bin:" has size 5, so the
    // second pass starts at 5 and tests the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + kInterpreter;
        struct stat st;
        // Folders can carry the execute bit too, hence the regular-file test.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return 1;
        start = end + 1;
    }
    return 0;
}

short ExecuteAppleScriptSourceText(char* text)
{
    return Run(text, nullptr, 0);
}

short ExecuteAppleScriptWithParameters(char* text, char** parameters, long count)
{
    return Run(text, parameters, count);
}

void PutThisIntoApplicationIdle() {}

short BuildStyledTextDesc(char* text, AEDesc* descriptor)
{
    if (descriptor == nullptr)
        return paramErr;
    // Done before any step that can fail, so an early return leaves a null descriptor.
    AEInitializeDesc(descriptor);
    AEDescList record;
    OSErr err = AECreateList(nullptr, 0, true, &record);
    if (err != noErr)
        return err;
    const char* bytes = text != nullptr ? text : "";
    err = AEPutKeyPtr(&record, keyAEText, typeChar, bytes, static_cast<Size>(strlen(bytes)));
    if (err == noErr)
        err = AEPutKeyPtr(&record, keyAEStyles, typeScrapStyles, nullptr, 0);
    if (err == noErr)
        err = AECoerceDesc(&record, typeStyledText, descriptor);
    // Reached on success and failure alike; err still holds the first error.
    AEDisposeDesc(&record);
    return err;
}
