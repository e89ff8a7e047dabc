// IMAC_HttpDownload.h — the HTTP download service (object identifier 15): one GET through the
// platform's HTTP read stream on the current run loop, the body collected as text in blocks,
// and an idle time-out that ends a transfer after 30 seconds without any stream event.
#pragma once
#include <CoreFoundation/CFRunLoop.h>
#include <CoreFoundation/CFStream.h>

#include "IOS_HttpDownload.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class IMAC_HttpDownload : public IOS_HttpDownload, public virtual CZIM_Debug {
public:
    // Seconds without a stream event after which a running transfer fails.
    static constexpr double kIdleTimeoutSeconds = 30.0;
    // Bytes read from the stream at a time.
    static constexpr long kBlockBytes = 8192;
    // The largest reply kept (1 MiB of text): a transfer whose body would grow beyond it
    // fails (29034), the reply holding what came before.
    static constexpr long kMaxReplyBytes = 1024L * 1024;

    IMAC_HttpDownload();
    // Ends a running transfer first, so no stream event or timer reaches the deleted object.
    ~IMAC_HttpDownload() override;

    IMAC_HttpDownload(const IMAC_HttpDownload&) = delete;
    IMAC_HttpDownload& operator=(const IMAC_HttpDownload&) = delete;

    void Release() override;  // deletes the object
    // Starts a GET of url ("http://" put in front when the text holds no "http" in any letter
    // case): 0 while it runs (state 29036), 29034 when it could not start. A transfer still
    // running is ended first; the reply is not emptied, so a new body follows the old one.
    short Download(char* url) override;
    // The reply received so far (owned by the object): every block up to its first zero byte.
    CString* GetBuffer() override;
    // Lets pending events run, then answers the state: 29035 nothing started, 29036 running,
    // 0 done (whatever the server's status: an error page is a reply too), 29034 failed.
    short GetError() override;
    // Download, then lets events run until the state is 0 or 29034, which it answers.
    short DownloadSyncron(char* url) override;
    short PostRequest(char* a, char* b, long c, char* d) override;  // trace lines only; 0

    // Appends a received block to reply as text: the bytes up to its first zero byte. 0, or
    // 29034 (reply unchanged) when the reply would grow beyond kMaxReplyBytes or cannot grow.
    static short AppendBlock(CString& reply, const unsigned char* block, long length);

    // The run-loop callbacks.
    static void ReadStreamClientCallBack(CFReadStreamRef stream, CFStreamEventType type, void* info);
    static void NetworkTimeoutTimerProc(CFRunLoopTimerRef timer, void* info);

protected:
    // Ends the transfer: the timer stopped and removed, the stream detached and released;
    // then state := result. The reply keeps what arrived.
    void TerminateDownload(short result);
    void RearmTimer();
    void ReadBlock();

    CString mReply;
    CFReadStreamRef mStream = nullptr;
    CFRunLoopTimerRef mTimer = nullptr;
    short mState = 29035;
};
