// IOS_Color.h — the colours of the current document (object identifier 33). The core makes
// no call to it; the 2 slots keep one order. Never reorder.
#pragma once

class IOS_String;

class IOS_Color {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short GetAllColorNames(IOS_String* names) = 0;                        // slot 1

protected:
    ~IOS_Color() = default;
};
