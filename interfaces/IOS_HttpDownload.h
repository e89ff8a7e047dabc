// IOS_HttpDownload.h — the interface of the HTTP download service (object identifier 15):
// fetches one URL with a GET and collects the reply body as text, driven by the event loop
// while the caller lets events run. Core, plug-in and installer include this one header, so
// the 6 slots keep one order. Never reorder.
#pragma once

class CString;

class IOS_HttpDownload {
public:
    // DownloadSyncron's default answers 29015: not implemented by this service.
    virtual void Release() = 0;                                          // slot 0
    virtual short Download(char* url) = 0;                               // slot 1
    virtual CString* GetBuffer() = 0;                                    // slot 2
    virtual short GetError() = 0;                                        // slot 3
    virtual short DownloadSyncron(char*) { return 29015; }               // slot 4
    virtual short PostRequest(char* a, char* b, long c, char* d) = 0;    // slot 5

protected:
    ~IOS_HttpDownload() = default;
};
