// IUNI_WString.h — the platform-neutral UTF-16 string engine and implementation of
// IOS_WString: a growable, 0-terminated UTF-16 text in a memory manager block with editing,
// search, plain and wildcard find-and-replace, trimming, classes, case, conversions to and
// from 8-bit encodings through one owned CString, a tab/return table view and the stream payload.
// Storage and editing live in IUNI_WString.cpp; search and replace in IUNI_WStringSearch.cpp;
// the wildcard matcher in IUNI_WStringWild.cpp; conversions and the table view in
// IUNI_WStringConvert.cpp; the stream payload in IUNI_WStringStream.cpp.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "IOS_WString.h"
#include "foundation/UZIM_Debug.h"

class CString;
class CWString;
class CB_Stream;
class IUNI_WStringReplaceWildHook;

class IUNI_WString : public CZIM_Debug, public IOS_WString {
public:
    // The empty text in storage of 64 units (room for 63 and the zero unit), made at once:
    // Get() is the block's address, which stays put while the text fits (SetSize aside, see
    // there). When the block cannot be made the construct-failed flag is set (the code in the
    // error register) and the text must not be used.
    IUNI_WString();
    ~IUNI_WString() override;

    // Two owners of one storage block would free it twice.
    IUNI_WString(const IUNI_WString&) = delete;
    IUNI_WString& operator=(const IUNI_WString&) = delete;

    // --- Virtual operations in the engine's slot order (destructors first, above). The
    // IOS_WString operations among them answer through both tables.
    void Release() override;  // deletes the object
    // One unit; 0 outside the storage (offsets 0 to GetSize() are inside).
    unsigned short GetChar(long offset) override;
    // Writes one unit at an offset from 0 to GetSize(); ignored beyond it. The last unit of
    // the storage only takes 0, so the text always ends inside its block.
    void SetChar(long offset, unsigned short unit) override;
    unsigned short LastChar() override;  // 0 for an empty text
    long TrimChars(unsigned short* set) override;
    long LeftTrimChars(unsigned short* set) override;
    long RightTrimChars(unsigned short* set) override;
    void ReplaceArray(unsigned short* from, unsigned short* to) override;
    long Len() override;
    long LastCharOffset() override;
    short IsNil() override;
    short IsDigit() override;
    short IsAlpha() override;
    short IsAlphaNum() override;
    short IsLower() override;
    short IsUpper() override;
    short IsPrint() override;
    unsigned short* Get() override;
    char* GetASCII() override;
    char* GetUTF8() override;
    uint32_t* GetUTF32() override;
    char* GetAsPascal() override;
    void SetNil() override;
    // 0, or kZIMErr_OutOfMemory when the text could not be given room (the text then stays as it was).
    short SetASCII(char* text, long n) override;
    short Set(unsigned short* text, long n) override;
    short SetUTF8(char* text) override;
    short SetValue(long value) override;
    virtual short SetResTxt(long list, long index);
    // Set from the other string's text, measured in its own storage (not found again unit by
    // unit): the same text and answers as Set(other.Get(), -1).
    short SetFrom(IUNI_WString& other);
    // Removes count units at offset; a range past the end stops at the end.
    void Del(long offset, long count) override;
    // The Add family answers the new length (the old one when the text could not grow).
    long AddASCII(char* text) override;
    long Add(unsigned short* text, long offset) override;
    long AddResTxt(long list, long index) override;
    long AddInt32(long value) override;
    void Insert(long offset, unsigned short* text) override;
    short StrCmp(unsigned short* other) override;
    long Find(long start, unsigned short* what, long n, short ignoreCase) override;
    long FindWild(long& pos, unsigned short* pattern) override;
    long FindWild(long& pos, unsigned short* pattern, IOS_WString* matched) override;
    long ReplaceWild(long start, unsigned short* pattern, unsigned short* with, long withLen,
                     IOS_WString* matched) override;
    long ReplaceWildAll(long start, unsigned short* pattern, unsigned short* with, long withLen) override;
    long FindBackward(long start, unsigned short* what, long n, short ignoreCase) override;
    long Replace(long start, unsigned short* what, unsigned short* with, short ignoreCase) override;
    virtual long Replace(long start, unsigned short* what, long whatLen, unsigned short* with, long withLen,
                         short ignoreCase);
    long ReplaceAll(long start, unsigned short* what, unsigned short* with, short ignoreCase) override;
    void ShiftLeft(long n) override;
    double ToDouble() override;
    long ToLong() override;
    void ToLower() override;
    void ToUpper() override;
    // Room for n units, the text cut at n: whenever max(n, 64) exceeds the room, the block
    // grows to twice that many units and may move (Get() then answers its new address), so
    // even a small size on a new string grows it. 0, kZIMErr_ParamErr for a negative n, or
    // kZIMErr_OutOfMemory with the text as it was.
    short SetSize(long n) override;
    // The room in units that a caller may write (through SetChar, or into Get() up to and
    // with its zero unit): storage bytes / 2 - 1, so 63 for a new string (0 for one whose
    // construction failed).
    long GetSize() override;
    long FindCharsNotEqu(unsigned short* set) override;
    long FindCharsNotEquBackward(unsigned short* set) override;
    // 1 when target took units start..end-1; 0 (target unchanged) for a range outside the text.
    short Extract(IOS_WString* target, long start, long end) override;
    short ExtractFrom(IOS_WString* target, long start, long count) override;
    virtual short ReadStream(CB_Stream& stream);
    virtual short WriteStream(CB_Stream& stream);

    // --- Storage.
    // Asks the processor for the storage block's head and its first `units` units, without
    // waiting for them: for a walk that reads or writes the text of strings long gone cold.
    void PrefetchStorage(long units) const
    {
        __builtin_prefetch(mStorage);
        const char* text = reinterpret_cast<const char*>(mBuffer);
        for (long at = 0; at < units * 2; at += 64)
            __builtin_prefetch(text + at);
    }
    // Replaces the storage by a new block of max(n, 64) units holding zeros. 0; the memory
    // manager's code (memFullErr when memory is exhausted) when the block cannot be made, the
    // old storage then kept.
    short CreateData(long n);

private:
    // Makes room for n units (at least 64); slack doubles the new capacity for text that
    // keeps growing. The text is cut at n. 0, kZIMErr_ParamErr, or kZIMErr_OutOfMemory with
    // the text as it was.
    short Grow(long n, bool slack);

public:

    // --- Wildcard replacement with a per-match decision.
    long ReplaceWildHook(long start, unsigned short* pattern, IUNI_WStringReplaceWildHook* hook, long parameter);
    long ReplaceWildAllHook(long start, unsigned short* pattern, IUNI_WStringReplaceWildHook* hook, long parameter);

    // --- Formatting with the wide dialect: 0, or kZIMErr_OutOfMemory when the result could not be stored.
    short Sprintf(unsigned short* format, ...);
    short SprintfAdd(unsigned short* format, ...);
    short VSprintf(unsigned short* format, va_list args, short append);

    // --- Table view: rows split by the row separator, cells by the column separator, read
    // through the UTF-8 form in the conversion string. Separators start as TAB and CR.
    void SetSeperators(unsigned short* column, unsigned short* row);
    void InitForRowCol();
    long CountRows();
    long CountCols(long row);
    short GetCellAsCString(CWString& out, long column, long row, unsigned char restore);

    // --- Stream payload (container item type 7): a 32-bit big-endian count, UTF-8 length + 1,
    // then the text in UTF-8 and a zero byte; the empty text is 00 00 00 01 00.
    // The container stream calls these; a whole payload in one buffer goes through Read- and
    // WritePayload, a stream that reads piece by piece uses ReadPayloadCount then SetPayloadText.
    long PayloadSize();
    // 0 and the bytes written; kZIMErr_ParamErr (nothing written) when outSize is too small, kZIMErr_ConversionFailed when the
    // text has no UTF-8 form (an unpaired surrogate).
    short WritePayload(unsigned char* out, long outSize, long& written);
    // 0 and the bytes consumed; kZIMErr_BadStream for a count no stream can hold, kZIMErr_ReadBeyondEnd when the bytes end
    // before the count is satisfied, kZIMErr_OutOfMemory when the text cannot be given room. The text is
    // unchanged on any failure.
    short ReadPayload(const unsigned char* in, long inSize, long& consumed);
    // Reads the count from 4 bytes and checks it against the bytes that follow it.
    static short ReadPayloadCount(const unsigned char* in4, long bytesAfterCount, long& count);
    // The text becomes the n payload bytes read as UTF-8 (up to a zero byte among them).
    short SetPayloadText(const unsigned char* bytes, long n);

protected:
    // Forgets buffer, storage and conversion string without freeing them: the empty text
    // without storage.
    void Init();
    // The room the storage holds, in units; 0 without storage.
    long Capacity();
    // True when p points into the storage block (such a source moves with the block).
    bool PointsIntoStorage(const unsigned short* p);
    // Set for a text of n units known to end there (or hold no zero unit before).
    short SetMeasured(unsigned short* text, long n);
    // Deletes the conversion string and makes a new, empty one; null when it cannot be made.
    CString* NewConversion();
    // The text converted by CString::SetUTF from UTF-16 to the target flag, in a new
    // conversion string; its text, or an empty text when the string cannot be made.
    char* ConvertOut(long targetFlag);
    // The length of the text's UTF-8 form in bytes, or -1 when it has none (an unpaired
    // surrogate).
    long UTF8PayloadLength();
    // The same for the first len units of the text.
    long UTF8PayloadLength(long len);
    // WritePayload for the first len units of the text, whose UTF-8 form is n bytes long (as
    // UTF8PayloadLength measures it): a caller that measured the text already passes on what
    // it found instead of having it measured again.
    short WriteMeasuredPayload(long len, long n, unsigned char* out, long outSize, long& written);
    // Sets the text from 8-bit text converted by the source flag through a temporary CString.
    short SetConverted(char* text, long n, long sourceFlag, short append);

    unsigned short* mBuffer = mNoText;  // first unit of the storage block; mNoText only when it could not be made
    char** mStorage = nullptr;          // the owned memory manager block
    CString* mConversion = nullptr;     // owned: the result of the last conversion
    unsigned short mColSep = '\t';
    unsigned short mRowSep = '\r';
    // The empty text of a string whose storage could not be made; it only ever holds zeros.
    unsigned short mNoText[2] = {0, 0};
};
