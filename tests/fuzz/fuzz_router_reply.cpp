// Fuzz target: the database routers' replies, which come from outside applications. The first
// byte chooses: even, the rest is a reply container of the router client, read as an
// execute's answer (rows, columns, names, binary value) and as a list answer with its error;
// odd, the rest is a reply record of the remote router client. Oracle: no read goes beyond
// the reply, a column copy never writes past its buffer's capacity, and the record's text and
// length stay inside its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "database/UZIMdb_RemoteClient.h"
#include "database/UZIMdb_RouterClient.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"

namespace {

class FuzzRouterClient : public CZIMdb_RouterClient {
public:
    FuzzRouterClient() : CZIMdb_RouterClient(0) {}
    void Take(CB_LLArray* reply) { mResult.reset(reply); }
    bool ReadExec()
    {
        short code = 0;
        return ReadExecReply(code);
    }
    void ReadList(CString& list)
    {
        ReadErrors();
        ReadListAnswer(list);
    }
};

std::unique_ptr<CB_LLArray> Container(const uint8_t* data, size_t size)
{
    COS_Handle bytes;
    if (!bytes.SetBytes(const_cast<uint8_t*>(data), static_cast<long>(size), 0))
        return nullptr;
    std::unique_ptr<CB_LLArray> array(bytes.GetBytesAs_CB_LLArray());
    bytes.Free();
    return array;
}

void RouterReply(const uint8_t* data, size_t size)
{
    FuzzRouterClient client;
    client.Take(Container(data, size).release());
    if (client.ReadExec()) {
        // Rows and columns as a caller walks them, bounded whatever count the reply claims.
        for (int row = 0; row < 16 && client.doDBNextRow() == 0; ++row) {
            for (int col = 0; col < 8; ++col) {
                char buffer[6];
                memset(buffer, 'x', sizeof buffer);
                long length = 5;
                client.doDBGetColAsChar(buffer, length);
                if (buffer[5] != 'x' || length > 4)
                    __builtin_trap();
                CString text;
                client.doDBGetColAsString(text);
                long number = 0;
                client.doDBGetColAsLong(number);
            }
        }
        CString name;
        for (short column = 0; column < 4; ++column)
            client.doDBGetColName(column, name);
    }
    CTmpHandle binary;
    client.doDBGetColAsBinary(binary);
    client.Take(Container(data, size).release());
    CString list;
    client.ReadList(list);
}

void RemoteReply(const uint8_t* data, size_t size)
{
    // A copy of exactly the reply's bytes, so that a read beyond them is caught.
    std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
    if (size > 0)
        memcpy(bytes.get(), data, size);
    ZIMdb_RemoteReply reply;
    if (!ZIMdb_ReadRemoteReply(bytes.get(), static_cast<long>(size), reply))
        return;
    if (reply.length < 0 || reply.length > reply.dataBytes || reply.data + reply.dataBytes != bytes.get() + size)
        __builtin_trap();
    CString text;
    ZIMdb_RemoteReplyText(reply, text);
    if (text.Get() != nullptr && static_cast<long>(strlen(text.Get())) > reply.dataBytes)
        __builtin_trap();
    CTmpHandle binary;
    binary.SetBytes(const_cast<char*>(reply.data), reply.length, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    if ((data[0] & 1) == 0)
        RouterReply(data + 1, size - 1);
    else
        RemoteReply(data + 1, size - 1);
    return 0;
}
