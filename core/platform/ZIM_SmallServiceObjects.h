// ZIM_SmallServiceObjects.h — the makers of the small service objects that the object factory
// hands out: each answers a new object that the caller ends with its Release, or null when it
// cannot be made.
#pragma once

class IOS_CB_LLArray;
class IOS_Handle;
class IOS_IntArray;
class IOS_MiscTools;
class IOS_TolvPrefDB;

IOS_IntArray* ZIM_NewIntArrayObject();      // identifier 19: IZIM_IntArray
IOS_Handle* ZIM_NewHandleObject();          // identifier 42: IUNI_Handle
IOS_CB_LLArray* ZIM_NewCB_LLArrayObject();  // identifier 44: IUNI_CB_LLArray with its own container
// Identifier 46: the preferences-database object of the maker the database layer registered
// (ZIM_SetTolvPrefDBMaker; null removes it); null while no maker is registered.
typedef IOS_TolvPrefDB* (*ZIM_TolvPrefDBMaker)();
void ZIM_SetTolvPrefDBMaker(ZIM_TolvPrefDBMaker maker);
IOS_TolvPrefDB* ZIM_NewTolvPrefDBObject();
IOS_MiscTools* ZIM_NewMiscToolsObject();    // identifier 47: IUNI_MiscTools
