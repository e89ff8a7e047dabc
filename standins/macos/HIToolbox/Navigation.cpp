// Navigation.cpp — the three choosers answered by the scripted user: each run takes the
// next queued answer (or cancels), passes chosen items through the dialog's filter and
// keeps the user's action and items for the reply.
#include "HIToolbox/Navigation.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <deque>
#include <set>

#include "AE/AEDataModel.h"
#include "CoreServices/DateTimeUtils.h"
#include "HIToolbox/testing_navigation.h"

struct OpaqueNavDialogRef {
    qm_testing::ChooserKind kind = qm_testing::ChooserKind::GetFile;
    NavDialogOptionFlags optionFlags = 0;
    NavObjectFilterUPP filter = nullptr;
    void* clientData = nullptr;
    NavUserAction action = kNavUserActionNone;
    std::vector<FSRef> chosen;
    std::string saveName;
    bool replacing = false;
};

namespace {

struct Answer {
    bool cancel = true;
    std::vector<std::string> paths;   // chosen items, or the save chooser's folder
    std::string saveName;
};

std::deque<Answer> gAnswers;
std::vector<qm_testing::ShownChooser> gShown;
std::set<NavDialogRef> gLiveDialogs;

std::string Utf8Of(CFStringRef text)
{
    if (text == nullptr)
        return std::string();
    CFIndex length = CFStringGetLength(text);
    CFIndex bytes = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0, &bytes);
    std::string out(static_cast<size_t>(bytes), '\0');
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(out.data()), bytes, &bytes);
    return out;
}

OSErr MakeDialog(qm_testing::ChooserKind kind, const NavDialogCreationOptions* options, NavObjectFilterUPP filter,
                 void* clientData, NavDialogRef* outDialog)
{
    if (outDialog == nullptr)
        return paramErr;
    *outDialog = nullptr;
    NavDialogCreationOptions defaults;
    NavGetDefaultDialogCreationOptions(&defaults);
    const NavDialogCreationOptions& used = options != nullptr ? *options : defaults;
    auto* dialog = new OpaqueNavDialogRef;
    dialog->kind = kind;
    dialog->optionFlags = used.optionFlags;
    dialog->filter = filter;
    dialog->clientData = clientData;
    qm_testing::ShownChooser shown;
    shown.kind = kind;
    shown.title = Utf8Of(used.windowTitle);
    shown.proposedName = Utf8Of(used.saveFileName);
    shown.optionFlags = used.optionFlags;
    shown.modality = used.modality;
    shown.hasFilter = filter != nullptr;
    gShown.push_back(shown);
    gLiveDialogs.insert(dialog);
    *outDialog = dialog;
    return noErr;
}

// Whether the dialog's filter shows the item (always, without a filter).
bool FilterShows(NavDialogRef dialog, const FSRef& ref)
{
    if (dialog->filter == nullptr)
        return true;
    AEDesc item;
    if (AECreateDesc(typeFSRef, &ref, sizeof ref, &item) != noErr)
        return false;
    NavFileOrFolderInfo info = {};
    FSCatalogInfo catalog = {};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &catalog, nullptr, nullptr, nullptr) == noErr) {
        info.isFolder = (catalog.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        info.finderInfo.fdType = (static_cast<OSType>(catalog.finderInfo[0]) << 24) |
                                 (static_cast<OSType>(catalog.finderInfo[1]) << 16) |
                                 (static_cast<OSType>(catalog.finderInfo[2]) << 8) | catalog.finderInfo[3];
        info.finderInfo.fdCreator = (static_cast<OSType>(catalog.finderInfo[4]) << 24) |
                                    (static_cast<OSType>(catalog.finderInfo[5]) << 16) |
                                    (static_cast<OSType>(catalog.finderInfo[6]) << 8) | catalog.finderInfo[7];
    }
    info.visible = true;
    Boolean shows = dialog->filter(&item, &info, dialog->clientData, kNavFilteringBrowserList);
    AEDisposeDesc(&item);
    return shows;
}

}  // namespace

OSErr NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions)
{
    if (outOptions == nullptr)
        return paramErr;
    memset(outOptions, 0, sizeof *outOptions);
    outOptions->optionFlags = kNavDefaultNavDlogOptions;
    outOptions->location = Point{-1, -1};
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

OSErr NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle, NavEventUPP, NavPreviewUPP,
                             NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog)
{
    return MakeDialog(qm_testing::ChooserKind::GetFile, inOptions, inFilterProc, inClientData, outDialog);
}

OSErr NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP, NavObjectFilterUPP inFilterProc,
                                  void* inClientData, NavDialogRef* outDialog)
{
    return MakeDialog(qm_testing::ChooserKind::ChooseFolder, inOptions, inFilterProc, inClientData, outDialog);
}

OSErr NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType, OSType, NavEventUPP,
                             void* inClientData, NavDialogRef* outDialog)
{
    return MakeDialog(qm_testing::ChooserKind::PutFile, inOptions, nullptr, inClientData, outDialog);
}

OSErr NavDialogRun(NavDialogRef inDialog)
{
    if (gLiveDialogs.count(inDialog) == 0)
        return paramErr;
    inDialog->action = kNavUserActionCancel;
    inDialog->chosen.clear();
    if (gAnswers.empty())
        return noErr;
    Answer answer = gAnswers.front();
    gAnswers.pop_front();
    if (answer.cancel)
        return noErr;
    for (const std::string& path : answer.paths) {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
            continue;   // nothing there to pick
        struct stat st;
        bool folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (inDialog->kind == qm_testing::ChooserKind::ChooseFolder && !folder)
            continue;
        if (inDialog->kind == qm_testing::ChooserKind::PutFile && !folder)
            continue;
        if (inDialog->kind != qm_testing::ChooserKind::PutFile && !FilterShows(inDialog, ref))
            continue;
        inDialog->chosen.push_back(ref);
        if (inDialog->kind == qm_testing::ChooserKind::PutFile || (inDialog->optionFlags & kNavAllowMultipleFiles) == 0)
            break;
    }
    if (inDialog->chosen.empty())
        return noErr;   // nothing the user could pick: cancelled
    if (inDialog->kind == qm_testing::ChooserKind::PutFile) {
        if (answer.saveName.empty()) {
            inDialog->chosen.clear();
            return noErr;
        }
        inDialog->saveName = answer.saveName;
        struct stat st;
        inDialog->replacing = lstat((answer.paths.front() + "/" + answer.saveName).c_str(), &st) == 0;
        inDialog->action = kNavUserActionSaveAs;
    } else {
        inDialog->action = inDialog->kind == qm_testing::ChooserKind::GetFile ? kNavUserActionOpen
                                                                              : kNavUserActionChoose;
    }
    return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog)
{
    return gLiveDialogs.count(inDialog) != 0 ? inDialog->action : kNavUserActionNone;
}

OSErr NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply)
{
    if (outReply == nullptr || gLiveDialogs.count(inDialog) == 0)
        return paramErr;
    memset(outReply, 0, sizeof *outReply);
    AEInitializeDesc(&outReply->selection);
    if (inDialog->action == kNavUserActionNone || inDialog->action == kNavUserActionCancel)
        return userCanceledErr;
    OSErr err = AECreateList(nullptr, 0, false, &outReply->selection);
    for (size_t i = 0; err == noErr && i < inDialog->chosen.size(); ++i)
        err = AEPutPtr(&outReply->selection, 0, typeFSRef, &inDialog->chosen[i], sizeof(FSRef));
    if (err == noErr && inDialog->action == kNavUserActionSaveAs) {
        outReply->saveFileName =
            CFStringCreateWithCString(kCFAllocatorDefault, inDialog->saveName.c_str(), kCFStringEncodingUTF8);
        outReply->replacing = inDialog->replacing;
        if (outReply->saveFileName == nullptr)
            err = memFullErr;
    }
    if (err != noErr) {
        NavDisposeReply(outReply);
        return err;
    }
    outReply->validRecord = true;
    return noErr;
}

OSErr NavDisposeReply(NavReplyRecord* inReply)
{
    if (inReply == nullptr)
        return paramErr;
    AEDisposeDesc(&inReply->selection);
    if (inReply->saveFileName != nullptr)
        CFRelease(inReply->saveFileName);
    inReply->saveFileName = nullptr;
    inReply->validRecord = false;
    return noErr;
}

OSErr NavCompleteSave(const NavReplyRecord* inReply, NavTranslationOptions)
{
    return inReply != nullptr && inReply->validRecord ? OSErr(noErr) : OSErr(paramErr);
}

void NavDialogDispose(NavDialogRef inDialog)
{
    if (gLiveDialogs.erase(inDialog) != 0)
        delete inDialog;
}

// --- Test face ---

void qm_testing::QueueChooserChoice(const std::vector<std::string>& posixPaths)
{
    Answer answer;
    answer.cancel = false;
    answer.paths = posixPaths;
    gAnswers.push_back(answer);
}

void qm_testing::QueueChooserSave(const std::string& posixFolder, const std::string& name)
{
    Answer answer;
    answer.cancel = false;
    answer.paths.push_back(posixFolder);
    answer.saveName = name;
    gAnswers.push_back(answer);
}

void qm_testing::QueueChooserCancel()
{
    gAnswers.push_back(Answer());
}

void qm_testing::ResetChoosers()
{
    gAnswers.clear();
    gShown.clear();
}

long qm_testing::ChooserCount()
{
    return static_cast<long>(gShown.size());
}

const qm_testing::ShownChooser* qm_testing::ChooserAt(long index)
{
    return index >= 0 && index < static_cast<long>(gShown.size()) ? &gShown[static_cast<size_t>(index)] : nullptr;
}

long qm_testing::LiveChooserCount()
{
    return static_cast<long>(gLiveDialogs.size());
}
