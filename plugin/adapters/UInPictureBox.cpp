// UInPictureBox.cpp — CInPictureBox: binding, picture state, path, relink, place and embed,
// clearing and new frames.
#include "InPictureBox.h"

#include <cstring>
#include <utility>
#include <vector>

#include "CSFile.h"
#include "CSSequencePtr.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "InAdapters.h"
#include "InLayoutQueries.h"
#include "InPictureFit.h"
#include "InPictureInfo.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"

namespace {

// UTF-16 source, Mac Roman target: the conversion of the core's string object.
constexpr long kUTF16ToMacRoman = 4097;

// The first child of a frame, or kInvalidUID (also when the frame does not exist).
lh::UID FirstChild(const lh::Database& db, lh::UID frame)
{
    const lh::Object* f = db.Get(frame);
    if (f == nullptr || f->children.empty() || !db.Exists(f->children.front()))
        return lh::kInvalidUID;
    return f->children.front();
}

// The link of the image a frame shows as its first child, or kInvalidUID: what FirstChild and
// QueryLinkFromImage would find, with the frame and the image looked up once each (the
// image's class tells a child that is gone). Every box of a scan asks for its path and its
// state.
lh::UID LinkOfFrame(const lh::Database& db, lh::UID frame)
{
    const lh::Object* f = db.Get(frame);
    if (f == nullptr || f->children.empty())
        return lh::kInvalidUID;
    return CInPictureBox::QueryLinkFromImage(db, f->children.front());
}

// The picture state of a link stored as `stored` (GetStoredState) whose file was last found
// in linkState.
long StateOfLink(int32_t stored, int32_t linkState)
{
    if (stored == lh::kStoredEmbedded)
        return kPictureStateEmbedded;
    if (linkState == lh::kLinkMissing)
        return kPictureStateMissing;
    if (linkState == lh::kLinkNormal || linkState == lh::kLinkModified)
        return kPictureStatePresent;
    return kPictureStateNone;
}

}  // namespace

lh::Database* CInPictureBox::Document() const
{
    return mDocument == 0 ? nullptr : inGetDocumentByHandle(mDocument);
}

short CInPictureBox::Initalize(long box)
{
    mBox = box > 0 && box <= INT32_MAX ? static_cast<lh::UID>(box) : lh::kInvalidUID;
    mDocument = inGetDocumentHandle(inGetFrontDocument());
    if (mDocument == -1)
        mDocument = 0;
    return 0;
}

lh::UID CInPictureBox::QueryLinkFromImage(const lh::Database& db, lh::UID picture)
{
    if (db.GetClass(picture) != lh::kImageClass)
        return lh::kInvalidUID;
    return lh::LinkOfPicture(db, picture);
}

lh::UID CInPictureBox::QueryLinkResourceFromImage(const lh::Database& db, lh::UID picture)
{
    return QueryLinkFromImage(db, picture);
}

long CInPictureBox::GetPictureState()
{
    lh::Database* db = Document();
    if (db == nullptr)
        return kPictureStateNone;
    const lh::UID resource = LinkOfFrame(*db, mBox);
    if (resource == lh::kInvalidUID)
        return kPictureStateNone;
    // The stored state is read before the host looks at the file, which leaves it as it is:
    // nothing of the document is looked up again past the status call.
    const int32_t stored = lh::GetStoredState(std::as_const(*db), resource);
    // The host works the state out from the file on disk as it is now; a folder this object
    // found not there holds for the rest of its run.
    return StateOfLink(stored, lh::RefreshLink(*db, resource, &mLinkFolders));
}

long CInPictureBox::PictureStateOfLink(const lh::Database& db, lh::UID resource, int32_t state)
{
    if (resource == lh::kInvalidUID)
        return kPictureStateNone;
    return StateOfLink(lh::GetStoredState(db, resource), state);
}

const std::string* CInPictureBox::LinkedFilePath() const
{
    const lh::Database* db = Document();
    if (db == nullptr)
        return nullptr;
    const lh::UID resource = LinkOfFrame(*db, mBox);
    return resource == lh::kInvalidUID ? nullptr : &db->Get(resource)->path;
}

short CInPictureBox::GetPicturePathInternal(lh::HostString& path)
{
    const std::string* posix = LinkedFilePath();
    lh::WideString colon;
    if (posix == nullptr || !PosixPathToColonText(*posix, colon))
        return -1;
    path.SetText(colon);
    return 0;
}

short CInPictureBox::GetPicturePath(char* buffer, long size)
{
    if (buffer == nullptr || size <= 0)
        return -1;
    buffer[0] = 0;
    lh::HostString path;
    if (GetPicturePathInternal(path) != 0)
        return -1;
    IOS_ApplicationHandler* core = inGetCoreHandler();
    auto* text = core == nullptr ? nullptr : static_cast<IOS_String*>(core->AppCreateObject(kZIMObjString, nullptr));
    if (text == nullptr)
        return -1;
    short result = 0;
    lh::WideString units = path.Text();
    if (!units.empty()) {
        text->SetUTF(units.data(), static_cast<long>(units.size()), kUTF16ToMacRoman);
        const char* converted = text->Get();
        size_t length = converted == nullptr ? 0 : strlen(converted);
        // A path that does not fit is refused whole: a shortened one would name another file.
        if (length >= static_cast<size_t>(size))
            result = -1;
        else if (length > 0)
            memcpy(buffer, converted, length + 1);
    }
    text->Release();
    return result;
}

short CInPictureBox::GetPicturePathW(IOS_WString* out)
{
    if (out == nullptr)
        return -1;
    // Straight from the link's path to the units handed out, through a buffer of this call's
    // own: every box of a scan and a relink reads its path.
    const std::string* posix = LinkedFilePath();
    char16_t units[kMaxColonPathUnits + 1];
    size_t length = 0;
    if (posix == nullptr || !PosixPathToColonUnits(*posix, units, kMaxColonPathUnits, &length))
        return -1;
    units[length] = 0;
    out->Set(reinterpret_cast<unsigned short*>(units), static_cast<long>(length));
    return 0;
}

short CInPictureBox::LoadPicture(char* path, long flags)
{
    if (path == nullptr)
        return -1;
    // The 8-bit path is in the system encoding, as GetPicturePath hands it out.
    return LoadPictureInternal(lh::HostString::FromSystem(path), flags);
}

short CInPictureBox::LoadPictureW(IOS_WString* path, long flags)
{
    if (path == nullptr || path->Get() == nullptr)
        return -1;
    const unsigned short* units = path->Get();
    long length = path->Len();
    // The units are copied as they are, in one move of their bytes.
    mLoadPath.SetText(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(length > 0 ? length : 0));
    return LoadPictureInternal(mLoadPath, flags);
}

lh::UIDRef CInPictureBox::ReplaceLink(const lh::HostString& path)
{
    lh::Database* db = Document();
    // The host path is made in the room the last relink's had: an object kept for a run of
    // boxes relinks each.
    CSFile& file = mRelinkFile;
    if (db == nullptr || !db->Exists(mBox) || !AbsolutePathToSysFile(path, file))
        return lh::UIDRef();
    // The facts the host may keep of the file are asked for while the box's picture and link
    // are looked for.
    lh::PrefetchFileFacts(file.path);
    lh::UID picture = FirstChild(*db, mBox);
    lh::UID link = picture == lh::kInvalidUID ? lh::kInvalidUID : QueryLinkFromImage(*db, picture);
    if (link == lh::kInvalidUID)
        return lh::UIDRef();
    // The host's relink looks at the file once, also for whether it is there.
    lh::UID fresh = lh::kInvalidUID;
    lh::ErrorCode err = lh::RelinkLinkIfThere(*db, link, file.path, &fresh, nullptr);
    if (err != lh::kSuccess)
        return lh::UIDRef();
    picture = FirstChild(*db, mBox);
    return picture == lh::kInvalidUID ? lh::UIDRef() : lh::UIDRef{db, picture};
}

lh::ErrorCode CInPictureBox::CreateAndProcessReplaceCmd(lh::Database* db, lh::UID target, lh::UID source, short)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kReplaceCmdClass);
    if (db == nullptr || cmd == nullptr)
        return lh::kFailure;
    cmd->SetItemList(lh::UIDList(db, {source}));
    cmd->Data().target = {db, target};
    return lh::ProcessCommand(cmd.get());
}

lh::ErrorCode CInPictureBox::CreateAndProcessStoreInternalCmd()
{
    lh::Database* db = Document();
    lh::UID picture = db == nullptr ? lh::kInvalidUID : FirstChild(*db, mBox);
    lh::UID link = picture == lh::kInvalidUID ? lh::kInvalidUID : QueryLinkFromImage(*db, picture);
    if (link == lh::kInvalidUID || !lh::CanEmbedLink(*db, link))
        return 1;
    return lh::EmbedLinks(*db, {link});
}

short CInPictureBox::LoadPictureInternal(const lh::HostString& path, long flags)
{
    bool embed = (flags & kLoadPictureEmbed) != 0 ||
                 ((flags & kLoadPictureEmbedIfEmbedded) != 0 && GetPictureState() == kPictureStateEmbedded);
    lh::Database* db = Document();
    if (db == nullptr || !db->Exists(mBox))
        return -1;
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr || !view->document->Exists(view->activeLayer) ||
        !view->document->Exists(view->page))
        return -1;
    bool filled = !db->Get(mBox)->children.empty();
    if (filled && FirstChild(*db, mBox) == lh::kInvalidUID)
        return -1;

    CSSequencePtr sequence(1);
    lh::ErrorCode state = 1;
    if (filled) {
        if (!ReplaceLink(path).IsNull())
            state = 0;
    } else {
        // A file that is not there is a failure like any other: nothing is placed.
        CSFile file;
        if (AbsolutePathToSysFile(path, file) && DoesFileExist(file)) {
            // The new frame's place, 100 points square at the current page's top-left; only a
            // place needs it, a relink keeps the frame where it is.
            lh::PMRect page = lh::PageBounds(*view->document, view->page);
            lh::PMRect rect{page.left, page.top, page.left + 100, page.top + 100};
            lh::UID placed = lh::PlaceFileInFrame(*db, file.path, view->ActiveSpreadLayer(), rect);
            if (placed != lh::kInvalidUID)
                state = CreateAndProcessReplaceCmd(db, mBox, placed, 0);
        }
    }
    // An embed that was asked for and did not happen fails the load: the caller would take
    // the picture for embedded.
    if (state == 0 && embed && CreateAndProcessStoreInternalCmd() != 0)
        state = 1;
    sequence.SetState(state);
    return state == 0 ? 0 : -1;
}

short CInPictureBox::ClearPicture()
{
    lh::Database* db = Document();
    const lh::Object* frame = db == nullptr ? nullptr : db->Get(mBox);
    if (frame == nullptr)
        return -1;
    if (frame->children.empty())
        return 0;
    lh::UID picture = FirstChild(*db, mBox);
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kClearPictureCmdClass);
    if (picture == lh::kInvalidUID || cmd == nullptr)
        return -1;
    cmd->SetItemList(lh::UIDList(db, {picture}));
    cmd->SetName("ClearPicture");
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}

long CInPictureBox::CreatePictureBox(const lh::PMRect& bounds)
{
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr)
        return 0;
    lh::UID frame = lh::CreateRectangleFrame(*view->document, view->ActiveSpreadLayer(), bounds);
    return frame == lh::kInvalidUID ? 0 : frame;
}

// --- image information, previews, fitting and placement (CInPictureInfo, CInPictureFit)

short CInPictureBox::AdjustPicture(long bits)
{
    return CInPictureFit({Document(), mBox}).AdjustPicture(bits);
}

short CInPictureBox::GetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale)
{
    return CInPictureFit({Document(), mBox}).GetPicturePlacement(top, left, scale);
}

short CInPictureBox::SetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale)
{
    return CInPictureFit({Document(), mBox}).SetPicturePlacement(top, left, scale);
}

short CInPictureBox::ExtractPreview(IOS_Handle* preview, long& kind)
{
    return CInPictureInfo({Document(), mBox}).ExtractPreview(preview, kind);
}

short CInPictureBox::GetPictureInfo(long kind, long* value, IOS_FixedValue*, IOS_String*)
{
    return CInPictureInfo({Document(), mBox}).GetPictureInfo(kind, value);
}

short CInPictureBox::AdjustPictureContent(long mode)
{
    return CInPictureFit({Document(), mBox}).AdjustPictureContent(mode);
}

short CInPictureBox::GetImageBlockInfo(IOS_CB_LLArray* tree)
{
    return CInPictureInfo({Document(), mBox}).GetImageBlockInfo(tree);
}

short CInPictureBox::GetImageBlockInfo(IOS_CB_LLArray* tree, lh::LinkFolders* folders)
{
    return CInPictureInfo({Document(), mBox}, folders).GetImageBlockInfo(tree);
}
