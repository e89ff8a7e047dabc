// IOS_InterApplicationEvent.h — the interface of the inter-application event service
// (object identifier 0): registers a named local message port for its owner and sends
// requests to the named ports of other processes. It has no Release: the endpoint lives as
// long as the process. Core, plug-in and installer include this one header, so the 2 slots
// keep one order. Never reorder.
#pragma once

class COS_Handle;
class COS_InterApplicationEvent;

class IOS_InterApplicationEvent {
public:
    virtual short Initalize(COS_InterApplicationEvent* owner, char* portName) = 0;                   // slot 0
    virtual short SendMessage(char* port, long id, void* data, long length, COS_Handle* reply) = 0;  // slot 1

protected:
    ~IOS_InterApplicationEvent() = default;
};
