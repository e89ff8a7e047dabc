// UQuillmoorDlog.h — CQuillmoorDlog, the product's main window (dialog 20002): its item
// numbers and pictures, and the state its mode controller (CDlogControl) reads and writes:
// the tick timer, the abort flag and the stop state. The window owns its controller, made
// in the constructor (which prepares the HTML folder) and deleted in the destructor.
#pragma once
#include <memory>

#include "dialog/UOS_Dlog.h"

class CDlogControl;

// Items of dialog 20002.
enum : long {
    kMainItemProgressText = 2,
    kMainItemProgressBar = 3,
    kMainItemAsk = 4,
    kMainItemYes = 5,
    kMainItemNo = 6,
    kMainItemReassign = 8,
    kMainItemBusy = 9,
    kMainItemTreeList = 10,
    kMainItemInfoBrowser = 11,
    kMainItemSearch = 12,
    kMainItemPreview = 15,
    kMainItemSetPopup = 16,
    kMainItemCfgBrowser = 17,
    kMainItemEditSet = 18,
    kMainItemDeleteSet = 19,
    kMainItemNewSet = 23,
    kMainItemCopySet = 24,
    kMainItemFilesFound = 25,
    kMainItemProgressGroup = 28,
};

// Pictures of the window.
enum : short {
    kMainPictSearch = 20025,
    kMainPictStop = 20027,
    kMainPictNoPreview = 20032,
};

class CQuillmoorDlog : public COS_Dlog {
public:
    CQuillmoorDlog(long flags, CB_Array<long>* params, COS_Dlog* parent);
    ~CQuillmoorDlog() override;

    CDlogControl* GetDlogControl() { return mDlogControl.get(); }

    __EventLoopTimer* mTimer = nullptr;  // the tick timer; null while it is not running
    short mAbort = 0;                    // the user stopped the running activity
    short mStopState = 0;                // the search button shows its stop picture

protected:
    std::unique_ptr<CDlogControl> mDlogControl;
};
