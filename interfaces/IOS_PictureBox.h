// IOS_PictureBox.h — the picture of one picture box (object identifier 5): its state, its
// file path and the loading of a new file. Core and hosts include this one header, so the 14
// operations and the destructor after them keep one order. Never reorder.
#pragma once

class IOS_FixedValue;
class IOS_Handle;
class IOS_String;
class IOS_WString;

// Picture states answered by GetPictureState.
enum : long {
    kPictureStatePresent = 0,   // linked, the file is there
    kPictureStateMissing = 1,   // linked, the file is missing
    kPictureStateNone = 2,      // the box holds no picture
    kPictureStateEmbedded = 3,  // stored inside the document
};

// Flag bits of LoadPicture and LoadPictureW.
enum : long {
    kLoadPictureEmbed = 1,          // embed the placed file
    kLoadPictureEmbedIfEmbedded = 4,  // embed when the old picture was embedded (never set by the core)
    kLoadPictureMasterPage = 16,    // the box lies on a master page
};

// The buffer size the core passes to GetPicturePath.
enum : long { kPicturePathBufferSize = 2048 };

class IOS_PictureBox {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short Initalize(long box) = 0;                                        // slot 1
    virtual long GetPictureState() = 0;                                           // slot 2
    virtual short GetPicturePath(char* buffer, long size) = 0;                    // slot 3
    virtual short GetPicturePathW(IOS_WString* path) = 0;                         // slot 4
    // slot 5: places the file into the box, replacing its picture, with the flags above; 0,
    // or -1 on any failure (a file that is not there among them; nothing then changes).
    virtual short LoadPicture(char* path, long flags) = 0;
    virtual short LoadPictureW(IOS_WString* path, long flags) = 0;                // slot 6: the same, wide path
    virtual short AdjustPicture(long mode) = 0;                                   // slot 7
    virtual short ClearPicture() = 0;                                             // slot 8
    virtual short GetPicturePlacement(IOS_FixedValue* a, IOS_FixedValue* b, IOS_FixedValue* c) = 0;  // slot 9
    virtual short SetPicturePlacement(IOS_FixedValue* a, IOS_FixedValue* b, IOS_FixedValue* c) = 0;  // slot 10
    virtual short GetPictureSize(IOS_FixedValue* width, IOS_FixedValue* height) = 0;  // slot 11
    virtual short ExtractPreview(IOS_Handle* preview, long& length) = 0;          // slot 12
    virtual short GetPictureInfo(long what, long* value, IOS_FixedValue* measure, IOS_String* text) = 0;  // slot 13

protected:
    virtual ~IOS_PictureBox() = default;                                              // slots 14, 15
};
