// ZIMdb_Recorders.cpp — the recorder makers behind LOG_Enable and the masking of login
// secrets in what a recorder writes.
#include "database/ZIMdb_Recorders.h"

#include <strings.h>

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

void ZIMdb_MaskSecrets(std::string& text)
{
    static const char* const kKeys[] = {"PWD", "PASSWORD"};
    constexpr char kMask[] = "********";
    size_t at = 0;
    while (at < text.size()) {
        // A key starts the text or follows a separator of pairs or lines (blanks allowed).
        size_t key = at;
        while (key < text.size() && (text[key] == ' ' || text[key] == '\t'))
            ++key;
        size_t valueStart = std::string::npos;
        for (const char* name : kKeys) {
            size_t n = strlen(name);
            size_t eq = key + n;
            while (eq < text.size() && (text[eq] == ' ' || text[eq] == '\t'))
                ++eq;
            if (key + n > text.size() || strncasecmp(text.c_str() + key, name, n) != 0)
                continue;
            if (eq < text.size() && text[eq] == '=') {
                valueStart = eq + 1;
                break;
            }
        }
        size_t end = text.find_first_of(";\r\n", key);
        if (valueStart != std::string::npos && valueStart <= (end == std::string::npos ? text.size() : end)) {
            size_t stop = end == std::string::npos ? text.size() : end;
            text.replace(valueStart, stop - valueStart, kMask);
            end = valueStart + sizeof kMask - 1;
            end = text.find_first_of(";\r\n", end);
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}
