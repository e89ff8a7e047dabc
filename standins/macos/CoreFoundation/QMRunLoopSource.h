// QMRunLoopSource.h — inside the stand-in: the shape of a run-loop source, which the
// platform's source makers (message ports, HTTP streams) fill in. A source names the
// descriptors it waits for in each pass and does its work after the loop has polled them.
#pragma once
#include <poll.h>

#include <vector>

#include "CoreFoundation/CFRunLoop.h"

struct QMRunLoopSource : QMCFObject {
    QMRunLoopSource() : QMCFObject(kQMCFTypeRunLoopSource) {}

    // Appends the descriptors to poll in this pass (events set, revents 0); a source that
    // works on every pass appends none.
    virtual void Watch(std::vector<pollfd>& fds) { (void)fds; }
    // The longest wait in milliseconds the source allows before it works again; -1: no limit.
    virtual int WaitLimitMs() { return -1; }
    // Does the source's work after the poll, with its own descriptors' results (the entries
    // it appended, in order). True when it handled anything.
    virtual bool Perform(const pollfd* fds, size_t count) = 0;
    // Called once when the source is invalidated, before the loop lets it go.
    virtual void Cancel() {}

    bool mValid = true;
    bool mBusy = false;          // inside its own Perform: nested runs leave it alone
    QMRunLoop* mLoop = nullptr;  // the loop it was added to, or null
};
