// UZIMdb_SharedLibrary.h — CZIMdb_SharedLibrary, a code loader (the interface of object 7)
// over a plain shared object: the database layer loads ODBC driver managers with it, which
// come as libraries rather than bundles.
#pragma once
#include "IOS_LoadModule.h"

class CZIMdb_SharedLibrary : public IOS_LoadModule {
public:
    CZIMdb_SharedLibrary() = default;
    virtual ~CZIMdb_SharedLibrary();   // unloads the library when still loaded

    CZIMdb_SharedLibrary(const CZIMdb_SharedLibrary&) = delete;
    CZIMdb_SharedLibrary& operator=(const CZIMdb_SharedLibrary&) = delete;

    short Init(void* unused) override;
    void Release() override;
    // 0 when the library is loaded (a file path, or a name the dynamic loader searches);
    // 29027 when it does not load.
    short Load(char* path) override;
    short UnLoad() override;
    void* GetProcAddress(char* name) override;

private:
    void* mHandle = nullptr;
};
