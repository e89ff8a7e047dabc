// UZIMdb_RouterClientExchange.cpp — the router client's two transports: one framed container
// each way over the TCP link, or the command file written and the result file awaited on the
// transit volume; and the error that a reply carries.
#include "database/UZIMdb_RouterClient.h"

#include <new>

#include "foundation/OS_ColonPaths.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UB_Stream.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_TCP_Socket.h"

namespace {

constexpr char kNotConnected[] = "TCP/IP socket or pipe is not connected!";

}  // namespace

short CZIMdb_RouterClient::ExecCmdAndReadResult()
{
    short code = mSocket != nullptr ? ExchangeOverSocket() : ExchangeThroughFiles();
    if (code != 0) {
        CString text(const_cast<char*>(kNotConnected));
        doErrorMsg(code, text);
    }
    return code;
}

short CZIMdb_RouterClient::ExchangeOverSocket()
{
    // Whatever the router wrote in the header's byte-order and character-set bits, its
    // streams are read as Mac streams.
    gZIM_StreamFlags = kZIMStream_Mac;
    short code = mCmd != nullptr ? mSocket->SendCB_LLArray(*mCmd) : static_cast<short>(kZIMErr_Missing);
    if (code != 0) {
        gZIM_StreamFlags = 0;  // one-shot: never left for a stream read elsewhere
        return ZIM_Fail(code);
    }
    mCmd.reset();
    mResult.reset();
    gZIM_StreamFlags = kZIMStream_Mac;
    mResult.reset(mSocket->ReceiveCB_LLArray());
    gZIM_StreamFlags = 0;
    if (mResult != nullptr)
        return 0;
    code = mSocket->GetLastSocketError();
    return code != 0 ? code : static_cast<short>(kZIMErr_Missing);
}

short CZIMdb_RouterClient::ExchangeThroughFiles()
{
    short code = WriteCmdFile();
    if (code == 0)
        code = ReadResultFile();
    return ZIM_Fail(code);
}

short CZIMdb_RouterClient::WriteCmdFile()
{
    if (mCmd == nullptr)
        return kZIMErr_Missing;
    DeleteResultFile();  // a reply left from before is not this command's
    CString partName(mCmdFileName);
    partName.Add(const_cast<char*>("__"));
    short code = mCmd->WriteToFile(partName.Get(), 1);
    // Written under a passing name first, so the router never reads a half-written command.
    CString plainName;
    if (code == 0 && OS_LastPathElement(mCmdFileName.Get(), plainName))
        ZIM_FileRename(plainName.Get(), partName.Get());
    mCmd.reset();
    return code;
}

short CZIMdb_RouterClient::ReadResultFile()
{
    const unsigned long start = OS_TickCount();
    mResult.reset();
    for (;;) {
        // A file the router is still writing may open but not read whole: it is tried again
        // until it reads or the time is up.
        if (ZIM_FileCouldBeOpened(mResultFileName.Get(), 0)) {
            std::unique_ptr<CB_LLArray> reply(new (std::nothrow) CB_LLArray());
            if (reply == nullptr)
                return kZIMErr_Missing;
            if (reply->ReadFromFile(mResultFileName.Get()) == 0) {
                mResult = std::move(reply);
                break;
            }
        }
        if (OS_TickCount() - start > static_cast<unsigned long>(mReplyTimeOut)) {
            ZIM_FileDelete(mCmdFileName.Get());
            return kZIMErr_RouterNoResult;
        }
    }
    DeleteResultFile();
    ReadErrors();
    return 0;
}

short CZIMdb_RouterClient::DeleteResultFile()
{
    return ZIM_FileDelete(mResultFileName.Get());
}

void CZIMdb_RouterClient::ReadErrors()
{
    mLastError = 0;
    if (mResult == nullptr)
        return;
    mLastError = static_cast<short>(mResult->GetValue<long>(kRouterItem_Error, 0L));
    ReportReplyError();
}

void CZIMdb_RouterClient::ReportReplyError()
{
    if (mLastError == 0 || mResult == nullptr)
        return;
    CString text;
    mResult->GetAsCString(kRouterItem_ErrorText, text);
    text.SetEncoding(kZIMEncoding_UTF8);
    text.EncodeUTF(kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman);
    doErrorMsg(mLastError, text);
}
