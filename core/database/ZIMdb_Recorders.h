// ZIMdb_Recorders.h — what the two SQL recorders share: the recording's item IDs, the makers
// the connection's LOG_Enable calls, and the masking of login secrets in the trace log.
#pragma once
#include <string>

class CZIMdb;
class CZIM_SqlDebugLog;

// Items of a recording container: one entry per executed command, holding the command's
// text, the result's column count and one array per fetched row with the values read from
// it at kRecValue + k (k from 0).
enum : long {
    kRecCommand = 10051,
    kRecCommandText = 10052,
    kRecColumnCount = 10053,
    kRecRow = 10054,
    kRecValue = 10055,
};

// The makers of ZIMdb_Hooks: into the container file at path, or into db's two tables.
CZIM_SqlDebugLog* ZIMdb_NewFileRecorder(char* path);
CZIM_SqlDebugLog* ZIMdb_NewDatabaseRecorder(CZIMdb* db);
// Whether from is target or writes its recording, directly or through the connections its
// recording connection records into, into target.
bool ZIMdb_RecordsInto(CZIMdb* from, CZIMdb* target);
// Installs both makers into the layer's hooks, keeping the other hooks.
void ZIMdb_InstallRecorders();

// A recording holds every command and value as it ran, for the replay to find it again. The
// trace log is a text people read and pass on: there a password given in a connection
// string ("...;PWD=secret;...") or a login record ("Password=secret" lines) is written as
// "********" instead. Every password key counts (PWD, Pass, Password, any letter case), and a
// braced value ("PWD={a;b}}c}") is masked whole, up to its closing brace. In a text of lines
// (a login record), a password pair that begins a line is masked to the line's end, ';' and
// all; pairs after a ';' are those of a connection string and end at the next ';'.
void ZIMdb_MaskSecrets(std::string& text);
// Whether a connection-string key (blanks around it allowed) names a password.
bool ZIMdb_IsPasswordKey(const char* key, size_t length);
// Where the value that starts at from ends: at the first of stops after it, where a value
// that begins (after blanks) with '{' is read to its closing brace first ("}}" is a brace
// inside it). A brace that is never closed runs to the end of the text.
size_t ZIMdb_ConnectionValueEnd(const std::string& text, size_t from, const char* stops);
