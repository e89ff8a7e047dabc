// UB_Stream.cpp — CB_Stream: construction with the one-shot password version, the forwarding
// operations, the content transform, 32-bit numbers, text payloads and the header.
// Fprintf lives in UB_StreamFprintf.cpp.
#include "foundation/UB_Stream.h"

#include <cstring>
#include <new>

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

short gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
short gZIM_LastStreamHeaderNeedPassword = 0;
int32_t gZIM_StreamFlags = 0;

namespace {
constexpr unsigned char kTransformMask = 0xA7;

inline void PutBE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline uint32_t GetBE32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
}  // namespace

CB_Stream::CB_Stream(long flags) : mFlags(static_cast<int32_t>(flags | kZIMStream_Mac))
{
    // The password version is one-shot: it goes to the first stream made after it was asked for.
    if (gZIM_WriteStreamHeaderNeedPasswordVersion != 0) {
        mVersion = kZIMStream_Version | kZIMStream_PasswordMark;
        gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
    }
}

CB_Stream::CB_Stream(CB_Stream& other) : CZIM_Debug(), mVersion(other.mVersion), mFlags(other.mFlags) {}

CB_Stream::~CB_Stream() = default;

short CB_Stream::OpenWrite(char* path)
{
    return doOpenWrite(path);
}

short CB_Stream::StreamClose()
{
    return doClose();
}

short CB_Stream::StreamRead(void* buffer, long count)
{
    short ok = doRead(buffer, count);
    if (ok && (mFlags & kZIMStream_Transformed) != 0)
        Decode(buffer, count);
    return ok;
}

short CB_Stream::StreamWrite(void* buffer, long count)
{
    if ((mFlags & kZIMStream_Transformed) == 0)
        return doWrite(buffer, count);
    Encode(buffer, count);
    short ok = doWrite(buffer, count);
    Decode(buffer, count);  // the caller gets its own bytes back
    return ok;
}

long CB_Stream::EOS()
{
    return doEOS();
}

short CB_Stream::SetPos(long position)
{
    return doSetPos(position);
}

long CB_Stream::GetPos()
{
    return doGetPos();
}

const unsigned char* CB_Stream::UnreadBytes(long& count)
{
    count = 0;
    return nullptr;
}

void CB_Stream::Encode(void* buffer, long count)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    for (long i = 0; i < count; ++i) {
        unsigned char b = p[i];
        p[i] = static_cast<unsigned char>(((b << 3) | (b >> 5)) ^ kTransformMask);
    }
}

void CB_Stream::Decode(void* buffer, long count)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    for (long i = 0; i < count; ++i) {
        unsigned char b = static_cast<unsigned char>(p[i] ^ kTransformMask);
        p[i] = static_cast<unsigned char>((b >> 3) | (b << 5));
    }
}

short CB_Stream::ReadInt32(long& value)
{
    unsigned char bytes[4];
    if (!StreamRead(bytes, 4))
        return 0;
    value = static_cast<long>(static_cast<int32_t>(GetBE32(bytes)));
    return 1;
}

short CB_Stream::WriteInt32(long value)
{
    // Exactly 32 bits on every machine: a wider long is cut to its low 32 bits.
    unsigned char bytes[4];
    PutBE32(bytes, static_cast<uint32_t>(value));
    return StreamWrite(bytes, 4) ? 1 : 0;
}

short CB_Stream::ReadCString(CString& text)
{
    return text.ReadStream(*this);
}

short CB_Stream::WriteCString(CString& text)
{
    return text.WriteStream(*this);
}

short CB_Stream::WriteCString(char* text)
{
    // Through a string of our own: the transform works in place, and the caller's text may
    // be a constant.
    CString copy(text != nullptr ? text : ZIM_Lit(""));
    if (copy.IsConstructFailed())
        return 0;
    return copy.WriteStream(*this);
}

short CB_Stream::WriteHeader()
{
    const int32_t recorded = mFlags;
    // The header is never transformed; after it the stream carries the Mac bit and no
    // Windows bit, while the header records the flags as they were.
    mFlags = (recorded & ~(kZIMStream_Mac | kZIMStream_Windows | kZIMStream_Transformed)) | kZIMStream_Mac;
    short ok = WriteInt32(mVersion) && WriteInt32(recorded) ? 1 : 0;
    if ((recorded & kZIMStream_Transformed) != 0)
        mFlags |= kZIMStream_Transformed;
    return ok;
}

short CB_Stream::ReadHeader()
{
    // The header is read plain, as it was written, whatever transform the stream was made with.
    // A refused header is recorded (kZIMErr_BadStream) and answered with 0, but the reading
    // goes on behind the bytes it took: the opening media succeed after it. Only a header
    // cut short (mHeaderCut) makes them refuse to open.
    const int32_t before = mFlags;
    mFlags &= ~kZIMStream_Transformed;
    mHeaderCut = 0;

    long version = 0;
    if (!ReadInt32(version)) {
        mFlags = before;
        mHeaderCut = 1;
        return 0;
    }
    gZIM_LastStreamHeaderNeedPassword = 0;
    if ((version & kZIMStream_PasswordMark) != 0) {
        version &= ~static_cast<long>(kZIMStream_PasswordMark);
        gZIM_LastStreamHeaderNeedPassword = 1;
    }
    if (version != kZIMStream_Version) {
        // The flags are not read: the stream keeps those it was made with.
        mFlags = before;
        ZIM_SetError(kZIMErr_BadStream);
        return 0;
    }
    long flags = 0;
    if (!ReadInt32(flags)) {
        mFlags = before;
        mHeaderCut = 1;
        return 0;
    }
    // The flags read become the stream's flags, also when they are refused below: they
    // decide the text table and the transform of everything read after the header.
    mFlags = static_cast<int32_t>(flags);
    const long both = kZIMStream_Mac | kZIMStream_Windows;
    if ((flags & both) == both || flags < 0 || flags > 7) {
        ZIM_SetError(kZIMErr_BadStream);
        return 0;
    }
    if ((gZIM_StreamFlags & kZIMStream_Mac) != 0) {
        mFlags = (mFlags & ~both) | kZIMStream_Mac;
        gZIM_StreamFlags = 0;
    }
    return 1;
}

short CB_Stream::BeginArrayRead()
{
    // The top-level list is depth 1; each nested array adds one.
    if (mReadDepth > kZIMStream_MaxNesting) {
        ZIM_SetError(kZIMErr_BadStream);
        return 0;
    }
    ++mReadDepth;
    return 1;
}

void CB_Stream::EndArrayRead()
{
    if (mReadDepth > 0)
        --mReadDepth;
}
