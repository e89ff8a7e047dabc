// IOS_TextBox.h — the text of one text box (object identifier 6). The core makes no call to
// it; the table is part of the contract with the hosts, so the 18 slots and the destructor
// after them keep one order.
// Never reorder. Slots 15 and 16 have bodies here that a host may keep; slot 17 is reserved.
#pragma once

class IOS_String;

class IOS_TextBox {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short Initalize(long box) = 0;                                        // slot 1
    virtual short LoadText(char* path, long flags) = 0;                           // slot 2
    virtual short LoadTextPart(char* path, long start, long end, long flags) = 0; // slot 3
    virtual short ExportText(IOS_String& text, long flags) = 0;                   // slot 4
    virtual short ExportTextPart(IOS_String& text, long start, long end, long flags) = 0;  // slot 5
    virtual short AdjustText(long mode) = 0;                                      // slot 6
    virtual short ClearText() = 0;                                                // slot 7
    virtual short ThreadToBox(long box, long flags) = 0;                          // slot 8
    virtual long Length() = 0;                                                    // slot 9
    virtual short HasOverflow() = 0;                                              // slot 10
    virtual short GetOverflow(IOS_String* text) = 0;                              // slot 11
    virtual short TranslateTOLV_3_Tags() = 0;                                     // slot 12
    virtual short AdjustAutomaticTextFrame() = 0;                                 // slot 13
    virtual short InsertBoxAnchored(long box, long offset) = 0;                   // slot 14
    // A box that is not threaded is its own chain.
    virtual long GetLastBoxidFromChain(long box) { return box; }                  // slot 15
    virtual long GetFirstBoxidFromChain(long box) { return box; }                 // slot 16
    virtual long Reserved17() { return 0; }                                       // slot 17

protected:
    virtual ~IOS_TextBox() = default;                                                 // slots 18, 19
};
