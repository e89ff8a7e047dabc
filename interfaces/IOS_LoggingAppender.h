// IOS_LoggingAppender.h — the interface form of the process log's appender (object identifier
// 38): the logging facade hands every line and every value dump to it. Core, plug-in and
// installer include this one header, so the four slots keep one order. Never reorder.
#pragma once

// A pure interface with Release in slot 0: no base class and no virtual destructor ahead of
// it. The application object's appender is one of its members; its Release does nothing.
class IOS_LoggingAppender {
public:
    virtual void Release() = 0;     // slot 0
    virtual short LogActive() = 0;  // slot 1: 1 while the log file is open
    // slot 2: one log line; flags are the line flags (level, tag, always-written bits), the
    // source type is tested against the configured mask. A result code.
    virtual short Append(long flags, char* process, long sourceType, char* file, long line, char* method,
                         char* text) = 0;
    // slot 3: kind 1 dumps a COS_Handle*, kind 2 a CB_LLArray* into a file of its own. A result code.
    virtual short DumpValue(long sourceType, char* name, long kind, void* value) = 0;

protected:
    ~IOS_LoggingAppender() = default;
};
