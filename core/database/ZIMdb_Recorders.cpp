// ZIMdb_Recorders.cpp — the recorder makers behind LOG_Enable and the masking of login
// secrets in the texts the trace log writes.
#include "database/ZIMdb_Recorders.h"

#include <strings.h>

#include <cctype>

#include <cstring>
#include <new>

#include "database/UZIM_SqlDebugLogArray.h"
#include "database/UZIM_SqlDebugLogDB.h"
#include "database/UZIMdb.h"
#include "database/ZIMdb_Hooks.h"

CZIM_SqlDebugLog* ZIMdb_NewFileRecorder(char* path)
{
    return new (std::nothrow) CZIM_SqlDebugLogArray(path);
}

CZIM_SqlDebugLog* ZIMdb_NewDatabaseRecorder(CZIMdb* db)
{
    return new (std::nothrow) CZIM_SqlDebugLogDB(db);
}

bool ZIMdb_RecordsInto(CZIMdb* from, CZIMdb* target)
{
    // Every step leaves a connection whose recording goes elsewhere; the bound only guards
    // against a chain that could not have been made.
    constexpr int kMaxSteps = 1024;
    CZIMdb* at = from;
    for (int step = 0; at != nullptr && step < kMaxSteps; ++step) {
        if (at == target)
            return true;
        auto* recorder = dynamic_cast<CZIM_SqlDebugLogDB*>(at->GetRecorder());
        at = recorder != nullptr ? recorder->GetDB() : nullptr;
    }
    return at != nullptr;
}

void ZIMdb_InstallRecorders()
{
    ZIMdb_Hooks hooks = ZIMdb_GetHooks();
    hooks.newFileRecorder = ZIMdb_NewFileRecorder;
    hooks.newDatabaseRecorder = ZIMdb_NewDatabaseRecorder;
    ZIMdb_SetHooks(&hooks);
}

bool ZIMdb_IsPasswordKey(const char* key, size_t length)
{
    static const char* const kKeys[] = {"PWD", "PASS", "PASSWORD"};
    while (length > 0 && isblank(static_cast<unsigned char>(key[0]))) {
        ++key;
        --length;
    }
    while (length > 0 && isblank(static_cast<unsigned char>(key[length - 1])))
        --length;
    for (const char* name : kKeys) {
        if (strlen(name) == length && strncasecmp(key, name, length) == 0)
            return true;
    }
    return false;
}

size_t ZIMdb_ConnectionValueEnd(const std::string& text, size_t from, const char* stops)
{
    size_t at = from;
    while (at < text.size() && isblank(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && text[at] == '{') {
        for (++at; at < text.size(); ++at) {
            if (text[at] == '}' && at + 1 < text.size() && text[at + 1] == '}')
                ++at;
            else if (text[at] == '}')
                break;
        }
        if (at >= text.size())
            return text.size();
    }
    size_t end = text.find_first_of(stops, at);
    return end == std::string::npos ? text.size() : end;
}

void ZIMdb_MaskSecrets(std::string& text)
{
    // Pairs of a connection string end at ';', the lines of a login record at a line end.
    constexpr char kStops[] = ";\r\n";
    constexpr char kLineEnds[] = "\r\n";
    constexpr char kMask[] = "********";
    // A text made of lines is a login record: a pair that begins one of its lines holds its
    // value up to the line's end, ';' and all ("Password=hun;ter2"). A pair after a ';' is
    // one of a connection string kept in such a line ("ConnectionString=DSN=x;PWD=y").
    const bool lines = text.find_first_of(kLineEnds) != std::string::npos;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(kStops, at);
        size_t equals = text.find('=', at);
        if (equals != std::string::npos && (end == std::string::npos || equals < end) &&
            ZIMdb_IsPasswordKey(text.c_str() + at, equals - at)) {
            const bool lineStart = lines && (at == 0 || text[at - 1] == '\r' || text[at - 1] == '\n');
            size_t valueEnd = ZIMdb_ConnectionValueEnd(text, equals + 1, lineStart ? kLineEnds : kStops);
            text.replace(equals + 1, valueEnd - equals - 1, kMask);
            end = equals + sizeof kMask;   // the separator after the mask
            if (end >= text.size())
                break;
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}
