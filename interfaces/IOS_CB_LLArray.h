// IOS_CB_LLArray.h — the interface form of the framework's typed container (object identifier
// 44): code on the other side of the core's boundary reads and writes a CB_LLArray through
// these 21 slots. Shared by core, plug-in and installer: never reorder.
#pragma once

class IOS_Handle;
class IOS_String;
class IOS_WString;

// Every slot after Release takes the container to work on as its first argument (a
// CB_LLArray*, untyped across the boundary); null means the object's own container.
// Containers handed back are CB_LLArray* as well and belong to the container they live in.
class IOS_CB_LLArray {
public:
    virtual void Release() = 0;                                                    // slot 0
    virtual void* InsArray(void* array, long id) = 0;                              // slot 1
    virtual void* GetAsArray(void* array, long id) = 0;                            // slot 2
    virtual void* GetArray(void* array, long id) = 0;                              // slot 3
    virtual long GetValueInt32(void* array, long id, long defaultValue) = 0;       // slot 4
    virtual short SetValueInt32(void* array, long id, long value) = 0;             // slot 5
    virtual short SetWithCWString(void* array, long id, unsigned short* text) = 0; // slot 6
    virtual short GetAsCWString(void* array, long id, IOS_WString* out) = 0;       // slot 7
    virtual short GetAsCString(void* array, long id, IOS_String* out) = 0;         // slot 8
    virtual short SetIOS_Handle(void* array, long id, IOS_Handle* data) = 0;       // slot 9
    virtual short GetAsIOS_Handle(void* array, long id, IOS_Handle* out) = 0;      // slot 10
    virtual void SetupNextItem(void* array) = 0;                                   // slot 11
    virtual void* NextCB_LLArray(void* array, long id, long* foundId) = 0;         // slot 12
    virtual short Exist(void* array, long id) = 0;                                 // slot 13
    virtual short DumpToFile(void* array, char* path) = 0;                         // slot 14
    virtual short DeleteItem(void* array, long id) = 0;                            // slot 15
    virtual short DeleteAllItems(void* array, long id) = 0;                        // slot 16
    virtual short ImportXml(void* array, IOS_String* xml) = 0;                     // slot 17
    virtual short ExportXml(void* array, IOS_String* out) = 0;                     // slot 18
    virtual short ImportHandle(void* array, IOS_Handle* data) = 0;                 // slot 19
    virtual short ExportHandle(void* array, IOS_Handle* out) = 0;                  // slot 20

protected:
    ~IOS_CB_LLArray() = default;
};
