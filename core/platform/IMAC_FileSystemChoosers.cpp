// IMAC_FileSystemChoosers.cpp — the file-system service's choosers through Navigation
// Services (choose folder, open file, save file), the reply written out as colon paths, and
// the chooser filter with its file-type test.
#include <CoreFoundation/CFURL.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/IMAC_FileSystem.h"
#include "platform/OS_ChooserFilter.h"
#include "foundation/IUNI_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UPushResFile.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

// The module's suffix list and type list that the chooser filter reads. Nothing fills them,
// so the filter passes every file given to it as a file reference (which the choosers of
// this platform always do); they are kept for the filter's rules.
OS_ChooserFilter gFilter;

// The start of every chooser: out emptied, and the platform's default options with the title,
// modal to the application, without type pop-up and translation items, opening at the default
// location. False when the options cannot be had.
bool StartChooser(IOS_WString* out, NavDialogCreationOptions& options, IOS_WString* title, bool previews)
{
    if (out != nullptr)
        out->SetNil();
    if (NavGetDefaultDialogCreationOptions(&options) != noErr)
        return false;
    options.windowTitle = title != nullptr ? ZIM_IOS_WString2CFString(title) : nullptr;
    options.modality = kWindowModalityAppModal;
    options.optionFlags |= kNavNoTypePopup | kNavDontAddTranslateItems | kNavSelectDefaultLocation;
    if (!previews)
        options.optionFlags &= ~static_cast<NavDialogOptionFlags>(kNavAllowPreviews);
    return true;
}

void ReleaseOptions(NavDialogCreationOptions& options)
{
    if (options.windowTitle != nullptr)
        CFRelease(options.windowTitle);
    if (options.saveFileName != nullptr)
        CFRelease(options.saveFileName);
    options.windowTitle = nullptr;
    options.saveFileName = nullptr;
}

// Runs the dialog; on a valid reply writes its items to out. 1 when the user chose.
short RunChooser(IMAC_FileSystem& self, NavDialogRef dialog, IOS_WString* out, bool save)
{
    short chosen = 0;
    if (NavDialogRun(dialog) == noErr) {
        NavUserAction action = NavDialogGetUserAction(dialog);
        NavReplyRecord reply;
        if (action != kNavUserActionCancel && action != kNavUserActionNone &&
            NavDialogGetReply(dialog, &reply) == noErr) {
            if (reply.validRecord) {
                if (save)
                    NavCompleteSave(&reply, kNavTranslateInPlace);
                long count = 0;
                if (AECountItems(&reply.selection, &count) == noErr && count > 0 &&
                    self.GetPathArray(out, reply, save ? reply.saveFileName : nullptr) == 0)
                    chosen = 1;
            }
            NavDisposeReply(&reply);
        }
    }
    NavDialogDispose(dialog);
    if (!chosen && out != nullptr)
        out->SetNil();
    return chosen;
}

}  // namespace

short IMAC_FileSystem::GetPathArray(IOS_WString* out, NavReplyRecord& reply, CFStringRef saveName)
{
    long count = 0;
    OSErr err = AECountItems(&reply.selection, &count);
    if (err != noErr)
        return err;
    std::string all;
    for (long i = 1; i <= count; ++i) {
        FSRef ref;
        Size size = 0;
        DescType type = 0;
        err = AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, &type, &ref, sizeof ref, &size);
        if (err != noErr)
            return err;
        IMAC_FileSystem item;
        item.Initialize(nullptr, nullptr, &ref);
        std::string posix, colon;
        if ((err = item.LocationPath(posix)) != 0)
            return err;
        if (saveName != nullptr) {
            // The typed name as the user sees it: a '/' in it is a ':' of the POSIX name.
            IUNI_WString name;
            if (ZIM_CFString2IOS_WString(&name, saveName) != 0)
                return kZIMErr_NoPathOrName;
            std::string typed = IMAC_UTF8OfWide(&name);
            for (char& c : typed)
                if (c == '/')
                    c = ':';
            posix = (posix == "/" ? std::string() : posix) + "/" + typed;
        }
        if (!IMAC_PathInStyle(posix, kOSPathStyleColon, colon))
            return kZIMErr_NoPathOrName;
        all += colon;
        if (count > 1)
            all += '\r';
    }
    return IMAC_SetWideFromUTF8(out, all);
}

short IMAC_FileSystem::SelectFolder(IOS_WString* out, IOS_WString* title)
{
    CPushResFile saveResFile;
    NavDialogCreationOptions options;
    if (!StartChooser(out, options, title, false))
        return 0;
    NavDialogRef dialog = nullptr;
    OSErr err = NavCreateChooseFolderDialog(&options, nullptr, NewNavObjectFilterUPP(MACOS_FILESYSTEM_FOLDER_FILTER_PROC),
                                            nullptr, &dialog);
    ReleaseOptions(options);
    if (err != noErr)
        return 0;
    return RunChooser(*this, dialog, out, false);
}

short IMAC_FileSystem::SelectFile(IOS_WString* out, IOS_WString* title, IOS_WString* filter, short several)
{
    CPushResFile saveResFile;
    NavDialogCreationOptions options;
    if (!StartChooser(out, options, title, true))
        return 0;
    options.optionFlags |= kNavSupportPackages | kNavAllowOpenPackages;
    NavDialogRef dialog = nullptr;
    OSErr err = NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr,
                                       NewNavObjectFilterUPP(MACOS_FILESYSTEM_FOLDER_FILTER_PROC), nullptr, &dialog);
    ReleaseOptions(options);
    // 1 once the chooser could be set up, also when it did not run or the user cancelled:
    // out is then empty, and that is how callers tell a cancel.
    if (err == noErr)
        RunChooser(*this, dialog, out, false);
    return 1;
}

short IMAC_FileSystem::AskForFile(IOS_WString* out, IOS_WString* title, IOS_WString* defaultName, IOS_WString* filter)
{
    CPushResFile saveResFile;
    NavDialogCreationOptions options;
    if (!StartChooser(out, options, title, false))
        return 0;
    options.saveFileName = defaultName != nullptr ? ZIM_IOS_WString2CFString(defaultName) : nullptr;
    NavDialogRef dialog = nullptr;
    const OSType anyType = 0x3F3F3F3F;   // "????"
    OSErr err = NavCreatePutFileDialog(&options, anyType, anyType, nullptr, nullptr, &dialog);
    ReleaseOptions(options);
    if (err != noErr)
        return 0;
    return RunChooser(*this, dialog, out, true);
}

Boolean IMAC_FileSystem::MACOS_FILESYSTEM_FOLDER_FILTER_PROC(AEDesc* theItem, void* info, void* callBackUD,
                                                             NavFilterModes filterMode)
{
    if (theItem == nullptr || theItem->descriptorType != typeFSS || info == nullptr)
        return true;
    const auto* item = static_cast<const NavFileOrFolderInfo*>(info);
    if (item->isFolder)
        return true;
    if (gFilter.suffixes.empty() && gFilter.types.empty())
        return true;  // nothing to filter by (the shared filter's rule)
    FSSpec spec;
    if (AEGetDescDataSize(theItem) != static_cast<Size>(sizeof spec) ||
        AEGetDescData(theItem, &spec, sizeof spec) != noErr)
        return true;
    std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    return gFilter.SuffixMatches(name) || MACOS_FILESYSTEM_TEST_FORTYPE(item->finderInfo.fdType);
}

Boolean IMAC_FileSystem::MACOS_FILESYSTEM_TEST_FORTYPE(OSType type)
{
    return gFilter.TypeMatches(type);
}
