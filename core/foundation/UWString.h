// UWString.h — CWString, the UTF-16 string that framework code holds by value: a thin owner
// of one IUNI_WString engine with constructors from the system's other text forms,
// convenience forms of the engine's operations, formatting and the stream form.
// Code that passes a wide string to another module passes GetIOS_WString(), never the CWString.
#pragma once
#include <cstdint>

#include "foundation/IUNI_WString.h"
#include "foundation/UZIM_Debug.h"

class CString;
class CB_Stream;

class CWString : public CZIM_Debug {
public:
    // Each constructor leaves a 0-terminated text. When storage cannot be made the
    // construct-failed flag is set and the error register holds the code; the creator tests
    // the flag.
    CWString();                      // empty, in storage of 64 units
    CWString(unsigned short* text);  // a copy of the UTF-16 text (null: empty)
    CWString(char* text);            // the C text read as Mac Roman
    // The CString's bytes read as Mac Roman, whatever encoding that CString records: the two
    // UTF-8 bytes of an e with acute accent give two characters. Callers rely on this form.
    CWString(CString& text);
    CWString(CWString& other);
    CWString(long list, long index);  // item index of string list list
    explicit CWString(long value);    // "%ld" of the value
    ~CWString() override;

    // Assignment would leave two owners of one storage block; use Set.
    CWString& operator=(const CWString&) = delete;

    void Release() override;  // deletes the object at once

    // --- Own operations.
    short Set(CString& text);  // the bytes as Mac Roman, as the constructor above
    short Set(CWString& other);
    long Add(CString& text);   // appends the bytes as Mac Roman
    long Add(CWString& other);
    // Note the order: compares the OTHER string's text with this one, unit by unit and
    // case-sensitively: -1 when the other sorts first, 1 when it sorts after, 0 when equal.
    short StrCmp(CWString& other);
    // The text becomes (Sprintf) or is followed by (SprintfAdd) the wide formatting
    // dialect's result. 0, or kZIMErr_OutOfMemory when it could not be stored (the text then stays).
    short Sprintf(unsigned short* format, ...);
    short SprintfAdd(unsigned short* format, ...);
    long ReplaceWild(long start, unsigned short* pattern, unsigned short* with, long withLen, CWString* matched);
    short ReadStream(CB_Stream& stream);
    short WriteStream(CB_Stream& stream);
    IOS_WString* GetIOS_WString() { return &mEngine; }
    IUNI_WString& GetEngine() { return mEngine; }

    // --- The engine's operations of the same name.
    unsigned short* Get() { return mEngine.Get(); }
    long Len() { return mEngine.Len(); }
    unsigned short GetChar(long offset) { return mEngine.GetChar(offset); }
    short IsNil() { return mEngine.IsNil(); }
    short IsDigit() { return mEngine.IsDigit(); }
    void SetNil() { mEngine.SetNil(); }
    short SetSize(long n) { return mEngine.SetSize(n); }
    short Set(unsigned short* text, long n = -1) { return mEngine.Set(text, n); }
    short Set(char* text, long n = -1) { return mEngine.SetASCII(text, n); }
    short SetUTF8(char* text) { return mEngine.SetUTF8(text); }
    short SetValue(long value) { return mEngine.SetValue(value); }
    long Add(unsigned short* text) { return mEngine.Add(text, 0); }
    long Add(char* text) { return mEngine.AddASCII(text); }
    long Find(long start, unsigned short* what, long n, short ignoreCase)
    {
        return mEngine.Find(start, what, n, ignoreCase);
    }
    long FindBackward(long start, unsigned short* what, long n, short ignoreCase)
    {
        return mEngine.FindBackward(start, what, n, ignoreCase);
    }
    long Replace(long start, unsigned short* what, unsigned short* with, short ignoreCase)
    {
        return mEngine.Replace(start, what, with, ignoreCase);
    }
    short Extract(CWString& target, long start, long end) { return mEngine.Extract(&target.mEngine, start, end); }
    char* GetASCII() { return mEngine.GetASCII(); }
    char* GetUTF8() { return mEngine.GetUTF8(); }
    uint32_t* GetUTF32() { return mEngine.GetUTF32(); }
    long ToLong() { return mEngine.ToLong(); }
    void SetSeperators(unsigned short* column, unsigned short* row) { mEngine.SetSeperators(column, row); }
    long CountCols(long row) { return mEngine.CountCols(row); }
    short GetCellAsCString(CWString& out, long column, long row, unsigned char restore)
    {
        return mEngine.GetCellAsCString(out, column, row, restore);
    }

private:
    // Records a failed construction: error register, flag and trace lines naming this source.
    void ConstructFailed(short err, long line);

    IUNI_WString mEngine;
};
