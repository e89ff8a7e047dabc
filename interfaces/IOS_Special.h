// IOS_Special.h — the host's box iterator (object identifier 2): walks the boxes of a range of
// pages of the current document that pass a filter. Core and hosts include this one header,
// so the 4 operations and the destructor after them keep one order. Never reorder.
#pragma once

// Filter bits of Initalize: picture boxes, and the bit the core adds for normal pages.
enum : long {
    kSpecialFilterPictureBoxes = 2,
    kSpecialFilterNormalPages = 0x400,
};

class IOS_Special {
public:
    virtual void Release() = 0;                                                   // slot 0
    // Pages are 1-based and inclusive; in master-page mode they count the master pages.
    virtual short Initalize(long firstPage, long lastPage, short kind, long flags) = 0;  // slot 1
    virtual short Nextbox() = 0;                                                  // slot 2
    virtual long GetCurBox() = 0;                                                 // slot 3

protected:
    virtual ~IOS_Special() = default;                                                 // slots 4, 5
};
