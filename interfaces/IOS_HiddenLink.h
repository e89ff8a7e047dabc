// IOS_HiddenLink.h — hidden links inside the text of a story (object identifier 8). The core
// makes no call to it; the table is part of the contract with the hosts, so the 16 slots keep
// one order. Never reorder. Slot 15 is reserved.
#pragma once

class IOS_HiddenLink {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short Initalize(long a, long b, long c, long d, long e) = 0;          // slot 1
    virtual short SetupNextHiddenLink() = 0;                                      // slot 2
    virtual short NextHiddenLink() = 0;                                           // slot 3
    virtual long GetOpenParenOffset() = 0;                                        // slot 4
    virtual long GetCloseParenOffset() = 0;                                       // slot 5
    virtual short IsOffsetBetweenParen(long offset) = 0;                          // slot 6
    virtual short SelectHiddenLinkFromOffset(long offset) = 0;                    // slot 7
    virtual short SetHiddenLink(char* link) = 0;                                  // slot 8
    virtual short GetHiddenLink(char* buffer, long size) = 0;                     // slot 9
    virtual short SetVisibleText(char* text, long length) = 0;                    // slot 10
    virtual short GetVisibleText(char* buffer, long size, long flags) = 0;        // slot 11
    virtual long GetVisibleTextLength() = 0;                                      // slot 12
    virtual short CreateHiddenLink(char* link, long start, long end) = 0;         // slot 13
    virtual short DeleteHiddenLink() = 0;                                         // slot 14
    virtual long Reserved15() { return 0; }                                       // slot 15

protected:
    ~IOS_HiddenLink() = default;
};
