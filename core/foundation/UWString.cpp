// UWString.cpp — CWString: its constructors from the system's text forms, set/add from
// 8-bit and wide strings, the comparison in the system's order, formatting, wildcard
// replacement and the stream form; everything else forwards to the embedded engine.
#include "foundation/UWString.h"

#include <cstdarg>

#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {
// Passed with each failed construction's code as the source name; the line number beside it tells
// which branch failed.
const char* const kSourceFile = "zim3/Zim/ZIMBasic/UWString";
}  // namespace

// A constructor cannot return a code, so failures end here and the object still comes into being,
// marked. The line is a parameter because __LINE__ has to expand in the constructor that failed,
// not in this body.
void CWString::ConstructFailed(short err, long line)
{
    ZIM_MarkConstructFailedErr(this, err, kSourceFile, line);
}

CWString::CWString()
{
    // The engine member is built before this body runs, so its own failure is already decided; its
    // code is fetched from the error register.
    if (mEngine.IsConstructFailed())
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
}

CWString::CWString(unsigned short* text)
{
    // Leaves before the text is set, so a failed engine is not used further and the first error
    // code is the one recorded.
    if (mEngine.IsConstructFailed()) {
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
        return;
    }
    // Storage grown to the text when it does not fit the first 64 units, then the copy.
    short err = mEngine.Set(text, -1);
    if (err != 0)
        ConstructFailed(err, __LINE__);
}

CWString::CWString(char* text)
{
    if (mEngine.IsConstructFailed()) {
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
        return;
    }
    short err = mEngine.SetASCII(text, -1);
    if (err != 0)
        ConstructFailed(err, __LINE__);
}

CWString::CWString(CString& text) : CZIM_Debug()
{
    if (mEngine.IsConstructFailed()) {
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
        return;
    }
    short err = Set(text);
    if (err != 0)
        ConstructFailed(err, __LINE__);
}

// The base is built fresh, not copied, and only the other's text goes to the engine. The non-const
// reference means a const CWString cannot be copied this way.
CWString::CWString(CWString& other) : CZIM_Debug()
{
    if (mEngine.IsConstructFailed()) {
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
        return;
    }
    short err = mEngine.Set(other.Get(), -1);
    if (err != 0)
        ConstructFailed(err, __LINE__);
}

CWString::CWString(long list, long index)
{
    if (mEngine.IsConstructFailed()) {
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
        return;
    }
    mEngine.SetResTxt(list, index);
}

CWString::CWString(long value)
{
    if (mEngine.IsConstructFailed()) {
        ConstructFailed(static_cast<short>(ZIM_GetError()), __LINE__);
        return;
    }
    mEngine.SetValue(value);
}

CWString::~CWString() = default;

// Only for objects made with new: one held by value or as a member must not be released. The
// pointer is dead after the call.
void CWString::Release()
{
    delete this;
}

// ---------------------------------------------------------------------------------------

short CWString::Set(CString& text)
{
    // The bytes as Mac Roman, whatever encoding the CString records (see the constructor).
    return mEngine.SetASCII(text.Get(), -1);
}

short CWString::Set(CWString& other)
{
    return mEngine.SetFrom(other.mEngine);
}

long CWString::Add(CString& text)
{
    return mEngine.AddASCII(text.Get());
}

long CWString::Add(CWString& other)
{
    return mEngine.Add(other.Get(), 0);
}

short CWString::StrCmp(CWString& other)
{
    // With "b" here and "a" in other the result is -1, the reverse of strcmp(this, other), so a
    // sort built on it must swap the sign or the operands.
    return mEngine.StrCmp(other.Get());
}

short CWString::Sprintf(unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    // The last argument 0 replaces the text; SprintfAdd passes 1 to append. The result is held in
    // err so that va_end runs before the return.
    short err = mEngine.VSprintf(format, args, 0);
    va_end(args);
    return err;
}

short CWString::SprintfAdd(unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    short err = mEngine.VSprintf(format, args, 1);
    va_end(args);
    return err;
}

long CWString::ReplaceWild(long start, unsigned short* pattern, unsigned short* with, long withLen, CWString* matched)
{
    // matched is optional; the test keeps a method from being called through a null pointer.
    return mEngine.ReplaceWild(start, pattern, with, withLen, matched != nullptr ? matched->GetIOS_WString() : nullptr);
}

short CWString::ReadStream(CB_Stream& stream)
{
    return mEngine.ReadStream(stream);
}

short CWString::WriteStream(CB_Stream& stream)
{
    return mEngine.WriteStream(stream);
}
