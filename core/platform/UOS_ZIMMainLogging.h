// UOS_ZIMMainLogging.h — COS_ZIMMainLogging, the process log's appender that the application
// object holds as a member (object identifier 38): reads ":PREF:LOGGING.config", writes the
// tab-separated log file line by line and dumps values into files of their own.
#pragma once
#include <ctime>

#include "IOS_LoggingAppender.h"
#include "foundation/UFile.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;

// Line flags of Append (several may be set).
enum : long {
    kZIMLog_Info = 0x2,
    kZIMLog_Debug = 0x4,
    kZIMLog_Error = 0x8,
    kZIMLog_Severe = 0x10,
    kZIMLog_AlternateProcess = 0x20,
    kZIMLog_Always = 0x400,
    kZIMLog_Entry = 0x800,
    kZIMLog_Exit = 0x1000,
    kZIMLog_TagLine = 0x2000,
    kZIMLog_TagQuestion = 0x4000,
    kZIMLog_TagArrow = 0x8000,
};

// Mode bits set from the configuration (and the caller's bit that asks for reading it).
enum : unsigned long {
    kZIMLogMode_Error = 0x2,
    kZIMLogMode_Info = 0x4,
    kZIMLogMode_Debug = 0x8,
    kZIMLogMode_DebuggerError = 0x10,
    kZIMLogMode_DebuggerInfo = 0x20,
    kZIMLogMode_DebuggerDebug = 0x40,
    kZIMLogMode_DumpContainer = 0x10000000,
    kZIMLogMode_DumpHandle = 0x20000000,
    kZIMLogMode_DumpContainerAsText = 0x40000000,
    kZIMLogMode_ReadConfiguration = 0x80000000,
};

// Source types (the mask bits of the section SOURCETYPE).
enum : unsigned long {
    kZIMLogSource_Default = 0x2,
    kZIMLogSource_FileIO = 0x4,
    kZIMLogSource_NetworkIO = 0x8,
    kZIMLogSource_Database = 0x10,
    kZIMLogSource_CInt = 0x20,
    kZIMLogSource_PlatformGUI = 0x40,
    kZIMLogSource_UniversalGUI = 0x80,
};

// Kinds of DumpValue.
enum : long {
    kZIMLogDump_Handle = 1,
    kZIMLogDump_Container = 2,
};

// Identifier of the preferences' sub-array that holds the database logins: value dumps never
// carry it (see DumpValue).
constexpr long kZIMPrefs_DatabaseLogins = -4;

// Attempts to open the log file in all: the configured path, then the numbered alternatives
// "path.0" up to "path.9998" when it cannot be opened there.
constexpr long kZIMLogOpenAttempts = 10000;

class COS_ZIMMainLogging : public IOS_LoggingAppender, public virtual CZIM_Debug {
public:
    // What the appender asks of the application object that holds it. The names are the
    // appender's own, so the application object can implement them beside its operations.
    class Owner {
    public:
        // The process column of the appender's own lines and the facade's process name.
        virtual char* LoggingApplicationName() = 0;
        // The application's product number ("ProductNo" shows 29020000 plus it).
        virtual long LoggingProductNumber() = 0;
        // 1 and the first host's AppGetLoaderVersion values (each 0 when the host leaves it
        // unset); 0 when there is no host.
        virtual short LoggingLoaderVersion(long* framework, long* interfaceVersion, long* host) = 0;
        // The preferences container, or null: its sub-array kZIMPrefs_DatabaseLogins is kept
        // out of every dump.
        virtual CB_LLArray* LoggingPreferences() = 0;

    protected:
        ~Owner() = default;
    };

    explicit COS_ZIMMainLogging(Owner* owner = nullptr);
    // Closes the log when it is open, then lets the facade forget this appender and drop its
    // process name.
    ~COS_ZIMMainLogging() override;

    COS_ZIMMainLogging(const COS_ZIMMainLogging&) = delete;
    COS_ZIMMainLogging& operator=(const COS_ZIMMainLogging&) = delete;

    // --- IOS_LoggingAppender.
    void Release() override;  // nothing: the appender is a member of the application object
    short LogActive() override;
    short Append(long flags, char* process, long sourceType, char* file, long line, char* method,
                 char* text) override;
    short DumpValue(long sourceType, char* name, long kind, void* value) override;

    // --- Configuration and the file.
    // Configures the appender. With kZIMLogMode_ReadConfiguration in flags the configuration
    // file is read (its read error is returned, the log stays off); without it every key takes
    // its default and the log stays off. Opens the log when ACTIVE=YES; 0.
    short ReadFlags(long flags);
    // The second half of ReadFlags: configures from the lines of a configuration as the profile
    // reader gives them (text is changed). 0.
    short ApplyConfiguration(CString& text);
    // Opens the log file (P, then P.0, P.1 ... up to kZIMLogOpenAttempts attempts in all),
    // empties it when clear is set, and writes the header and the start-up lines.
    short Open(short clear);
    short Close();
    // Writes the text unchanged and flushes. A write that starts while another is in progress
    // is dropped (0). The file's error code, 0 when written.
    short Write(CString& line);

    // Formats with the framework's dialect and appends with the application's name as process
    // and source type 2. The format is the caller's own literal, never text from outside.
    short WriteTagInfof(long flags, char* file, long line, char* method, char* format, ...);
    short vWriteTagInfof(long flags, char* file, long line, char* method, char* format, va_list args);
    // 1 when the key's value (default "NO") is "YES".
    short TestFlagYes(CString& text, char* section, char* key);

    short WriteStartInfo();
    short WriteIntroInfo();
    short WriteOSInfo();
    short WriteSourceInfo();
    short WriteEndInfo();

    void SetOwner(Owner* owner) { mOwner = owner; }
    // The clock of the TIME column; null returns to the system clock.
    void SetClock(time_t (*clock)()) { mClock = clock; }

    long GetMode() const { return mMode; }
    long GetSourceTypeMask() const { return mSourceMask; }
    long GetTabSize() const { return mTabSize; }
    char* GetPath() { return mFile.GetPath(); }

private:
    char* ApplicationName();
    // TestFlagYes with the caller's block for the value.
    static short FlagYes(CString& text, char* section, char* key, CString& value);
    short WriteIntroLine();
    short DumpHandle(COS_Handle* handle);
    short DumpContainer(CB_LLArray* container, bool asText);

    CFile mFile;
    long mTabSize = 2;
    CString mIndent;
    long mDumpCounter = 0;
    long mMode = 0;
    long mSourceMask = 0;
    short mActive = 0;

    Owner* mOwner = nullptr;
    time_t (*mClock)() = nullptr;
    short mWriting = 0;  // the re-entrancy guard of Write: a plain flag, main thread only
};
