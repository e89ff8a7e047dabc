// ZIM_ObjectIds.h — the object identifiers of the factory (ZIM_CreateObject, AppCreateObject):
// each names one interface, answered by the core's service classes or by a host. Core, hosts
// and framework plug-ins share these numbers; they never change.
#pragma once

enum : long {
    kZIMObjInterAppEvent = 0,      // IOS_InterApplicationEvent  core (no Release)
    kZIMObjHostMenu = 1,           // IOS_ApplicationMenu        host first, else core
    kZIMObjSpecial = 2,            // IOS_Special                host
    kZIMObjSlug = 3,               // IOS_Slug                   host
    kZIMObjLayoutHelpers = 4,      // IOS_LayoutHelpers          host
    kZIMObjPictureBox = 5,         // IOS_PictureBox             host
    kZIMObjTextBox = 6,            // IOS_TextBox                host
    kZIMObjLoadModule = 7,         // IOS_LoadModule             core (Init in slot 0, Release in 1)
    kZIMObjHiddenLink = 8,         // IOS_HiddenLink             host
    kZIMObjString = 9,             // IOS_String                 core
    kZIMObjDocument = 10,          // IOS_Document               host
    kZIMObjFixedValue = 11,        // IOS_FixedValue             host
    kZIMObjLibrary = 12,           // IOS_Library                host
    kZIMObjSpreadAndPages = 13,    // IOS_SpreadAndPages         host
    kZIMObjBox = 14,               // IOS_Box                    host
    kZIMObjHttpDownload = 15,      // IOS_HttpDownload           core
    kZIMObjMenu = 16,              // IOS_ApplicationMenu        core
    kZIMObjFolderIterator = 17,    // IOS_FolderIterator         core (Init in slot 0, Release in 1)
    kZIMObjLayer = 18,             // IOS_Layer                  host
    kZIMObjIntArray = 19,          // IOS_IntArray               core
    kZIMObjTolvApp = 20,           // IApp_Tolvane (link service) a framework plug-in at most
    kZIMObjPushTxtSelection = 22,  // IOS_PushTxtSelection       host
    kZIMObjTable = 23,             // IOS_Table                  host
    kZIMObjTableMergeHelper = 25,  // IOS_TableMergeHelper       a framework plug-in at most
    kZIMObjPictureFit = 26,        // IOS_PictureFit             a framework plug-in at most
    kZIMObjQXPWrapper = 27,        // IOS_QXP_Wrapper            a QuarkXPress host only
    kZIMObjStyles = 30,            // IOS_Styles                 host
    kZIMObjColor = 33,             // IOS_Color                  host
    kZIMObjDateTime = 34,          // IOS_DateTime               core
    kZIMObjFileAccess = 35,        // IOS_FileAccess             core
    kZIMObjFileSystem = 36,        // IOS_FileSystem             core
    kZIMObjLoggingAppender = 38,   // IOS_LoggingAppender        core, a member (empty Release)
    kZIMObjPreferenceProvide = 40, // IOS_PreferenceProvide      asked for, answered by nobody
    kZIMObjPictureTools = 41,      // IOS_PictureTools           core
    kZIMObjHandle = 42,            // IOS_Handle                 core
    kZIMObjWString = 43,           // IOS_WString                core (an interface inside the object)
    kZIMObjCB_LLArray = 44,        // IOS_CB_LLArray             core
    kZIMObjXMLQuery = 45,          // IOS_XMLQuery               core
    kZIMObjTolvPrefDB = 46,        // IOS_TolvPrefDB             core
    kZIMObjMiscTools = 47,         // IOS_MiscTools              core

    // Identifiers from here up are open to hosts and framework plug-ins.
    kZIMObjFirstOpen = 48,
};
