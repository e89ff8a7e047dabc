// MacTypes.h — the platform's basic scalar and record types, as the system's code names them.
// Sizes follow the original where a value is stored or exchanged (OSType is 32 bits,
// Rect holds four 16-bit edges); a Handle is a pointer to a master pointer.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef unsigned char Boolean;
typedef char* Ptr;
typedef char** Handle;
typedef long Size;
typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef int32_t Fixed;
typedef unsigned short UniChar;
typedef unsigned long ByteCount;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;
typedef int16_t ResID;
typedef int16_t ResAttributes;

struct Point {
    short v;
    short h;
};
struct Rect {
    short top;
    short left;
    short bottom;
    short right;
};

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    memLockedErr = -117,
};

#ifndef NULL
#define NULL nullptr
#endif
