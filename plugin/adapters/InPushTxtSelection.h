// InPushTxtSelection.h — CInPushTxtSelection (object identifier 22): the save of the text
// selection, which this host does not need; every call succeeds and does nothing.
#pragma once
#include "IOS_PushTxtSelection.h"

class CInPushTxtSelection final : public IOS_PushTxtSelection {
public:
    void Release() override { delete this; }
    short Initalize(long) override { return 0; }
};
