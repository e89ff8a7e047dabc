// IOS_PushTxtSelection.h — keeps and restores the host's text selection (object identifier
// 22). The core makes no call to it; the 2 slots keep one order. Never reorder.
#pragma once

class IOS_PushTxtSelection {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short Initalize(long flags) = 0;                                      // slot 1

protected:
    ~IOS_PushTxtSelection() = default;
};
