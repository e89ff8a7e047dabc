// HidTxtModel.h — the hidden-text object: an owned item of its own class anchored on one
// U+FEFF of a story's main text, whose characters live in a thread of their own behind the
// main text, ended by one carriage return. The object is the thread's dictionary; its only
// data of its own is whether the thread is part of the text model (connected).
#pragma once
#include <cstdint>

#include "layouthost/LHTypes.h"

enum : lh::ClassID {
    kHidTxtClass = 0xA7111,          // hidden text
    kHidTxtModelCreateCmdClass = 0xA7113,
    kHidTxtModelModifyTextCmdClass = 0xA7114,
    kHidTxtModelDeleteCmdClass = 0xA7115,
    kHidTxtModelCopyCmdClass = 0xA7116,
    kInVerifyHiddenLinksCmdClass = 0xA7117,
};

enum : uint32_t {
    kHidTxtModelImpl = 0xA711C,  // the connected flag, one 16-bit Boolean
};

class HidTxtModel {
public:
    explicit HidTxtModel(const lh::UIDRef& ref) : mRef(ref) {}

    const lh::UIDRef& GetRef() const { return mRef; }
    // The story that owns the hidden text; the null reference when there is none.
    lh::UIDRef QueryTextModel() const;
    // The anchor character: its index and a length of 1.
    short GetAnchorTextRange(int32_t& start, int32_t& length) const;
    // The hidden text's thread, terminator included; start -1 and length 0 when it has none.
    short GetHiddenTextRange(int32_t& start, int32_t& length) const;
    // Registers the object on the anchor at the index and gives it a thread of one return.
    lh::ErrorCode AttachToTextModel(lh::UID story, const int32_t& index);
    // Takes the thread out and frees the anchor.
    lh::ErrorCode DetachFromTextModel();
    short GetConnectedToTextContent() const;
    void SetConnectedToTextContent(short connected);

private:
    lh::UIDRef mRef;
};
