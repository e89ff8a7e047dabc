// ScriptReader.h — the reader of the host program's script files: one action a line, checked
// whole before anything runs (the verbs and their arguments are listed in HostProgram.cpp).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace lhscript {

struct Action {
    long line = 0;
    std::string verb;
    std::string arg;   // the rest of the line
    long number = 0;   // for action, answer, idle, click
    std::vector<long> numbers;  // select, place, relink, embed, export
    std::string path;           // place, relink, export
};

// Without blanks, tabs, carriage returns and line feeds at either end.
std::string Trim(const std::string& s);
// A whole number in C notation (decimal, 0x hexadecimal, 0 octal) from lo to hi.
bool ParseNumber(const std::string& text, long lo, long hi, long& out);
// Checks one script line; an empty verb for blank and comment lines. False, with the line's
// error, for a line that is no action.
bool ParseLine(const std::string& raw, long lineNo, Action& a, std::string& error);
// Every action of the file in order; false, with the first error, when a line is refused or
// longer than the reader's line buffer.
bool ReadScript(FILE* in, std::vector<Action>& actions, std::string& error);

}  // namespace lhscript
