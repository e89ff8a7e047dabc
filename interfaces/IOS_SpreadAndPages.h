// IOS_SpreadAndPages.h — the pages of one document (object identifier 13). Core and hosts
// include this one header, so the 14 slots keep one order. Never reorder.
#pragma once

class IOS_FixedValue;
class IOS_String;

class IOS_SpreadAndPages {
public:
    virtual void Release() = 0;                                                   // slot 0
    // doc -1: the current document. 0, or -1 when there is none.
    virtual short Initalize(long doc) = 0;                                        // slot 1
    virtual short GotToPage(long page) = 0;                                       // slot 2
    virtual long GetPageCount() = 0;                                              // slot 3
    virtual long GetCurrentPageNum() = 0;                                         // slot 4
    // 0 for a left-hand page, another value when it is not, -1 on failure.
    virtual long GetPageLocation(long page) = 0;                                  // slot 5
    virtual short GetPageSize(long page, IOS_FixedValue* width, IOS_FixedValue* height) = 0;  // slot 6
    virtual short SetPageSize(IOS_FixedValue* width, IOS_FixedValue* height) = 0; // slot 7
    virtual short GetAllMasterPageNames(IOS_String* names) = 0;                   // slot 8
    virtual short AddNewPageWithMasterPage(char* master, short flags) = 0;        // slot 9
    virtual short MovePages(long first, long last, long to, long flags) = 0;      // slot 10
    virtual short DeletePages(long first, long last) = 0;                         // slot 11
    virtual short MakePreview(IOS_String* path, long page, long flags, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) = 0;  // slot 12
    virtual short GetBaselineInfo(IOS_FixedValue* start, IOS_FixedValue* step) = 0;  // slot 13

protected:
    ~IOS_SpreadAndPages() = default;
};
