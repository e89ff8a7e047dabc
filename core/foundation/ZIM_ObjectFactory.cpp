// ZIM_ObjectFactory.cpp — the foundation's entry into the object factory and the slots that
// the application object fills in while it lives.
#include "foundation/ZIM_ObjectFactory.h"

#include "foundation/ZIM_ErrorCodes.h"

namespace {
ZIM_CreateObjectHook gCreateObjectHook = nullptr;
ZIM_ExpandInterfaceFactoryHook gExpandHook = nullptr;
void* gFirstHost = nullptr;
}  // namespace

void ZIM_SetCreateObjectHook(ZIM_CreateObjectHook hook)
{
    gCreateObjectHook = hook;
}

void ZIM_SetApplicationObject(void* firstHost)
{
    gFirstHost = firstHost;
}

void ZIM_SetExpandInterfaceFactoryHook(ZIM_ExpandInterfaceFactoryHook hook)
{
    gExpandHook = hook;
}

void* ZIM_CreateObject(long id, void* param)
{
    if (gCreateObjectHook == nullptr)
        return nullptr;  // no application object: nobody to ask
    return gCreateObjectHook(id, param);
}

void* ZIM_GetApplicationObject()
{
    return gFirstHost;
}

short ZIM_ExpandInterfaceFactory(long id)
{
    void* host = ZIM_GetApplicationObject();
    if (host == nullptr || gExpandHook == nullptr)
        return kZIMErr_Missing;
    if (gExpandHook(host, id) == nullptr)
        return kZIMErr_Missing;
    return 0;
}
