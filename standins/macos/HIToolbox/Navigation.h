// Navigation.h — Navigation Services: the file chooser, the folder chooser and the save
// chooser. No window appears: each dialog is answered by the scripted user of the test face
// (testing_navigation.h), and with no answer scripted the user cancels, so a modal run can
// never wait. Chosen items come back as a list of file references.
#pragma once
#include "AE/AEDataModel.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "HIToolbox/MacWindows.h"

enum : OSErr { userCanceledErr = -128 };

typedef struct OpaqueNavDialogRef* NavDialogRef;

typedef UInt32 NavDialogOptionFlags;
enum : NavDialogOptionFlags {
    kNavDefaultNavDlogOptions = 0x000000E4,   // translate items hidden, previews, several items
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200,
    kNavSelectDefaultLocation = 0x00000400,
    kNavSelectAllReadableItem = 0x00000800,
    kNavSupportPackages = 0x00001000,
    kNavAllowOpenPackages = 0x00002000,
};

typedef UInt32 WindowModality;
enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};

struct NavDialogCreationOptions {
    UInt16 version;
    NavDialogOptionFlags optionFlags;
    Point location;
    CFStringRef clientName;
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;   // the proposed name of the save chooser
    CFStringRef message;
    UInt32 preferenceKey;
    CFArrayRef popupExtension;
    WindowModality modality;
    WindowRef parentWindow;
};

struct NavReplyRecord {
    UInt16 version;
    Boolean validRecord;
    Boolean replacing;          // the save chooser's name is taken in its folder
    Boolean isStationery;
    Boolean translationNeeded;
    AEDescList selection;       // typeFSRef items; the save chooser's folder
    ScriptCode keyScript;
    void* fileTranslation;
    UInt32 reserved1;
    CFStringRef saveFileName;   // the save chooser's typed name (owned by the reply)
};

typedef UInt32 NavUserAction;
enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
};

typedef UInt32 NavTranslationOptions;
enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };

// What a filter learns about an item besides its descriptor.
struct NavFileOrFolderInfo {
    UInt16 version;
    Boolean isFolder;
    Boolean visible;
    UInt32 creationDate;
    UInt32 modificationDate;
    FInfo finderInfo;   // a file's type and creator
};

typedef short NavFilterModes;
enum : NavFilterModes { kNavFilteringBrowserList = 0 };

// True to show the item. The item is an AEDesc holding one file reference (typeFSRef).
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* theItem, void* info, void* callBackUD, NavFilterModes filterMode);
typedef NavObjectFilterProcPtr NavObjectFilterUPP;
typedef void (*NavEventProcPtr)(long callBackSelector, void* callBackParms, void* callBackUD);
typedef NavEventProcPtr NavEventUPP;
typedef void* NavPreviewUPP;
typedef Handle NavTypeListHandle;

inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc)
{
    return proc;
}
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

OSErr NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// The options' texts are copied; the caller keeps its own.
OSErr NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                             NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                             void* inClientData, NavDialogRef* outDialog);
OSErr NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                  NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSErr NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                             NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
// The scripted user answers: chosen items pass the dialog's filter first (a hidden item
// cannot be chosen; when none remains the user cancels), several only where the options
// allow them.
OSErr NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
// userCanceledErr (and an invalid, empty reply) unless the user chose or saved.
OSErr NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
OSErr NavDisposeReply(NavReplyRecord* inReply);
OSErr NavCompleteSave(const NavReplyRecord* inReply, NavTranslationOptions inHowToTranslate);
void NavDialogDispose(NavDialogRef inDialog);
