// ZIM_SmallServiceObjects.cpp — the makers of the small service objects of the factory.
#include "platform/ZIM_SmallServiceObjects.h"

#include <new>

#include "platform/IUNI_CB_LLArray.h"
#include "platform/IUNI_Handle.h"
#include "platform/IUNI_MiscTools.h"
#include "platform/IZIM_IntArray.h"
#include "foundation/UB_LLArray.h"

IOS_IntArray* ZIM_NewIntArrayObject()
{
    return new (std::nothrow) IZIM_IntArray();
}

IOS_Handle* ZIM_NewHandleObject()
{
    return new (std::nothrow) IUNI_Handle();
}

IOS_CB_LLArray* ZIM_NewCB_LLArrayObject()
{
    IUNI_CB_LLArray* object = new (std::nothrow) IUNI_CB_LLArray();
    if (object != nullptr && object->GetCB_LLArrayPtr() == nullptr) {
        delete object;  // no container of its own: no object
        return nullptr;
    }
    return object;
}

namespace {
ZIM_TolvPrefDBMaker gTolvPrefDBMaker = nullptr;
}  // namespace

void ZIM_SetTolvPrefDBMaker(ZIM_TolvPrefDBMaker maker)
{
    gTolvPrefDBMaker = maker;
}

IOS_TolvPrefDB* ZIM_NewTolvPrefDBObject()
{
    return gTolvPrefDBMaker != nullptr ? gTolvPrefDBMaker() : nullptr;
}

IOS_MiscTools* ZIM_NewMiscToolsObject()
{
    return new (std::nothrow) IUNI_MiscTools();
}
