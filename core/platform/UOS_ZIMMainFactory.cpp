// UOS_ZIMMainFactory.cpp — COS_ZIMMain's object factory: the order in which hosts, the core's
// own service classes and framework plug-ins are asked for an object identifier.
#include <new>

#include "foundation/IUNI_WString.h"
#include "platform/UOS_ZIMMain.h"
#include "foundation/UString.h"
#include "platform/IMAC_ApplicationMenu.h"
#include "platform/IMAC_LoadModule.h"
#include "platform/IMAC_PictureTools.h"
#include "platform/IMAC_XMLQuery.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "platform/ZIM_NetworkServiceObjects.h"
#include "ZIM_ObjectIds.h"
#include "platform/ZIM_SmallServiceObjects.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ZIMMain";
}

void* COS_ZIMMain::AppCreateObject(long id, void* param)
{
    // A host may replace any service, so the first host is asked before the core.
    if (IOS_Application* first = AppGetIOS_Application(0, nullptr)) {
        if (void* object = first->AppCreateObject(id, param))
            return object;
    }
    if (id >= 0 && id < kZIMObjFirstOpen) {
        bool answered = false;
        void* object = CreateCoreObject(id, param, answered);
        if (answered)
            return object;  // also null: a core object that could not be made is not sought elsewhere
    }
    // Every host, the first again included; the list is walked by index, so a host that adds
    // or asks for objects meanwhile does not disturb the walk.
    for (long i = 0; i < CountHosts(); ++i) {
        IOS_Application* host = AppGetIOS_Application(i, nullptr);
        if (host == nullptr)
            continue;
        if (void* object = host->AppCreateObject(id, param))
            return object;
    }
    for (long i = 0; i < CountPlugins(); ++i) {
        IOS_ApplicationHandler* plugin = GetPluginHandler(i);
        if (plugin == nullptr)
            continue;
        if (void* object = plugin->AppCreateObject(id, param))
            return object;
    }
    return nullptr;
}

void* COS_ZIMMain::AppCreateObjectCustom(long, void*)
{
    return nullptr;
}

// The core's service classes by identifier. An identifier whose class the core does not
// hold (the layout host's adapters, say) is left unanswered here, so the hosts and plug-ins
// are asked for it. A class the
// core has answers even when its object cannot be made (null); the preferences database and
// the appender answer only while they are there.
void* COS_ZIMMain::CreateCoreObject(long id, void*, bool& answered)
{
    answered = true;
    switch (id) {
    case kZIMObjInterAppEvent:
        return ZIM_NewInterAppEventObject();
    case kZIMObjLoadModule:
        return ZIM_NewLoadModuleObject();
    case kZIMObjHostMenu:
    case kZIMObjMenu:
        return ZIM_NewApplicationMenuObject();
    case kZIMObjHttpDownload:
        return ZIM_NewHttpDownloadObject();
    case kZIMObjFolderIterator:
        return ZIM_NewFolderIteratorObject();
    case kZIMObjIntArray:
        return ZIM_NewIntArrayObject();
    case kZIMObjDateTime:
        return ZIM_NewDateTimeObject();
    case kZIMObjFileAccess:
        return ZIM_NewFileAccessObject();
    case kZIMObjFileSystem:
        return ZIM_NewFileSystemObject();
    case kZIMObjHandle:
        return ZIM_NewHandleObject();
    case kZIMObjCB_LLArray:
        return ZIM_NewCB_LLArrayObject();
    case kZIMObjTolvPrefDB: {
        // The preferences database exists only once the database layer registered its maker;
        // until then a host or plug-in may still answer.
        IOS_TolvPrefDB* database = ZIM_NewTolvPrefDBObject();
        answered = database != nullptr;
        return database;
    }
    case kZIMObjMiscTools:
        return ZIM_NewMiscToolsObject();
    case kZIMObjPictureTools:
        return ZIM_NewPictureToolsObject();
    case kZIMObjXMLQuery:
        return ZIM_NewXMLQueryObject();
    case kZIMObjString: {
        CString* text = new (std::nothrow) CString();
        if (text == nullptr) {
            ZIM_TraceNewFailed(kSourceFile, __LINE__);
            return nullptr;
        }
        return static_cast<IOS_String*>(text);
    }
    case kZIMObjWString: {
        IUNI_WString* text = new (std::nothrow) IUNI_WString();
        if (text == nullptr) {
            ZIM_TraceNewFailed(kSourceFile, __LINE__);
            return nullptr;
        }
        if (text->IsConstructFailed()) {
            text->Release();
            return nullptr;
        }
        // The interface lies inside the object; its Release ends the whole object.
        return static_cast<IOS_WString*>(text);
    }
    case kZIMObjLoggingAppender:
        // The member itself: its Release does nothing. A product that keeps no log of its
        // own leaves the identifier to the hosts and plug-ins.
        answered = UseThisLogInstance() != 0;
        return answered ? static_cast<IOS_LoggingAppender*>(&mLogging) : nullptr;
    default:
        answered = false;
        return nullptr;
    }
}
