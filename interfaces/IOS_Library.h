// IOS_Library.h — the host's object libraries (object identifier 12). Core and hosts include
// this one header, so the 12 slots keep one order. Never reorder.
#pragma once

class IOS_FixedValue;
class IOS_IntArray;
class IOS_String;

class IOS_Library {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short GetAllItemNames(IOS_String* names) = 0;                         // slot 1
    virtual short CopyItem(char* name, long page, IOS_FixedValue* top, IOS_FixedValue* left) = 0;  // slot 2
    virtual short SetupNextCopyBox() = 0;                                         // slot 3
    virtual long NextCopyBox() = 0;                                               // slot 4
    virtual short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) = 0;  // slot 5
    virtual short AddItem(char* name) = 0;                                        // slot 6
    virtual short AddItemFromPage(char* name, long page) = 0;                     // slot 7
    virtual short ReplaceItem(char* name) = 0;                                    // slot 8
    virtual short ExistItem(char* name) = 0;                                      // slot 9
    virtual short DeleteItem(char* name) = 0;                                     // slot 10
    virtual short CopyPageContentFromDocument(char* path, long first, long last, IOS_FixedValue* top, IOS_FixedValue* left, IOS_IntArray* boxes) = 0;  // slot 11

protected:
    ~IOS_Library() = default;
};
