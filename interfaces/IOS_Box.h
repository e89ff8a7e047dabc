// IOS_Box.h — the frame of one box (object identifier 14). Core and hosts include this one
// header, so the 9 slots keep one order. Never reorder.
#pragma once

class IOS_FixedValue;

class IOS_Box {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short Initalize(long box) = 0;                                        // slot 1
    // Bounds in page coordinates, y growing downwards.
    virtual short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) = 0;  // slot 2
    virtual short SetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) = 0;  // slot 3
    virtual short MoveTo(IOS_FixedValue* top, IOS_FixedValue* left) = 0;          // slot 4
    virtual short DeleteMasterPageLink(long flag) = 0;                            // slot 5
    virtual short ReSizeHeight(long flags, IOS_FixedValue* height) = 0;           // slot 6
    virtual short IsBoxOnMasterPage() = 0;                                        // slot 7
    virtual short MoveToLayer(char* layer) = 0;                                   // slot 8

protected:
    ~IOS_Box() = default;
};
