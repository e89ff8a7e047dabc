// IOS_Slug.h — a block of bytes the host stores with a page item, a page or the document under
// a four-character tag (object identifier 3). Core and hosts include this one header, so the
// 7 operations and the destructor after them keep one order. Never reorder.
#pragma once

class IOS_Slug {
public:
    virtual void Release() = 0;                                                   // slot 0
    // kind: 0 a box id, 2 a page number, 4 and 6 the document, 7 its table store.
    virtual short Initalize(long ref, short kind, unsigned long tag, short flag) = 0;  // slot 1
    virtual short Exist() = 0;                                                    // slot 2
    virtual short SetBytes(void* data, unsigned long length) = 0;                 // slot 3
    virtual short GetBytes(void* buffer, unsigned long length) = 0;               // slot 4
    virtual unsigned long GetLength() = 0;                                        // slot 5
    virtual short Dispose() = 0;                                                  // slot 6

protected:
    virtual ~IOS_Slug() = default;                                                    // slots 7, 8
};
