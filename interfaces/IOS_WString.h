// IOS_WString.h — the interface form of the framework's UTF-16 string (object identifier 43).
// Core, plug-in and installer include this one header, so the 53 slots below keep one order:
// it is a contract with every module that receives a wide string by interface. Never reorder.
//
// Wide text is UTF-16 in host byte order in unsigned short units, 0-terminated, without a
// byte-order mark; lengths and offsets count 16-bit units. "ASCII" means Mac Roman.
#pragma once
#include <cstdint>

// A pure interface with Release in slot 0: no base class and no virtual destructor ahead of
// it. The object ends itself in Release; it is never deleted through this type.
class IOS_WString {
public:
    virtual void Release() = 0;                                                  // slot 0
    virtual unsigned short GetChar(long offset) = 0;                             // slot 1
    virtual void SetChar(long offset, unsigned short unit) = 0;                  // slot 2
    virtual unsigned short LastChar() = 0;                                       // slot 3
    virtual long TrimChars(unsigned short* set) = 0;                             // slot 4
    virtual long LeftTrimChars(unsigned short* set) = 0;                         // slot 5
    virtual long RightTrimChars(unsigned short* set) = 0;                        // slot 6
    virtual void ReplaceArray(unsigned short* from, unsigned short* to) = 0;     // slot 7
    virtual long Len() = 0;                                                      // slot 8
    virtual long LastCharOffset() = 0;                                           // slot 9
    virtual short IsNil() = 0;                                                   // slot 10
    virtual short IsDigit() = 0;                                                 // slot 11
    virtual short IsAlpha() = 0;                                                 // slot 12
    virtual short IsAlphaNum() = 0;                                              // slot 13
    virtual short IsLower() = 0;                                                 // slot 14
    virtual short IsUpper() = 0;                                                 // slot 15
    virtual short IsPrint() = 0;                                                 // slot 16
    virtual unsigned short* Get() = 0;                                           // slot 17
    // The four conversions answer a pointer that stays valid until the next conversion or
    // table operation on the same string, or its end.
    virtual char* GetASCII() = 0;                                                // slot 18
    virtual char* GetUTF8() = 0;                                                 // slot 19
    virtual uint32_t* GetUTF32() = 0;                                            // slot 20
    virtual char* GetAsPascal() = 0;                                             // slot 21
    virtual void SetNil() = 0;                                                   // slot 22
    virtual short Set(unsigned short* text, long n) = 0;                         // slot 23
    virtual short SetASCII(char* text, long n) = 0;                              // slot 24
    virtual short SetUTF8(char* text) = 0;                                       // slot 25
    virtual short SetValue(long value) = 0;                                      // slot 26
    virtual void Del(long offset, long count) = 0;                               // slot 27
    virtual long AddASCII(char* text) = 0;                                       // slot 28
    virtual long Add(unsigned short* text, long offset) = 0;                     // slot 29
    virtual long AddResTxt(long list, long index) = 0;                           // slot 30
    virtual long AddInt32(long value) = 0;                                       // slot 31
    virtual void Insert(long offset, unsigned short* text) = 0;                  // slot 32
    virtual short StrCmp(unsigned short* other) = 0;                             // slot 33
    virtual long Find(long start, unsigned short* what, long n, short ignoreCase) = 0;  // slot 34
    virtual long FindWild(long& pos, unsigned short* pattern) = 0;               // slot 35
    virtual long FindWild(long& pos, unsigned short* pattern, IOS_WString* matched) = 0;  // slot 36
    virtual long ReplaceWild(long start, unsigned short* pattern, unsigned short* with, long withLen,
                             IOS_WString* matched) = 0;                          // slot 37
    virtual long ReplaceWildAll(long start, unsigned short* pattern, unsigned short* with,
                                long withLen) = 0;                               // slot 38
    virtual long FindBackward(long start, unsigned short* what, long n, short ignoreCase) = 0;  // slot 39
    virtual long Replace(long start, unsigned short* what, unsigned short* with, short ignoreCase) = 0;  // slot 40
    virtual long ReplaceAll(long start, unsigned short* what, unsigned short* with, short ignoreCase) = 0;  // slot 41
    virtual void ShiftLeft(long n) = 0;                                          // slot 42
    virtual double ToDouble() = 0;                                               // slot 43
    virtual long ToLong() = 0;                                                   // slot 44
    virtual void ToLower() = 0;                                                  // slot 45
    virtual void ToUpper() = 0;                                                  // slot 46
    virtual short SetSize(long n) = 0;                                           // slot 47
    virtual long GetSize() = 0;                                                  // slot 48
    virtual long FindCharsNotEqu(unsigned short* set) = 0;                       // slot 49
    virtual long FindCharsNotEquBackward(unsigned short* set) = 0;               // slot 50
    virtual short Extract(IOS_WString* target, long start, long end) = 0;        // slot 51
    virtual short ExtractFrom(IOS_WString* target, long start, long count) = 0;  // slot 52

protected:
    ~IOS_WString() = default;
};
