// OS_Choosers.cpp — the file and folder choosers over Navigation Services, with the filter
// text of OS_ChooserFilter and the paths written by the file-system service.
#include "platform/OS_Choosers.h"

#include <Carbon/Carbon.h>

#include <string>

#include "foundation/IUNI_WString.h"
#include "foundation/UPushResFile.h"
#include "foundation/UString.h"
#include "platform/IMAC_FileSystem.h"
#include "platform/OS_ChooserFilter.h"

namespace {

Boolean FilterProc(AEDesc* item, void* info, void* callBackUD, NavFilterModes)
{
    const auto* filter = static_cast<const OS_ChooserFilter*>(callBackUD);
    const auto* facts = static_cast<const NavFileOrFolderInfo*>(info);
    if (filter == nullptr || item == nullptr || facts == nullptr || item->descriptorType != typeFSRef)
        return true;
    if (facts->isFolder)
        return true;
    FSRef ref;
    if (AEGetDescData(item, &ref, sizeof ref) != noErr)
        return true;
    char path[4096];
    if (FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return true;
    std::string name = path;
    name = name.substr(name.rfind('/') + 1);
    return filter->Shows(name, facts->finderInfo.fdType, false);
}

CFStringRef MacRoman(const char* text)
{
    return text != nullptr ? CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman) : nullptr;
}

// Runs the dialog and writes the reply's paths to out as Mac Roman text. 1 when chosen.
short Run(NavDialogRef dialog, IOS_String* out, bool save)
{
    short chosen = 0;
    if (NavDialogRun(dialog) == noErr) {
        NavUserAction action = NavDialogGetUserAction(dialog);
        NavReplyRecord reply;
        if (action != kNavUserActionCancel && action != kNavUserActionNone && NavDialogGetReply(dialog, &reply) == noErr) {
            IUNI_WString paths;
            IMAC_FileSystem fs;
            if (reply.validRecord) {
                if (save)
                    NavCompleteSave(&reply, kNavTranslateInPlace);
                if (fs.GetPathArray(&paths, reply, save ? reply.saveFileName : nullptr) == 0 && paths.Len() > 0) {
                    out->Set(paths.GetASCII());
                    chosen = 1;
                }
            }
            NavDisposeReply(&reply);
        }
    }
    NavDialogDispose(dialog);
    return chosen;
}

bool Options(NavDialogCreationOptions& options, const char* title)
{
    if (NavGetDefaultDialogCreationOptions(&options) != noErr)
        return false;
    options.windowTitle = MacRoman(title);
    options.message = MacRoman(title);
    options.modality = kWindowModalityAppModal;
    options.optionFlags |= kNavNoTypePopup | kNavSupportPackages;
    options.optionFlags &= ~static_cast<NavDialogOptionFlags>(kNavAllowPreviews | kNavAllowMultipleFiles);
    return true;
}

void Release(NavDialogCreationOptions& options)
{
    for (CFStringRef text : {options.windowTitle, options.message, options.saveFileName})
        if (text != nullptr)
            CFRelease(text);
}

short ListText(CString& text, short listId, short index)
{
    return text.Set(listId, index);
}

}  // namespace

short OS_SelectFile(IOS_String* out, char* prompt, char* filter, short several)
{
    if (out == nullptr)
        return 0;
    out->Set(const_cast<char*>(""));
    CPushResFile saveResFile;
    NavDialogCreationOptions options;
    if (!Options(options, prompt))
        return 0;
    if (several != 0)
        options.optionFlags |= kNavAllowMultipleFiles;
    OS_ChooserFilter rules;
    rules.Parse(filter);
    NavDialogRef dialog = nullptr;
    OSErr err = NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, NewNavObjectFilterUPP(FilterProc), &rules,
                                       &dialog);
    Release(options);
    return err == noErr ? Run(dialog, out, false) : 0;
}

short OS_ResSelectFile(IOS_String* out, short listId, short promptIndex, short filterIndex, short several)
{
    CString prompt, filter;
    ListText(prompt, listId, promptIndex);
    ListText(filter, listId, filterIndex);
    return OS_SelectFile(out, prompt.Get(), filter.Get(), several);
}

short OS_AskForFile(IOS_String* out, char* title, char* name, char*)
{
    if (out == nullptr)
        return 0;
    out->Set(const_cast<char*>(""));
    CPushResFile saveResFile;
    NavDialogCreationOptions options;
    if (!Options(options, title))
        return 0;
    options.optionFlags |= kNavSelectDefaultLocation;
    options.saveFileName = MacRoman(name);
    const OSType anyType = 0x3F3F3F3F;  // "????"
    NavDialogRef dialog = nullptr;
    OSErr err = NavCreatePutFileDialog(&options, anyType, anyType, nullptr, nullptr, &dialog);
    Release(options);
    return err == noErr ? Run(dialog, out, true) : 0;
}

short OS_ResAskForFile(IOS_String* out, short listId, short titleIndex, short nameIndex, short filterIndex)
{
    CString title, name, filter;
    ListText(title, listId, titleIndex);
    ListText(name, listId, nameIndex);
    ListText(filter, listId, filterIndex);
    return OS_AskForFile(out, title.Get(), name.Get(), filter.Get());
}

short OS_SelectFileW(IOS_WString* out, IOS_WString* prompt, IOS_WString* filter)
{
    IMAC_FileSystem fs;
    return fs.SelectFile(out, prompt, filter, 0) != 0 ? 1 : 0;
}

short OS_ResSelectFileW(IOS_WString* out, short listId, short promptIndex, short filterIndex, short several)
{
    CString prompt, filter;
    ListText(prompt, listId, promptIndex);
    ListText(filter, listId, filterIndex);
    IUNI_WString widePrompt, wideFilter;
    widePrompt.SetASCII(prompt.Get(), -1);
    wideFilter.SetASCII(filter.Get(), -1);
    IMAC_FileSystem fs;
    return fs.SelectFile(out, &widePrompt, &wideFilter, several) != 0 ? 1 : 0;
}

short OS_SelectFolderW(IOS_WString* out, IOS_WString* prompt)
{
    IMAC_FileSystem fs;
    return fs.SelectFolder(out, prompt) != 0 ? 1 : 0;
}

short OS_SelectFolder(IOS_String* out, char* prompt)
{
    if (out == nullptr)
        return 0;
    IUNI_WString wideOut, widePrompt;
    widePrompt.SetASCII(prompt != nullptr ? prompt : const_cast<char*>(""), -1);
    short chosen = OS_SelectFolderW(&wideOut, &widePrompt);
    out->Set(chosen != 0 ? wideOut.GetASCII() : const_cast<char*>(""));
    return chosen;
}

short OS_ResSelectFolder(IOS_String* out, short listId, short index)
{
    CString prompt;
    ListText(prompt, listId, index);
    return OS_SelectFolder(out, prompt.Get());
}

short OS_ResSelectFolderW(IOS_WString* out, short listId, short index)
{
    CString prompt;
    ListText(prompt, listId, index);
    IUNI_WString widePrompt;
    widePrompt.SetASCII(prompt.Get(), -1);
    return OS_SelectFolderW(out, &widePrompt);
}
