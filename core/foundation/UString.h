// UString.h — CString, the framework's 8-bit string value and the implementation of
// IOS_String: text in a locked, growable memory handle, its encoding, the cell separators,
// conversions between five encodings, the stream payload and the temporary strings.
// Model, storage and set/add/insert live in UString.cpp; conversions in UStringEncoding.cpp;
// the stream payload in UStringStream.cpp; search, cells, formatting and profile operations
// in UStringSearch.cpp, UStringCells.cpp, UStringFormat.cpp and UStringProfile.cpp.
#pragma once
#include <cstdint>
#include <ctime>

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#include "IOS_String.h"
#include "foundation/UZIM_Debug.h"

class CStack;
class CB_Stream;
class CStringReplaceWildHook;
class CFixedValue;
struct FSSpec;
struct FSRef;

// Bytes, terminator included, that GetCellAsString(char*, col, row) writes at most: the
// caller's buffer has no stated size, so the cell is cut to 255 characters.
constexpr long kZIMCellBufferSize = 256;

// Values of the encoding field.
enum : long {
    kZIMEncoding_MacRoman = 1,
    kZIMEncoding_WindowsLatin1 = 2,
    kZIMEncoding_UTF8 = 3,
    kZIMEncoding_UTF16 = 4,  // host byte order
    kZIMEncoding_UTF32 = 5,  // little-endian
};

// Conversion flags of SetUTF, EncodeUTF and GetCFStringRef: one source bit, one target bit.
enum : long {
    kZIMUTF_FromUTF16 = 0x0001,
    kZIMUTF_FromUTF8 = 0x0002,
    kZIMUTF_FromMacRoman = 0x0004,
    kZIMUTF_FromWindowsLatin1 = 0x0008,
    kZIMUTF_FromUTF32 = 0x0010,
    kZIMUTF_FromCurrent = 0x0020,
    kZIMUTF_FromCFString = 0x0040,  // src is a CFStringRef that the caller keeps
    kZIMUTF_FromPascal = 0x0080,    // src is a length-prefixed Mac Roman string
    kZIMUTF_ToUTF8 = 0x0400,
    kZIMUTF_ToUTF16 = 0x0800,
    kZIMUTF_ToMacRoman = 0x1000,
    kZIMUTF_ToWindowsLatin1 = 0x2000,
    kZIMUTF_ToUTF32 = 0x4000,
    kZIMUTF_ToCurrent = 0x8000,
    kZIMUTF_ToPascal = 0x10000,
};

class CString : public IOS_String, public virtual CZIM_Debug {
public:
    // Every constructor makes the string's storage block, n + 2 bytes for the n characters it
    // is made for (2 for an empty string, whose GetSize is then 1); a string whose block cannot
    // be made is construct-failed and has no text.
    CString();
    CString(CString& other);
    CString(char* s);
    CString(char* s, long size, short keep);
    CString(char* s, char* colSep, char* rowSep);
    explicit CString(long value);
    CString(long list, long index);
    // The colon path of the file specification in Mac Roman (SetFSSpec with kZIMUTF_ToMacRoman).
    // A specification that names no item leaves the text empty, its code in the error register;
    // a string whose storage cannot be made is construct-failed.
    explicit CString(FSSpec& spec);
    CString(CFStringRef cf, short release);
    ~CString() override;

    CString& operator=(const CString&) = delete;

    // --- IOS_String, slots 0-50 in their fixed order.
    void Release() override;
    void SetEncoding(long encoding) override;
    long GetEncoding() override;
    // Sizes the storage for n characters: 0, or kZIMErr_OutOfMemory with the string unchanged.
    short SetSize(long n) override;
    // Capacity in characters: the block's bytes - 1 for 8-bit text, / 2 or / 4 for wide text.
    long GetSize() override;
    long Len() override;
    long LastCharOffset() override;
    short IsNil() override;
    short IsDigit() override;
    short IsAlpha() override;
    short IsAlphaNum() override;
    short IsLower() override;
    short IsUpper() override;
    char* Get() override;
    void SetNil() override;
    short SetUTF(void* src, long len, long flags) override;
    short EncodeUTF(long flags) override;
    // Set and Add answer 0, or kZIMErr_OutOfMemory when the storage could not grow (the text is then unchanged).
    short Set(char* s) override;
    short Add(char* s) override;
    short Compare(char* s) override;
    long Find(long start, char* s, long len, short ignoreCase) override;
    long Replace(long start, char* find, long findLen, char* repl, long replLen, short ignoreCase) override;
    long ReplaceAll(long start, char* find, char* repl, short ignoreCase) override;
    void ShrinkRight(long n) override;
    void ToLower() override;
    void ToUpper() override;
    short GetClipboard() override;
    short SetClipboard() override;
    short FindRow(long row, long& pos, long& len) override;
    short FindCell(long col, long row, long& pos, long& len) override;
    short AdjustArrayBounds(long col, long row) override;
    void PurgeMemory() override;
    void SetSeperators(char* col, char* row) override;
    void GetSeperators(char* col, char* row) override;
    short ExistCell(long col, long row) override;
    void DeleteCols(long col, long row, long n) override;
    void DeleteRows(long row, long n) override;
    short AddCol(char* text, short escape) override;
    short AddColWithLong(long v) override;
    void AddRow() override;
    short GetCellAsString(char* buf, long col, long row) override;
    char* GetCellAsStringRet(long col, long row) override;
    long GetCellAsLong(long col, long row) override;
    short SetCellWithString(char* text, long col, long row, unsigned char escape) override;
    short SetCellWithLong(long v, long col, long row) override;
    short CompareCell(char* s, long col, long row) override;
    long CountCols(long row) override;
    long CountRows() override;
    long GetProfileDataInt(char* section, char* key, long deflt) override;
    short SetProfileData(char* section, char* key, char* value) override;
    short SetProfileDataInt(char* section, char* key, long value) override;

    // --- CString's own virtual operations, after the interface's slots.
    virtual short SetUTF(CString& src);  // this and src converted to UTF-8, then Set(src)
    virtual void SetSeperatorsWithCString(CString& other);
    virtual void GetSeperatorsWithCString(CString& col, CString& row);
    virtual short AddColWithCString(CString& text, short escape);

    // --- Storage and access.
    long GetBufferSize() { return GetSize(); }
    short SetBufferSize(long n, short unused);  // true when SetSize(n) succeeded
    char GetChar(long i);                       // 0 outside the storage
    void SetChar(long i, long c);               // ignored outside the storage
    char LastChar();                            // 0 for an empty text
    char* Lock();
    void Unlock();
    char** GetDHdl();
    CString* This() { return this; }
    long LenASCII();
    long LenUTF8();
    long LenUTF16();
    long LenUTF32();
    char* GetASCII();
    char* GetUTF8();
    char* GetUTF16();
    char* GetUTF32();
    char* GetAsPascal();

    // --- Setting and appending (bytes are copied, the encoding field stays).
    short Set(CString& other) { return Set(other.Get()); }
    short Set(char* s, long start, long len);
    short Set(long list, long index);  // true when the string-list item was read
    short Set(CFStringRef cf, short release);
    short SetEncode(CFStringRef cf, long flags, short release);
    short AddChars(char* s, long n);
    short Add(long v);
    short Add(unsigned long v);  // written as a signed 32-bit value, as its readers expect
    short Add(short v);
    short Add(long list, long index);
    short AddASCII(char* s);
    short AddUTF(CString& src);
    short Insert(long pos, char* s);
    void Del(long start, long n);
    void ShiftLeft(long n);

    // --- Comparison and numbers.
    char* CopyIn(char* dst);
    long CopyIn(char* dst, long max);
    long ToLong();
    double ToDouble();

    // --- Encodings.
    // Resolves the "current encoding" bits; false when the string is already in the target.
    short TranslateUTFFlag(long& flags);
    // A new platform string (the caller releases it) from p, or from the text when p is null.
    CFStringRef GetCFStringRef(long flags, char* p);
    void ConvertWinNT();
    void ConvertMacOS();
    void ConvertWinNT_V2();
    void ConvertMacOS_V2();
    // Canonical composition (composed non-zero) or decomposition of UTF-16 text; lengths in
    // bytes. 0, kZIMErr_Missing for a null pointer, kZIMErr_ParamErr when the result does not fit the destination.
    static short ConvertUnicodeToCanonical(unsigned char composed, unsigned short* src, unsigned long srcBytes,
                                           unsigned short* dst, unsigned long dstBytes, unsigned long* outBytes);

    // --- Stream payload: a 32-bit big-endian count Len() + 1, then the text and its zero.
    // The container stream calls these; a whole payload in one buffer goes through Read- and
    // WritePayload, a stream that reads piece by piece uses ReadPayloadCount then SetPayloadText.
    long PayloadSize();
    // 0 and the bytes written; kZIMErr_ParamErr (nothing written) when outSize is too small.
    short WritePayload(unsigned char* out, long outSize, long& written);
    // 0 and the bytes consumed; kZIMErr_BadStream for a count no stream can hold, kZIMErr_ReadBeyondEnd when the bytes
    // end before the count is satisfied, kZIMErr_OutOfMemory when the storage cannot grow. The text is
    // unchanged on any failure. fromWindows converts the German letters to Mac Roman.
    short ReadPayload(const unsigned char* in, long inSize, long& consumed, short fromWindows);
    // Reads the count from 4 bytes and checks it against the bytes that follow it.
    static short ReadPayloadCount(const unsigned char* in4, long bytesAfterCount, long& count);
    // The text becomes the n payload bytes (cut at n when they hold no zero).
    short SetPayloadText(const unsigned char* bytes, long n, short fromWindows);
    short WriteStream(CB_Stream& stream);
    short ReadStream(CB_Stream& stream);

    // --- Temporary strings.
    CString* PushTmpString(long col, long row);
    void ClearTmpStrings();

    // --- Search and editing.
    long FindBackward(long start, char* s, long len, short ignoreCase);
    long FindInRange(long start, long end, char* s, long len, short ignoreCase);
    long FindWild(long& pos, char* pattern);
    long FindWild(long& pos, char* pattern, CString& found);
    long FindChar(long c);
    long FindCharNotEqu(long c);
    long FindChars(char* set);
    long FindCharsNotEqu(char* set);
    long FindCharsBackward(char* set, long start);
    long FindCharsNotEquBackward(char* set);
    long Replace(long start, char* find, char* repl, short ignoreCase);
    long ReplaceWild(long start, char* pattern, char* repl, long replLen, CString* found);
    long ReplaceWildAll(long start, char* pattern, char* repl, long replLen);
    long ReplaceWild(long start, char* pattern, CStringReplaceWildHook* hook, long param);
    long ReplaceWildAll(long start, char* pattern, CStringReplaceWildHook* hook, long param);
    void ReplaceAllChars(char* set, long c);
    void ReplaceArray(char* from, char* to);
    long DelUntil(long start, char* s, long len, short ignoreCase);
    long DelUntilBackward(long start, char* s, long len, short ignoreCase);
    short Extract(CString& out, long start, long end);
    short ExtractFrom(CString& out, long start, long n);
    long RightTrimChars(char* set);
    long LeftTrimChars(char* set);
    long TrimChars(char* set);
    short IsPrint();
    short IsCharDigit(long i);
    short IsCharAlpha(long i);
    short IsCharAlphaNum(long i);
    short IsCharLower(long i);
    short IsCharUpper(long i);
    short IsCharPrint(long i);
    void ReplaceEscCharacters();
    void ToAnsiDate(long t);
    void ToAnsiDate(tm* t);
    void ToAnsiDate(short day, short month, short year);
    void SetDate(long, long);
    void SetTime(long, long);
    // Layout measures made from the text, or from cell (col, row) with its separators restored.
    CFixedValue InXP_ToFixed();
    CFixedValue InXP_GetCellAsFixed(long col, long row);
    // Forwarded to the QuarkXPress host wrapper (object 27) with this string first; 0 when
    // there is no wrapper.
    long XP_ToFixed();
    long XP_SetCellWithFixed(long, short);
    long XP_GetCellAsFixed(long, long);
    long XP_SetCellWithFixed(long, short, long, long);
    long XP_MakeHiddenText(long, CString&);
    long XP_MakeHiddenTextBegin(char*, CString&);
    long XP_MakeHiddenTextEnd(char*);

    // --- Paths and file references. A colon path is Mac Roman, volume first; where the text
    // is read as one, framework paths (":PREF:", ":TEMP:", a leading ":") are translated in
    // place first. Colon paths written into the text lose a trailing ':'. Results: 0, the
    // platform's error, kZIMErr_PathConversion when no URL or path can be made, kZIMErr_NotFound when an item that must
    // exist does not.
    short SetFSSpec(FSSpec& spec, long flags);  // flags 0x1000: Mac Roman, else SetEncode flags
    short GetFSSpec(FSSpec& spec);
    short ConvertMacPathToUnix(CFURLPathStyle style, unsigned char isFolder);
    short ConvertUnixPathToMac(unsigned char isFolder);
    FSRef GetFSRef();  // an all-zero reference, refused by every File Manager call, when none
    short SetFSRef(FSRef& ref);
    short SetFURLRef(CFURLRef& url, short release);

    // --- Cells.
    long NumElements(char* sep, char* end);
    short GetCellAsCString(CString& out, long col, long row, unsigned char restore);
    // The restored cell into buf of bufSize bytes, cut to bufSize - 1 characters: 0, or kZIMErr_ParamErr
    // when the cell was cut. GetCellAsString(buf, col, row) writes at most
    // kZIMCellBufferSize bytes this way.
    short GetCellAsString(char* buf, long bufSize, long col, long row);
    char* GetCellAsString(long col, long row);
    short GetRowAsCString(CString& out, long row);
    short GetElement(CString& out, long n, char* sep, char* end);
    short SetElement(CString& value, long n, char* sep, char* end);
    short DeleteElement(long n, char* sep, char* end);
    short SetCellWithCString(CString& text, long col, long row);
    short AddCol(CString& text, short escape);
    short AddCol(long v);
    void SetSeperators(CString& other);
    void GetSeperators(CString& col, CString& row);
    void RemoveSeperators(CString* target);
    void RestorSeperators(CString* target);

    // --- Formatting.
    short Sprintf(char* format, ...);
    short SprintfAdd(char* format, ...);

    // --- Profile data.
    short GetProfileData(char* section, char* key, char* deflt, CString& result);

protected:
    // Creates the storage: a locked handle of n + 2 bytes. 0, or kZIMErr_ConstructFailed when its
    // block cannot be made.
    short CreateData(long n);
    // A constructor's storage for n characters; false, the string then marked construct-failed
    // and without a text, when its block cannot be made.
    bool ConstructStorage(long n, long line);
    // Bytes held by the storage handle; 0 without one.
    long StorageBytes();
    // True when p points into the storage block (such a source moves with the block).
    bool PointsIntoStorage(const char* p);
    // SetUTF of UTF-16 made only of ASCII units into Mac Roman or UTF-8, answering as SetUTF
    // does; -1, with the string untouched, when the text or the flags need the platform's
    // conversion.
    short SetUTFFromASCIIUnits(void* src, long len, long flags);

    // The storage: a locked block of blockBytes bytes, zero-filled by the memory manager. 0, or
    // kZIMErr_ConstructFailed (the string is then unchanged).
    short MakeStorage(long blockBytes);
    // The text as one cell of this table stores it: cell (a fresh string) takes text, its
    // separators escaped when escape is set. 0; kZIMErr_ParamErr when the escaped text would
    // still hold a separator; kZIMErr_OutOfMemory.
    short CellText(char* text, short escape, CString& cell);

    // First byte of the text: the address of the locked storage block; null after a failed
    // construction.
    char* mText = nullptr;
    long mEncoding = kZIMEncoding_MacRoman;
    char** mData = nullptr;        // the owned memory manager block, made by every constructor
    CStack* mTmpStrings = nullptr; // owned, made on first use
    short mKeepBuffer = 0;         // never shrink 8-bit text; grow with 4096 bytes of slack
    char mColSep = '\t';
    char mRowSep = '\r';
};

// The caller's judge of each wildcard match of ReplaceWild: the matched text is written into
// mFound, then AskReplace(param) answers 1 to replace it by mReplacement (which AskReplace may
// change first) or anything else to leave it.
class CStringReplaceWildHook {
public:
    virtual ~CStringReplaceWildHook() = default;
    virtual short AskReplace(long param) = 0;

    CString mFound;
    CString mReplacement;
};

