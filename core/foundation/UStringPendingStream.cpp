// UStringPendingStream.cpp — temporary definitions of CString operations that answer "not done"
// until their real definitions land; delete each one as its real one arrives.
#include "UString.h"
#include "ZIM_ErrorCodes.h"

// Replaced when the container stream (CB_Stream) lands: it writes PayloadSize() bytes made by
// WritePayload, and reads through ReadPayloadCount and SetPayloadText.
short CString::WriteStream(CB_Stream&)
{
    return 0;
}

// Replaced when the container stream (CB_Stream) lands.
short CString::ReadStream(CB_Stream&)
{
    return 0;
}
