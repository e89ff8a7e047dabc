// UOS_CStrToPStr.h — the two scoped converters between C strings and length-prefixed
// strings: each turns the caller's own buffer into the other form for its lifetime and
// back in its destructor, so that a platform call that wants the other form can use it.
#pragma once

// Holds a C string buffer (not owned) as a length-prefixed string. Constructed with a
// non-zero convert, it converts the buffer in place and converts it back when it ends; with
// convert = 0 it leaves the buffer as it is, then and at its end. The buffer needs room for
// the length byte in front of the text's terminator position. Texts longer than 255
// characters keep their first 255.
class COS_CStrToPStr {
public:
    COS_CStrToPStr(char* text, short convert);
    virtual ~COS_CStrToPStr();
    COS_CStrToPStr(const COS_CStrToPStr&) = delete;
    COS_CStrToPStr& operator=(const COS_CStrToPStr&) = delete;

    // The held text compared with a C string as C strings: 0 when equal, else the sign of
    // the first differing byte (unsigned); 1 without a buffer.
    short StrCmp(char* other);
    // The length byte; the text's length up to 255 when the buffer was left unconverted;
    // 0 without a buffer.
    short StrLen();

private:
    char* mText;
    bool mConverted;
};

// The reverse: holds a length-prefixed buffer (not owned) as a C string for its lifetime.
// With convert = 0 the buffer is left as it is, then and at its end.
class COS_PStrToCStr {
public:
    COS_PStrToCStr(char* text, short convert);
    virtual ~COS_PStrToCStr();
    COS_PStrToCStr(const COS_PStrToCStr&) = delete;
    COS_PStrToCStr& operator=(const COS_PStrToCStr&) = delete;

    // The held text compared with a C string as C strings: 0 when equal, else the sign of
    // the first differing byte (unsigned); 1 without a buffer.
    short StrCmp(char* other);
    // The text's length; 0 without a buffer.
    short StrLen();

private:
    char* mText;
    bool mConverted;
};
