// ToolCommandLine.h — how every build and job tool answers its command line: `--help` prints
// the usage and the help text on standard output; a call the tool cannot take prints the usage
// on standard error and ends with status 2.
#pragma once
#include <cstdio>
#include <cstring>

namespace qm_tool {

// The exit status of a call the tool cannot take (bad or missing arguments).
constexpr int kBadCall = 2;

// True when the call is `<tool> --help` and nothing more; the usage and then the help text
// have been written to standard output (the caller ends with status 0).
inline bool AnswerHelp(int argc, char** argv, const char* usage, const char* help)
{
    if (argc != 2 || strcmp(argv[1], "--help") != 0)
        return false;
    fputs(usage, stdout);
    fputs(help, stdout);
    return true;
}

// Writes the usage to standard error; the status to end with (kBadCall).
inline int RefuseCall(const char* usage)
{
    fputs(usage, stderr);
    return kBadCall;
}

}  // namespace qm_tool
