// ScriptReader.cpp — the reader of the host program's script files.
#include "script/ScriptReader.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace lhscript {

// ParseLine cuts a line or an argument at its first blank and passes the remainder through here,
// so a run of blanks between two words counts as one. Text of nothing but blanks comes back empty,
// which the verbs then treat as an argument not given.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    // Both ends are inclusive positions, hence the + 1: for " ab " a is 1 and b is 2, so two
    // characters are taken.
    return s.substr(a, b - a + 1);
}

// Leaves out untouched unless the whole text is a number within the range.
bool ParseNumber(const std::string& text, long lo, long hi, long& out)
{
    if (text.empty())
        return false;
    // strtol reports overflow through errno but does not clear it on success, so an old error left
    // there would refuse a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: "0x10" is 16 and "010" is 8, while "08" stops at
    // the 8 and is refused below.
    long v = strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Writes page and item only when both halves pass. "2:6" gives page 2 and item 6, "8" gives page 0
// and item 8. "0:6" is refused, so page 0 can only mean that no page was named.
bool ParseItem(const std::string& text, long& page, long& item)
{
    size_t colon = text.find(':');
    long p = 0;
    if (colon != std::string::npos && !ParseNumber(text.substr(0, colon), 1, 99, p))
        return false;
    long n = 0;
    if (!ParseNumber(colon == std::string::npos ? text : text.substr(colon + 1), 1, 9999, n))
        return false;
    page = p;
    item = n;
    return true;
}

// Numbers come out in decimal whatever notation the script used: an item written "0x8" is named
// "8".
std::string ItemName(const Action& a)
{
    return (a.page != 0 ? std::to_string(a.page) + ":" : std::string()) + std::to_string(a.number);
}

// Checks one script line; an empty verb for blank and comment lines.
bool ParseLine(const std::string& raw, long lineNo, Action& a, std::string& error)
{
    // ReadLine strips only the line feed, so the carriage return of a CRLF line goes here.
    std::string line = Trim(raw);
    a = Action();
    a.line = lineNo;
    if (line.empty() || line[0] == '#')
        return true;
    size_t space = line.find_first_of(" \t");
    a.verb = line.substr(0, space);
    a.arg = space == std::string::npos ? "" : Trim(line.substr(space));
    const std::string& v = a.verb;
    // Gives false after setting the error, so that a branch can refuse the line in one return
    // statement.
    auto bad = [&](const std::string& why) {
        error = "script line " + std::to_string(lineNo) + ": " + why + ": " + line;
        return false;
    };
    if (v == "open" || v == "saveas" || v == "menu") {
        if (a.arg.empty())
            return bad(v + " needs an argument");
    } else if (v == "save" || v == "close" || v == "quit" || v == "closebox") {
        if (!a.arg.empty())
            return bad(v + " takes no argument");
    } else if (v == "new") {
    } else if (v == "action") {
        if (!ParseNumber(a.arg, 1, INT32_MAX, a.number))
            return bad("action needs an action number");
    } else if (v == "answer" || v == "reply") {
        if (!ParseNumber(a.arg, 1, 3, a.number))
            return bad(v + " needs a button number from 1 to 3");
    } else if (v == "press" || v == "dismiss") {
        if (!ParseItem(a.arg, a.page, a.number))
            return bad(v + " needs an item: a number from 1 to 9999, or PAGE:ITEM");
    } else if (v == "type" || v == "drop" || v == "choose" || v == "check" || v == "disclose") {
        // An item and what the user gives it: the text typed, the files dropped (apart by
        // '|'), the popup entry or the row (its text or its number as shown).
        size_t sp = a.arg.find_first_of(" \t");
        // Without a blank sp is npos and substr takes the whole argument. An empty argument gives
        // an empty item, which ParseItem refuses.
        if (!ParseItem(a.arg.substr(0, sp), a.page, a.number))
            return bad(v + " needs an item: a number from 1 to 9999, or PAGE:ITEM");
        a.path = sp == std::string::npos ? "" : Trim(a.arg.substr(sp));
        // Only "type" may go without its second part: "type 5" is accepted with an empty text.
        if (a.path.empty() && v != "type")
            return bad(v + (v == "drop" ? " needs the files" : v == "choose" ? " needs the entry" : " needs the row"));
    } else if (v == "idle") {
        if (!ParseNumber(a.arg, 0, 1000000, a.number))
            return bad("idle needs a number of ticks");
    } else if (v == "select") {
        std::string rest = a.arg;
        // Each pass removes one word and trims what is left, so the next word starts at position 0
        // and the loop ends when the words run out.
        while (!rest.empty()) {
            size_t sp = rest.find_first_of(" \t");
            long n = 0;
            if (!ParseNumber(rest.substr(0, sp), 1, INT32_MAX, n))
                return bad("select needs UIDs");
            a.numbers.push_back(n);
            rest = sp == std::string::npos ? "" : Trim(rest.substr(sp));
        }
        if (a.numbers.empty())
            return bad("select needs UIDs");
    } else if (v == "place" || v == "relink" || v == "embed") {
        size_t sp = a.arg.find_first_of(" \t");
        long n = 0;
        // Only "place" accepts UID 0; "relink" and "embed" start from 1.
        if (!ParseNumber(a.arg.substr(0, sp), v == "place" ? 0 : 1, INT32_MAX, n))
            return bad(v + " needs a frame UID");
        a.numbers.push_back(n);
        a.path = sp == std::string::npos ? "" : Trim(a.arg.substr(sp));
        // The two sides differ in just the bad cases: "embed" with a path, or "place" and "relink"
        // without one.
        if ((v == "embed") != a.path.empty())
            return bad(v == "embed" ? "embed takes a frame UID only" : v + " needs a frame UID and a path");
    } else if (v == "refresh") {
        if (!a.arg.empty())
            return bad("refresh takes no argument");
    } else if (v == "export") {
        std::string rest = a.arg;
        std::vector<std::string> words;
        // Splits off three words at most and leaves the remainder whole, so the path may contain
        // blanks: "pdf 1 3 my file.pdf" gives the words pdf, 1 and 3 and the path "my file.pdf".
        for (int k = 0; k < 3 && !rest.empty(); ++k) {
            size_t sp = rest.find_first_of(" \t");
            words.push_back(rest.substr(0, sp));
            rest = sp == std::string::npos ? "" : Trim(rest.substr(sp));
        }
        long first = 0, last = 0;
        // The word count has to be tested first, because the later tests index words.
        if (words.size() != 3 || rest.empty() || (words[0] != "pdf" && words[0] != "ps") ||
            !ParseNumber(words[1], -1, INT32_MAX, first) || !ParseNumber(words[2], -1, INT32_MAX, last))
            return bad("export needs pdf or ps, a first and a last page and a path");
        // The order is format (0 for pdf, 1 for ps), first page, last page.
        a.numbers = {words[0] == "pdf" ? 0L : 1L, first, last};
        a.path = rest;
    } else if (v == "click") {
        // Splits at the last blank, since a dialog name may itself hold blanks: "Save As 3" is
        // item 3 of "Save As".
        size_t last = a.arg.find_last_of(" \t");
        // An item of a host dialog is its widget, named by its widget id.
        if (last == std::string::npos || !ParseNumber(a.arg.substr(last + 1), 1, INT32_MAX, a.number))
            return bad("click needs a dialog name and an item number");
        a.arg = Trim(a.arg.substr(0, last));
    } else {
        return bad("unknown action \"" + v + "\"");
    }
    return true;
}

LineRead ReadLine(FILE* in, long lineNo, std::string& line, std::string& error)
{
    line.clear();
    std::string refusal;
    int c = 0;
    // c is an int so that EOF stays distinct from a byte of value 255.
    while ((c = getc(in)) != EOF && c != '\n') {
        if (!refusal.empty())
            continue;   // the rest of a refused line goes with it
        if (c == 0)
            refusal = "holds a NUL byte";
        else if (line.size() >= kMaxLineLength)
            refusal = "longer than " + std::to_string(kMaxLineLength) + " characters";
        else
            line.push_back(static_cast<char>(c));
    }
    if (!refusal.empty()) {
        line.clear();
        error = "script line " + std::to_string(lineNo) + ": " + refusal;
        return LineRead::kRefused;
    }
    // A last line without a line feed still counts as a line; the end is reported only when
    // nothing at all was read before it.
    return c == EOF && line.empty() ? LineRead::kEnd : LineRead::kLine;
}

// Appends to actions without clearing it. On false, the actions of the lines before the refused
// one are still in there, so the caller has to look at the result before using them.
bool ReadScript(FILE* in, std::vector<Action>& actions, std::string& error)
{
    std::string line;
    for (long lineNo = 1;; ++lineNo) {
        LineRead read = ReadLine(in, lineNo, line, error);
        if (read == LineRead::kEnd)
            return true;
        if (read == LineRead::kRefused)
            return false;
        Action a;
        if (!ParseLine(line, lineNo, a, error))
            return false;
        // Blank and comment lines add no action but still advance lineNo, so errors name the line
        // as an editor counts it.
        if (!a.verb.empty())
            actions.push_back(a);
    }
}

}  // namespace lhscript
