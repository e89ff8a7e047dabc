// OS_Process.h — launching applications and command-line tools, and the processes they
// become. Nothing is ever run through a shell: programs start from an argument vector.
#pragma once
#include <string>
#include <vector>

#include "IOS_String.h"

// A process as the launcher reports it: the process id in the low word, 0 in the high word.
struct ProcessSerialNumber {
    unsigned int highLongOfPSN;
    unsigned int lowLongOfPSN;
};

enum : long {
    kOSLaunchWaitFlag = 1024,       // wait until the launched process has ended
    kOSToolOutputCap = 24576,       // bytes of a tool's output that OS_ExecuteTool keeps
};
enum : short { kOSProcessNotFound = -600 };

// Launches the application (framework path; a bundle folder starts its executable in
// Contents/MacOS, any other file is started itself). With kOSLaunchWaitFlag, waits for the
// process to end (a blocking wait, no polling). 0 or the error; the process goes to *process.
short OS_Execute_ApplicationFlag(char* path, long flags, ProcessSerialNumber* process);
short OS_Execute_Application(char* path);
// 0 while the process exists, -600 when it has ended (an ended child of ours is reaped).
short OS_Exist_Process(ProcessSerialNumber* process);
short OS_GetCurrentProcessInfo(ProcessSerialNumber* process);
// Records the request to bring the process (null: this one) to the front; 0.
short OS_ProcessWindowToFront(ProcessSerialNumber* process);

// Splits a command line into arguments without any shell: blanks and tabs separate
// arguments; "..." and '...' group text that holds blanks; inside double quotes and outside
// quotes a backslash takes the next character literally; nothing else is special (no
// variables, globs, redirections or command substitution). 0, or -50 for an unclosed quote
// or a trailing backslash.
short OS_SplitCommandLine(const char* line, std::vector<std::string>& arguments);

// Runs the program of arguments[0] (looked up on the program search path when it holds no
// '/') with the arguments, and reads its standard output, keeping up to `cap` bytes, until
// the program has ended: what it wrote by then is its output. A child it leaves running in
// the background, still holding the output, is not waited for. *cut (may be null) becomes 1
// when the output went on beyond the cap; the rest is read and dropped so the tool is never
// blocked. The program's exit status goes to *status (may be null). 0, or 29002 when the
// program could not be started.
short OS_ExecuteToolArgv(const std::vector<std::string>& arguments, std::string& output, long cap, short* cut,
                         int* status);

// Runs the command line (split by OS_SplitCommandLine) and sets output (may be null) to the
// first kOSToolOutputCap bytes it writes; output beyond that is only cut: nothing is logged,
// and *cut (may be null) becomes 1. 0, or kZIMErr_Missing for any failure (the output then
// stays empty).
short OS_ExecuteTool(char* commandLine, IOS_String* output, short* cut = nullptr);
