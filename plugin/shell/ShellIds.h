// ShellIds.h — the plug-in's own numbers: its plug-in id and the ids derived from it, the
// host's ids it works with, and the core bundle's file name.
#pragma once
#include <cstdint>

enum : int32_t {
    kTolvanePluginID = 0xA7100,
    kTolvaneActionComponentBoss = 0xA7100,

    kTolvaneIdleTaskClass = 684305,
    kTolvaneAppReadyCmdClass = 684314,

    kTolvaneMenuRootActionID = 684300,
    kTolvaneFirstMenuActionID = 684301,
    kTolvaneLastMenuActionID = 684487,
    kTolvaneAboutActionID = 0xA7100,
    kTolvaneNoopActionID = 684298,

    kHostQuitCmdClass = 307,

    // The host's document signals, by service id: the document responder hears all of them.
    kFirstDocumentSignal = 3594,
    kLastDocumentSignal = 3610,
};

// Sibling product plug-ins publish their IPluginCommunicate under these interface ids.
enum : int32_t {
    kProductCode20IID = 670480,
    kProductCode33IID = 684304,
    kProductCode1IID = 684560,
};

// The core's languages as AppSetlanguage takes them.
enum : long {
    kCoreLanguageGerman = 1,
    kCoreLanguageEnglish = 2,
    kCoreLanguageFrench = 3,
};

// The core bundle, looked for in the folder that holds the plug-in bundle.
inline constexpr char kCoreBundleName[] = "Quillmoor.xdll";
inline constexpr char kCoreEntryName[] = "CreateApplicationObject";
