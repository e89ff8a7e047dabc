// IOS_PictureFit.h — the picture-fit service (object identifier 26): works out where a picture
// goes inside its frame for a content fit or an alignment. No part of the product makes it; a
// registered host or a framework plug-in module may answer the identifier. Every measure is an
// IOS_FixedValue of the asking host, read with GetAsDouble and written with SetWithDouble.
// The 8 slots keep one order: never reorder.
#pragma once

class IOS_FixedValue;

class IOS_PictureFit {
public:
    virtual void Release() = 0;  // slot 0
    // A content fit described by three parameters, for a picture of width x height in the
    // frame's rectangle; the last measure holds 0.
    virtual short PrepareFit(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right,
                             IOS_FixedValue* width, IOS_FixedValue* height, long first, long second, long third,
                             IOS_FixedValue* zero) = 0;  // slot 1
    // A content fit chosen by mode.
    virtual short PrepareFitByMode(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                   IOS_FixedValue* right, IOS_FixedValue* width, IOS_FixedValue* height, long mode,
                                   IOS_FixedValue* zero) = 0;  // slot 2
    virtual short Reserved3() = 0;  // slot 3
    // The rectangle the last fit measured from: top, left, bottom, right.
    virtual short GetReferenceRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                   IOS_FixedValue* right) = 0;  // slot 4
    // Where the picture goes: top, left, bottom, right.
    virtual short GetTargetRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                IOS_FixedValue* right) = 0;  // slot 5
    virtual short Reserved6() = 0;  // slot 6
    // An alignment of the picture's rectangle inside the frame's by two codes (3 keeps that
    // direction); 0 when it can be done.
    virtual short PrepareAlignment(IOS_FixedValue* frameTop, IOS_FixedValue* frameLeft, IOS_FixedValue* frameBottom,
                                   IOS_FixedValue* frameRight, IOS_FixedValue* pictureTop,
                                   IOS_FixedValue* pictureLeft, IOS_FixedValue* pictureBottom,
                                   IOS_FixedValue* pictureRight, long first, long second) = 0;  // slot 7

protected:
    ~IOS_PictureFit() = default;
};
