// IUNI_CB_LLArray.h — IUNI_CB_LLArray, the container service object (object identifier 44): a
// typed container behind the IOS_CB_LLArray interface, either its own or one it borrows.
#pragma once
#include "IOS_CB_LLArray.h"

class CB_LLArray;

class IUNI_CB_LLArray : public IOS_CB_LLArray {
public:
    // Starts with an empty container of its own. When that cannot be made the object has
    // none: every slot on the own container then answers its neutral result.
    IUNI_CB_LLArray();
    virtual ~IUNI_CB_LLArray();  // deletes the container when it owns it

    IUNI_CB_LLArray(const IUNI_CB_LLArray&) = delete;
    IUNI_CB_LLArray& operator=(const IUNI_CB_LLArray&) = delete;

    void Release() override;  // deletes the object (and its container when owned)
    void* InsArray(void* array, long id) override;
    void* GetAsArray(void* array, long id) override;
    void* GetArray(void* array, long id) override;
    long GetValueInt32(void* array, long id, long defaultValue) override;
    short SetValueInt32(void* array, long id, long value) override;
    short SetWithCWString(void* array, long id, unsigned short* text) override;
    short GetAsCWString(void* array, long id, IOS_WString* out) override;
    short GetAsCString(void* array, long id, IOS_String* out) override;
    short SetIOS_Handle(void* array, long id, IOS_Handle* data) override;
    short GetAsIOS_Handle(void* array, long id, IOS_Handle* out) override;
    void SetupNextItem(void* array) override;
    void* NextCB_LLArray(void* array, long id, long* foundId) override;
    short Exist(void* array, long id) override;
    short DumpToFile(void* array, char* path) override;
    short DeleteItem(void* array, long id) override;
    short DeleteAllItems(void* array, long id) override;
    short ImportXml(void* array, IOS_String* xml) override;
    short ExportXml(void* array, IOS_String* out) override;
    // The own container is replaced by the one the bytes hold (now owned). Bytes that are no
    // container stream leave an empty container of its own and answer kZIMErr_BadStream; a null data 29002.
    short ImportHandle(void* array, IOS_Handle* data) override;
    // out := the container's stream form. 0; kZIMErr_Missing for a null out; kZIMErr_OutOfMemory when the stream form
    // cannot be made or given to out.
    short ExportHandle(void* array, IOS_Handle* out) override;

    // Deletes an owned container and works on array from now on, without owning it.
    void SetCB_LLArrayPtr(CB_LLArray* array);
    // Deletes an owned container; the object then has none (the owns flag stays).
    void FreeCB_LLArrayPtr();
    CB_LLArray* GetCB_LLArrayPtr() { return mArray; }
    short IsOwner() const { return mOwns; }

private:
    CB_LLArray* Target(void* array);

    short mOwns = 1;
    CB_LLArray* mArray = nullptr;
};
