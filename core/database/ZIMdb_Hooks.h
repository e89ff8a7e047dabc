// ZIMdb_Hooks.h — the points where the database layer reaches the user and the services of
// later parts: the message box, the file chooser, the debugger break and the SQL recorders.
// The login dialogs and the message box live above this layer; until they install their
// hooks, the defaults answer through the framework's simple alert and the file-system
// service's chooser. Tests replace single points the same way.
#pragma once

class CString;
class CZIMdb;
class CZIM_SqlDebugLog;

// Message-box styles the layer uses: 130 reports an error of a command, 258 an error of a login.
enum : long {
    kZIMdbMsg_Error = 130,
    kZIMdbMsg_LoginError = 258,
};

struct ZIMdb_Hooks {
    // Shows text (never read as a format) in a message box of that style; the button pressed.
    short (*message)(long style, const char* text);
    // A file chooser whose prompt and filter are items of a string list; non-zero with the
    // chosen file's colon path in path, 0 when the user cancelled.
    short (*selectFile)(CString& path, short listId, short promptIndex, short filterIndex);
    // Breaks into the debugger when one is attached; nothing otherwise.
    void (*debuggerBreak)();
    // The SQL recorders: into the container file at path, or into db's tables. Null when no
    // recorder can be made; without an installed maker LOG_Enable answers 29015.
    CZIM_SqlDebugLog* (*newFileRecorder)(char* path);
    CZIM_SqlDebugLog* (*newDatabaseRecorder)(CZIMdb* db);
};

// Installs the hooks (copied); null, or a null member, returns that point to its default.
void ZIMdb_SetHooks(const ZIMdb_Hooks* hooks);
// The installed hooks with every null member replaced by its default.
const ZIMdb_Hooks& ZIMdb_GetHooks();
