// IOS_Styles.h — the paragraph and character styles of the host's documents (object
// identifier 30). The core makes no call to it; the 9 operations and the destructor after
// them keep one order. Never reorder.
#pragma once

class IOS_String;
class IOS_WString;

class IOS_Styles {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short GetAllParaStyleNames(IOS_String* names) = 0;                    // slot 1
    virtual short GetAllCharStyleNames(IOS_String* names) = 0;                    // slot 2
    virtual short DeleteParaStyleName(IOS_String* name) = 0;                      // slot 3
    virtual short DeleteCharStyleName(IOS_String* name) = 0;                      // slot 4
    virtual short InterDocCopyParaStyleName(long fromDoc, long toDoc, IOS_String* name) = 0;  // slot 5
    virtual short InterDocCopyCharStyleName(long fromDoc, long toDoc, IOS_String* name) = 0;  // slot 6
    virtual short SetupNextParaStyleInBox(long box) = 0;                          // slot 7
    virtual short NextParaStyleInBox(long& start, long& end, IOS_WString* name) = 0;  // slot 8

protected:
    virtual ~IOS_Styles() = default;                                                  // slots 9, 10
};
