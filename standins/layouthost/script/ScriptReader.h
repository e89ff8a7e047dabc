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
    long number = 0;   // for action, answer, idle, click; the item of the item verbs
    long page = 0;     // the item verbs: the tab page (from 1) holding the item, 0 the window's own
    std::vector<long> numbers;  // select, place, relink, embed, export
    std::string path;           // place, relink, export
};

// Without blanks, tabs, carriage returns and line feeds at either end.
std::string Trim(const std::string& s);
// A whole number in C notation (decimal, 0x hexadecimal, 0 octal) from lo to hi.
bool ParseNumber(const std::string& text, long lo, long hi, long& out);
// An item of a plug-in's window as a script names it: "ITEM", the window's own item, or
// "PAGE:ITEM", item ITEM of the window's tab page PAGE (counted from 1 in the order of the
// tabs); items from 1 to 9999, pages from 1 to 99. False for anything else.
bool ParseItem(const std::string& text, long& page, long& item);
// The item of an item verb as the script named it ("8", "2:6").
std::string ItemName(const Action& a);
// Checks one script line; an empty verb for blank and comment lines. False, with the line's
// error, for a line that is no action.
bool ParseLine(const std::string& raw, long lineNo, Action& a, std::string& error);
// The longest script line, its line end not counted.
constexpr size_t kMaxLineLength = 4094;
// What ReadLine found.
enum class LineRead { kLine, kEnd, kRefused };
// Reads the next line of in into line, without its line feed: kLine, or kEnd when in has no
// more. kRefused, with the error naming line lineNo, for a line longer than kMaxLineLength or
// holding a NUL byte; the rest of that line is read and dropped, so no part of it is taken
// for a line of its own. Script files and lines typed to a running host are read alike.
LineRead ReadLine(FILE* in, long lineNo, std::string& line, std::string& error);
// Every action of the file in order; false, with the first error, when a line is refused.
bool ReadScript(FILE* in, std::vector<Action>& actions, std::string& error);

}  // namespace lhscript
