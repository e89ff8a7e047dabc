// UZIMdb_SharedLibrary.cpp — the shared-object code loader: dlopen, dlsym and dlclose.
#include "database/UZIMdb_SharedLibrary.h"

#include <dlfcn.h>

#include "foundation/ZIM_ErrorCodes.h"

CZIMdb_SharedLibrary::~CZIMdb_SharedLibrary()
{
    UnLoad();
}

short CZIMdb_SharedLibrary::Init(void*)
{
    return 0;
}

void CZIMdb_SharedLibrary::Release()
{
    delete this;
}

short CZIMdb_SharedLibrary::Load(char* path)
{
    UnLoad();
    if (path == nullptr || path[0] == 0)
        return kZIMErr_ModuleLoad;
    // Symbols stay local: two managers loaded side by side never resolve into each other.
    mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return mHandle != nullptr ? 0 : kZIMErr_ModuleLoad;
}

short CZIMdb_SharedLibrary::UnLoad()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
    mHandle = nullptr;
    return 0;
}

void* CZIMdb_SharedLibrary::GetProcAddress(char* name)
{
    return mHandle != nullptr && name != nullptr ? dlsym(mHandle, name) : nullptr;
}
