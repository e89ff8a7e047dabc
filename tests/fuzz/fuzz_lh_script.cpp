// fuzz_lh_script.cpp — fuzz target of the host program's script reader: any bytes read as a
// script file from memory. Oracle: nothing reads out of bounds; an accepted script gives
// actions with a verb, in line order, each of which (but a click) reads again the same from its verb and argument;
// a refused one says which line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == nullptr)
        return 0;
    std::vector<lhscript::Action> actions;
    std::string error;
    bool ok = lhscript::ReadScript(in, actions, error);
    fclose(in);
    if (!ok) {
        if (error.compare(0, 12, "script line ") != 0)
            abort();
        return 0;
    }
    long last = 0;
    for (const lhscript::Action& a : actions) {
        if (a.verb.empty() || a.line <= last)
            abort();
        last = a.line;
        if (a.verb == "click")
            continue;   // its argument keeps the dialog's name only
        lhscript::Action again;
        std::string why;
        if (!lhscript::ParseLine(a.verb + " " + a.arg, a.line, again, why) || again.verb != a.verb ||
            again.number != a.number || again.numbers != a.numbers || again.path != a.path)
            abort();
    }
    return 0;
}
