// UInTextBoxTags.cpp — CInTextBox: link tags in the story become hidden links showing the link
// service's text; anchored-box tags become picture or text frames anchored inline; page items
// anchored inline at a text index.
#include "InTextBox.h"

#include <memory>
#include <string>

#include "HostAdapterFactory.h"
#include "CSFile.h"
#include "IApp_Tolvane.h"
#include "IOS_HiddenLink.h"
#include "IOS_String.h"
#include "InHelpers.h"
#include "InBox.h"
#include "InHidTxtHelper.h"
#include "InHiddenLink.h"
#include "InItemHelpers.h"
#include "InPictureBox.h"
#include "IndesignMain.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFlow.h"

namespace {

// A state of the link service's answer for a link it does not know: the tag's own text.
constexpr short kStateUnknownLink = 2;
// The link service's query for a link's text.
constexpr long kQueryLinkText = 1;
// The frame of an anchored-box tag numbered 0 hangs from the top of its line, and text
// wraps around its bounding box.
constexpr int32_t kWrapBoundingBox = 3;

struct LinkDeleter {
    void operator()(IOS_HiddenLink* link) const { link->Release(); }
};
typedef std::unique_ptr<IOS_HiddenLink, LinkDeleter> LinkPtr;

IOS_HiddenLink* MakeHostHiddenLink()
{
    return static_cast<IOS_HiddenLink*>(CreateHostAdapter(kZIMObjHiddenLink));
}

// A hidden-link adapter bound to the frame with the default link type; null when it cannot
// be made or bound.
LinkPtr BindLink(lh::UID frame)
{
    LinkPtr link(CInTextBox::sHiddenLinkMaker());
    const long type = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
    if (link == nullptr || link->Initalize(frame, type, type, 0, 0) != 0)
        return nullptr;
    return link;
}

// A link over [start, end) made for a tag. The plug-in's own adapter is asked in its inner form,
// which lets the link end right at the open marker of the link the next tag became.
short CreateTagLink(IOS_HiddenLink& link, std::string& linkString, long start, long end)
{
    if (auto* own = dynamic_cast<CInHiddenLink*>(&link))
        return own->CreateHiddenLinkInternal(linkString.data(), start, end);
    return link.CreateHiddenLink(linkString.data(), start, end);
}

// "TOlv1\t" p1 "\t" p2 "\t\t", then p3 when there is one, in the system encoding.
std::string LinkString(const CTolvTagItem& tag)
{
    lh::HostString s(u"TOlv1\t");
    s.Append(tag.p1);
    s.Append(lh::HostString(u"\t"));
    s.Append(tag.p2);
    s.Append(lh::HostString(u"\t\t"));
    s.Append(tag.p3);
    return s.GrabCString();
}

long NumberOf(const lh::HostString& text)
{
    bool ok = false;
    lh::PMReal v = text.GetAsNumber(&ok);
    return ok && v >= INT32_MIN && v <= INT32_MAX ? static_cast<long>(v) : 0;
}

IApp_Tolvane* HostLinkService()
{
    return gIndesignMain == nullptr ? nullptr : gIndesignMain->LinkService();
}

// The full name of a tag's file and whether it is there; false when the name cannot be had.
bool FindTagFile(const CTolvTagItem& tag, std::string& name, CSFile& file, bool& exists)
{
    name = tag.filePath.GrabCString();
    if (inFindFullFileName(name) < 0)
        return false;
    exists = AbsolutePathToSysFile(lh::HostString::FromSystem(name.c_str()), file) && DoesFileExist(file);
    return true;
}

}  // namespace

CInTextBox::HiddenLinkMaker CInTextBox::sHiddenLinkMaker = &MakeHostHiddenLink;

short CInTextBox::HandleTolv3Tags()
{
    lh::WideString text;
    short result = GetText(text);
    if (result != 0)
        return result;
    CTaggedText collector;
    std::vector<CTolvTagItem> tags = collector.CollectTolv3Tags(lh::HostString(text));
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        LinkPtr link = BindLink(mFrameUID);
        if (link == nullptr)
            return -1;
        std::string linkString = LinkString(*tag);
        int32_t head = tag->textStart - tag->tagStart;
        if (DeleteTextPart(tag->tagStart, head) != 0 ||
            CreateTagLink(*link, linkString, tag->tagStart, tag->tagEnd - head) == 0)
            return -1;
        // The closing keyword now ends just before the new link's close marker, behind the
        // open marker that the link put in front of its text.
        if (DeleteTextPart(tag->tagEnd - head - 5, 6) != 0 || ExecuteQueryForLink(*link, *tag, tag->tagStart) != 0)
            return -1;
    }
    return 0;
}

short CInTextBox::HandleTolv3Tags(long start, long length)
{
    lh::WideString text;
    if (GetText(text, start, start + length) != 0)
        return -1;
    CTaggedText collector;
    std::vector<CTolvTagItem> tags = collector.CollectTolv3Tags(lh::HostString(text));
    if (tags.empty())
        return 0;
    if (HostLinkService() == nullptr)
        return -1;
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        LinkPtr link = BindLink(mFrameUID);
        std::string linkString = LinkString(*tag);
        if (link == nullptr || link->CreateHiddenLink(linkString.data(), start + tag->tagStart, start + tag->tagEnd) == 0 ||
            ExecuteQueryForLink(*link, *tag, start + tag->tagStart) != 0)
            return -1;
    }
    return 0;
}

short CInTextBox::ExecuteQueryForLink(IOS_HiddenLink& link, CTolvTagItem& tag, long offset)
{
    if (link.SelectHiddenLinkFromOffset(offset) != 1)
        return -1;
    IApp_Tolvane* service = HostLinkService();
    IOS_String* buffer = service == nullptr ? nullptr : TextBuffer();
    if (buffer == nullptr)
        return -1;
    buffer->Set(const_cast<char*>(""));
    long p1 = NumberOf(tag.p1);
    short state = 0;
    short result = 0;
    if (service->IsLinkKnown(p1) == 1) {
        result = service->QueryLink(kQueryLinkText, p1, NumberOf(tag.p2), NumberOf(tag.p3), buffer, &state);
    } else {
        service->NoteUnknownLink(p1);
        state = kStateUnknownLink;
        std::string visible = tag.visibleText.GrabCString();
        buffer->Set(visible.data());
    }
    if (result != 0)
        return result;
    return link.SetVisibleText(buffer->Get(), state) == 1 ? 0 : -1;
}

short CInTextBox::HandleAnchBoxTags(long start, long end)
{
    CKeepBoxSelection keep;
    lh::WideString text;
    short result = 0;
    if (start == -1) {
        result = GetText(text);
        start = 0;
    } else {
        result = GetText(text, start, end);
    }
    if (result != 0)
        return result;
    CTaggedText collector;
    std::vector<CTolvTagItem> tags = collector.CollectAnchBoxTags(lh::HostString(text));
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        long tagStart = start + tag->tagStart;
        long tagEnd = start + tag->tagEnd;
        if (DeleteTextPart(tagStart, tagEnd - tagStart) != 0)
            return -1;
        lh::PMRect bounds{0, 0, tag->width, tag->height};
        CSFile file;
        std::string name;
        bool exists = false;
        long anchored = 0;
        if (tag->picture != 0) {
            anchored = CInPictureBox::CreatePictureBox(bounds);
            if (anchored == 0 || !FindTagFile(*tag, name, file, exists))
                return -1;
            IApp_Tolvane* service = HostLinkService();
            if (exists && service != nullptr && service->LoadPictureIntoBox(anchored, name.data(), 0) != 0) {
                CInPictureBox picture;
                if (picture.Initalize(anchored) == 0)
                    picture.AdjustPicture(tag->adjustOption);
            }
        } else {
            anchored = CreateTextBox(bounds);
            if (anchored == 0 || !FindTagFile(*tag, name, file, exists))
                return -1;
            lh::Database* db = Document();
            if (exists && db != nullptr) {
                lh::UID placed = lh::PlaceFileInFrame(*db, file.path, db->Get(static_cast<lh::UID>(anchored))->parent,
                                                      {0, 0, 100, 100});
                if (placed != lh::kInvalidUID) {
                    CInPictureBox replacer;
                    if (replacer.CreateAndProcessReplaceCmd(db, static_cast<lh::UID>(anchored), placed, 0) != lh::kSuccess)
                        return -1;
                    CInTextBox fit;
                    if (tag->adjustOption != 0 && fit.Initalize(anchored) == 0)
                        fit.AdjustText(tag->adjustOption);
                }
            }
        }
        lh::UIDRef frame{Document(), static_cast<lh::UID>(anchored)};
        lh::UIDRef inlineObject;
        if (InsertInline(tagStart, frame, &inlineObject) != 0)
            return -1;
        if (tag->number == 0) {
            lh::UIDRef story = GetTextModel();
            if (story.IsNull() || inlineObject.IsNull())
                return -1;
            lh::PMReal ascent = lh::AscentAt(*story.db, story.uid, static_cast<int32_t>(tagStart));
            lh::PMRect stroke;
            if (!CInBox::StrokeBounds(*frame.db, frame.uid, &stroke))
                return -1;
            std::unique_ptr<lh::Command> offset = lh::CreateCommand(lh::kInlineOffsetCmdClass);
            if (offset == nullptr)
                return -1;
            offset->SetItemList(lh::UIDList(story.db, {inlineObject.uid}));
            offset->Data().real = -(stroke.Height() - ascent);
            if (lh::ProcessCommand(offset.get()) != lh::kSuccess)
                return -1;
            inChangeTextWrapMode(frame, kWrapBoundingBox);
        }
    }
    return 0;
}

short CInTextBox::InsertInline(long position, const lh::UIDRef& frame, lh::UIDRef* inlineObject)
{
    lh::UIDRef story = GetTextModel();
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kPlaceInlineCmdClass);
    if (story.IsNull() || frame.IsNull() || cmd == nullptr || position < 0 || position > INT32_MAX)
        return -1;
    // The host's inline command puts the anchor character in the text itself.
    cmd->SetName("Put Inline");
    cmd->SetItemList(lh::UIDList(story.db, {story.uid}));
    cmd->Data().start = static_cast<int32_t>(position);
    cmd->Data().target = frame;
    if (lh::ProcessCommand(cmd.get()) != lh::kSuccess)
        return -1;
    if (inlineObject != nullptr)
        *inlineObject = cmd->GetResultList().GetRef(0);
    return 0;
}

short CInTextBox::InsertBoxAnchored(long box, long position)
{
    lh::Database* db = Document();
    if (db == nullptr || box <= 0 || box > INT32_MAX)
        return -1;
    return InsertInline(position, {db, static_cast<lh::UID>(box)});
}
