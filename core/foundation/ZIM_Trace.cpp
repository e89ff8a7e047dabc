// ZIM_Trace.cpp — the installed trace writers and the scope, check and value helpers that
// forward to them.
#include "foundation/ZIM_Trace.h"

#include "foundation/UString.h"

namespace {

// Keeps the one table that the scope, check and value helpers forward through. Each helper tests
// only the member it is about to call, so a partly filled table is valid.
ZIM_TraceWriters gWriters = {nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void ZIM_SetTraceWriters(const ZIM_TraceWriters* writers)
{
    // The table is copied by value, so the caller's struct need not outlive this call.
    gWriters = writers != nullptr ? *writers : ZIM_TraceWriters{nullptr, nullptr, nullptr, nullptr, nullptr};
}

ZIM_TraceScope::ZIM_TraceScope(long flags, long sourceType, const char* file, long line, const char* method)
    : mFlags(flags), mSourceType(sourceType), mFile(file), mLine(line), mMethod(method)
{
    if (gWriters.scopeEntry != nullptr)
        gWriters.scopeEntry(mFlags, mSourceType, mFile, mLine, mMethod);
}

ZIM_TraceScope::~ZIM_TraceScope()
{
    // The table is read again here, not remembered from the entry: a scope open while writers are
    // installed or removed gets only one of its two lines.
    if (gWriters.scopeExit != nullptr)
        gWriters.scopeExit(mFlags, mSourceType, mFile, mLine, mMethod);
}

short ZIM_TraceCheckError(long flags, long sourceType, const char* file, long line, const char* name, long error)
{
    // An installed writer's answer is returned unchanged, so the writer itself must keep to the 0
    // or 1 verdict.
    if (gWriters.checkError != nullptr)
        return gWriters.checkError(flags, sourceType, file, line, name, error);
    return error != 0 ? 1 : 0;
}

void ZIM_TraceValue(long flags, long sourceType, const char* file, long line, const char* name, CString* value)
{
    if (gWriters.valueText != nullptr)
        gWriters.valueText(flags, sourceType, file, line, name, value);
}

void ZIM_TraceValue(long flags, long sourceType, const char* file, long line, const char* name, long value)
{
    if (gWriters.valueLong != nullptr)
        gWriters.valueLong(flags, sourceType, file, line, name, value);
}

void ZIM_TraceValue(long flags, long sourceType, const char* file, long line, const char* name,
                    const char* bytes, long count)
{
    // Tested before the string is built, so an unheard buffer costs no copy.
    if (gWriters.valueText == nullptr)
        return;
    CString text;
    // Null bytes or a count below 1 add no text, but the value line is still passed on.
    if (bytes != nullptr && count > 0)
        text.Set(const_cast<char*>(bytes), 0, count);
    gWriters.valueText(flags, sourceType, file, line, name, &text);
}
