// UInHiddenLink.cpp — CInHiddenLink, the hidden links of one type in the story of a text frame.
#include "InHiddenLink.h"

#include <cstring>
#include <string>
#include <vector>

#include "CSSequencePtr.h"
#include "HidTxtCommands.h"
#include "HidTxtFacade.h"
#include "InLayoutQueries.h"
#include "InTextFrames.h"
#include "layouthost/LHTextModel.h"

// Finds, creates, changes and deletes hidden links of one type in a frame's story, a link being an
// open marker's anchor, the visible text and a close marker's anchor. Initalize comes first and
// fixes document, type and frame. A link is then selected, by offset or through
// SetupNextHiddenLink and NextHiddenLink, and the getters, setters and DeleteHiddenLink work on
// that selection. HandleTolv3Tags turns tags in a link's visible text into inner links, while
// ReplaceHiddenByTag turns links back into tags. This counter tells an outermost SetVisibleTextW
// call from a nested one.
int32_t CInHiddenLink::callCountSetVisible = 0;

namespace {

constexpr char16_t kLinkStringHead[] = u"TOlv1\t";
constexpr char16_t kLinkTagHead[] = u"TOLV3_B(";
constexpr char16_t kLinkTagEnd[] = u"TOLV_E";
constexpr int32_t kLinkTagEndLength = 6;

// The fields of a link string, split at its tabs.
std::vector<lh::WideString> Fields(const lh::WideString& text)
{
    std::vector<lh::WideString> out;
    size_t from = 0;
    for (;;) {
        size_t tab = text.find(u'\t', from);
        // Empty fields are kept, so that a field's position keeps its meaning: "a", two tabs and
        // "b" give three fields, the middle one empty. A text without tabs is one field.
        out.push_back(text.substr(from, tab == lh::WideString::npos ? lh::WideString::npos : tab - from));
        if (tab == lh::WideString::npos)
            return out;
        from = tab + 1;
    }
}

// Where a hidden text's anchor stands now; -1 when it has none.
int32_t AnchorOf(const lh::UIDRef& hiddenText)
{
    int32_t start = -1, length = 0;
    if (hiddenText.IsNull() || HidTxtModel(hiddenText).GetAnchorTextRange(start, length) == 0)
        return -1;
    return start;
}

lh::UIDRef HiddenTextAt(const lh::UIDRef& story, int32_t index)
{
    std::unique_ptr<HidTxtModel> model = HidTxtCommands().Query(story, index);
    return model == nullptr ? lh::UIDRef() : model->GetRef();
}

// Copies the bytes and their terminating zero when they fit into `length` bytes.
short CopyOut(const std::string& bytes, char* buffer, long length)
{
    if (length < 0 || bytes.size() > static_cast<size_t>(length))
        return 0;
    memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return 1;
}

}  // namespace

// Lays the code's bytes in memory high byte first and reads them in the machine's order, the exact
// reverse of what Initalize does. On a little-endian machine 0x01020304 becomes 0x04030201, and
// Initalize turns it back.
uint32_t HiddenLinkTypeArgument(uint32_t typeCode)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(typeCode >> 24), static_cast<unsigned char>(typeCode >> 16),
                                    static_cast<unsigned char>(typeCode >> 8), static_cast<unsigned char>(typeCode)};
    uint32_t native = 0;
    memcpy(&native, bytes, sizeof native);
    return native;
}

// The object deletes itself, so this is for instances made with new; one on the stack, such as the
// inner link in HandleTolv3Tags, must not be released.
void CInHiddenLink::Release()
{
    delete this;
}

short CInHiddenLink::Initalize(long frameUID, long typeCode, long, long openIndex, long closeIndex)
{
    // The frame's UID is taken to belong to the document in front at this moment, and later calls
    // keep using that document.
    mDocument = inGetFrontDocument();
    // The code's characters lie in memory in reading order: read them back big-endian.
    const uint32_t native = static_cast<uint32_t>(typeCode);
    unsigned char bytes[4];
    memcpy(bytes, &native, sizeof bytes);
    mTypeCode = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    mOpenIndex = static_cast<int32_t>(openIndex);
    mCloseIndex = static_cast<int32_t>(closeIndex);
    mFrame = static_cast<lh::UID>(frameUID);
    mStory = GetTextModel();
    return mStory.IsNull() ? -1 : 0;
}

lh::UIDRef CInHiddenLink::GetTextModel() const
{
    if (mDocument == nullptr)
        return {};
    return inGetTextModelRefFromBox({mDocument, mFrame});
}

void CInHiddenLink::Select(const CHiddenItem& open, const CHiddenItem& close)
{
    mOpenItem = open;
    mCloseItem = close;
    mOpenIndex = open.textIndex;
    mCloseIndex = close.textIndex;
    mHasSelection = true;
}

// Returns 0 on success as well, so the result says nothing about whether links exist;
// NextHiddenLink tells that.
short CInHiddenLink::SetupNextHiddenLink()
{
    mIterationIndex = -1;
    mHelper.ClearList();
    lh::UIDRef story = GetTextModel();
    if (story.IsNull())
        return 0;
    mHelper.CollectHiddenLinks(story, static_cast<long>(mTypeCode), 0, -1);
    // The walk starts at the last marker. Going backward lets a caller edit the link it was just
    // given without shifting the collected offsets of links that end before it.
    mIterationIndex = static_cast<int32_t>(mHelper.Items().size()) - 1;
    return 0;
}

short CInHiddenLink::NextHiddenLink()
{
    ClearSelection();
    while (mIterationIndex >= 0 && static_cast<size_t>(mIterationIndex) < mHelper.Items().size()) {
        const CHiddenItem entry = mHelper.Items()[static_cast<size_t>(mIterationIndex)];
        --mIterationIndex;
        if (entry.IsClose() == 0)
            continue;
        // Searching from one before the close marker keeps the marker from finding itself. Markers
        // open 2, close 8, open 12, close 20 give the link 12 to 20 first, then 2 to 8; a close
        // marker without an open one right before it is skipped.
        if (const CHiddenItem* open = mHelper.FindOpenItem(static_cast<long>(entry.typeCode), entry.textIndex - 1)) {
            Select(*open, entry);
            return 1;
        }
    }
    return 0;
}

// Without a selection the result is 0, which is also a possible offset, so callers need to know
// that a link is selected.
long CInHiddenLink::GetOpenParenOffset()
{
    return HasSelection() ? mOpenIndex : 0;
}

long CInHiddenLink::GetCloseParenOffset()
{
    return HasSelection() ? mCloseIndex : 0;
}

short CInHiddenLink::IsOffsetBetweenParen(long index)
{
    return SelectHiddenLinkFromOffset(index);
}

// Looks forward for the link's close marker, then backward from it for the open one. The earlier
// selection is dropped first, so a failed search leaves none.
short CInHiddenLink::SelectHiddenLinkFromOffset(long index)
{
    ClearSelection();
    lh::UIDRef story = GetTextModel();
    if (story.IsNull())
        return 0;
    CInHidTxtHelper scan;
    scan.SetupNextHiddenItem(story, 1, index, static_cast<long>(mTypeCode), -1);
    CHiddenItem close;
    if (scan.NextHiddenItem(close) == 0)
        return 0;
    // A link's own open marker counts as inside it: its close marker is the next one.
    if (close.IsOpen() != 0 && close.textIndex == index && scan.NextHiddenItem(close) == 0)
        return 0;
    // An open marker here means that the index lies before the next link, not in it. With markers
    // at 4 and 9, index 3 ends here, while 4 to 9 select the link.
    if (close.IsClose() == 0)
        return 0;
    scan.SetupNextHiddenItem(story, 0, close.textIndex - 1, static_cast<long>(mTypeCode), -1);
    CHiddenItem open;
    if (scan.NextHiddenItem(open) == 0 || open.IsOpen() == 0)
        return 0;
    Select(open, close);
    return 1;
}

short CInHiddenLink::SetHiddenLink(char* linkString)
{
    lh::UIDRef story = GetTextModel();
    if (!HasSelection() || linkString == nullptr || story.IsNull())
        return 0;
    HidTxtCommands commands;
    std::unique_ptr<HidTxtModel> marker = commands.Query(story, mOpenIndex);
    if (marker == nullptr)
        return 0;
    lh::HostString text;
    // The marker is built anew with the type code of the selected open item, so only the link
    // string in it changes.
    CInHidTxtHelper::MakeHiddenText(lh::HostString::FromSystem(linkString), 0, static_cast<long>(mOpenItem.typeCode), text);
    return commands.ModifyHiddenText(marker.get(), text.Text()) == lh::kSuccess ? 1 : 0;
}

short CInHiddenLink::GetHiddenLink(char* buffer, long length)
{
    if (!HasSelection() || buffer == nullptr)
        return 0;
    return CopyOut(mOpenItem.linkString.GrabCString(), buffer, length);
}

short CInHiddenLink::GetVisibleText(lh::HostString& out)
{
    lh::UIDRef story = GetTextModel();
    if (!HasSelection() || story.IsNull())
        return 0;
    // Each marker takes one character of the story: with markers at 4 and 9 the visible text is
    // the four characters 5 to 8. Adjacent markers give 0 and an empty text.
    const int32_t length = mCloseIndex - mOpenIndex - 1;
    out.SetText(length > 0 ? lh::ReadText(*story.db, story.uid, mOpenIndex + 1, length) : lh::WideString());
    return 1;
}

short CInHiddenLink::GetVisibleText(char* buffer, long length, long flags)
{
    if (!HasSelection() || buffer == nullptr)
        return 0;
    lh::HostString text;
    if ((flags & kHiddenLinkTaggedText) != 0) {
        // From the open marker's anchor up to the close marker's.
        CTaggedText tagged;
        if (tagged.Export({mDocument, mFrame}, text, mOpenIndex, mCloseIndex - mOpenIndex - 1,
                          (flags & kHiddenLinkUTF8) != 0 ? 1 : 0) != lh::kSuccess)
            return 0;
    } else if (GetVisibleText(text) == 0) {
        return 0;
    }
    return CopyOut((flags & kHiddenLinkUTF8) != 0 ? text.GetUTF8() : text.GrabCString(), buffer, length);
}

// Counts bytes in the system encoding, without a terminating zero. The same text as UTF-8 or as
// tagged text can have another length.
long CInHiddenLink::GetVisibleTextLength()
{
    lh::HostString text;
    if (GetVisibleText(text) == 0)
        return 0;
    return static_cast<long>(text.GrabCString().size());
}

short CInHiddenLink::SetVisibleText(char* text, long flags)
{
    if (text == nullptr)
        return 0;
    lh::WideString wide = (flags & kHiddenLinkUTF8) != 0 ? lh::UTF8ToWide(text) : lh::HostString::FromSystem(text).Text();
    return SetVisibleTextW(wide, flags);
}

short CInHiddenLink::SetVisibleTextW(const lh::WideString& text, long flags)
{
    if (!HasSelection())
        return 0;
    CInCallDepthCount depth(&callCountSetVisible);
    // An empty text has nothing to import, so the tagged flag is dropped and the call just empties
    // the link.
    if (text.empty())
        flags = (flags & ~kHiddenLinkTaggedText) | kHiddenLinkPlainText;
    lh::UIDRef story = GetTextModel();
    if (story.IsNull())
        return 0;
    const int32_t o = mOpenIndex, c = mCloseIndex, n = c - o - 1;
    // Both markers are held by reference before any edit, because their offsets go stale: with
    // markers at 4 and 9, putting ten characters in place of the four moves the close marker to
    // 15.
    const lh::UIDRef openText = HiddenTextAt(story, o);
    const lh::UIDRef closeText = HiddenTextAt(story, c);
    if (n > 0 && lh::ProcessDeleteText(*story.db, story.uid, o + 1, n) != lh::kSuccess)
        return 0;
    if ((flags & kHiddenLinkPlainText) != 0 && !text.empty() &&
        lh::ProcessInsertText(*story.db, story.uid, o + 1, text) != lh::kSuccess)
        return 0;
    if ((flags & kHiddenLinkTaggedText) != 0) {
        CTaggedText tagged;
        lh::HostString tagText(text);
        if (tagged.Import({mDocument, mFrame}, tagText, o + 1, 1, (flags & kHiddenLinkUTF8) != 0 ? 1 : 0) != lh::kSuccess)
            return 0;
        // The index just behind the open marker lies within the link whatever was imported, so
        // HandleTolv3Tags can select the link afresh with its new close offset.
        if (HandleTolv3Tags(o + 1) != 0 || HandleHiddenLinkAnchBox(closeText, openText) != 0)
            return 0;
    }
    AssignParaStyleToHiddenText(closeText, openText);
    // The text between the markers changed length: the selection follows the markers, so
    // that the link can be read or deleted right after.
    const int32_t open = AnchorOf(openText), close = AnchorOf(closeText);
    // If a marker can't be found any more, the old selection is left as it was.
    if (open >= 0 && close > open) {
        CHiddenItem openItem = mOpenItem, closeItem = mCloseItem;
        openItem.textIndex = open;
        closeItem.textIndex = close;
        Select(openItem, closeItem);
    }
    // Only the outermost call adjusts the frame; a nested one leaves that to it.
    if (callCountSetVisible == 1) {
        std::unique_ptr<CInHiddenLinkFrame> frame = OpenHiddenLinkFrame(mFrame);
        if (frame == nullptr || frame->AdjustAutomaticTextFrame() != 0)
            return 0;
    }
    return 1;
}

short CInHiddenLink::HandleHiddenLinkAnchBox(const lh::UIDRef& closeText, const lh::UIDRef& openText)
{
    const int32_t open = AnchorOf(openText), close = AnchorOf(closeText);
    if (open < 0 || close < 0)
        return -1;
    std::unique_ptr<CInHiddenLinkFrame> frame = OpenHiddenLinkFrame(mFrame);
    if (frame == nullptr)
        return -1;
    // The range starts behind the open marker and is given with the close marker's offset as its
    // end, both looked up after the import moved them.
    return frame->HandleAnchBoxTags(open + 1, close);
}

void CInHiddenLink::AssignParaStyleToHiddenText(const lh::UIDRef& closeText, const lh::UIDRef& openText)
{
    // The marker texts go back to the document's root styles, whatever paragraph their
    // anchors now stand in.
    HidTxtCommands commands;
    for (const lh::UIDRef& hidden : {closeText, openText})
        if (!hidden.IsNull())
            commands.ClearHiddenTextStyle(hidden, lh::kInvalidUID);
}

// Returns 0 both when the link holds no tags and when all of them were converted, and -1 when the
// index is in no link or a step fails.
short CInHiddenLink::HandleTolv3Tags(long index)
{
    lh::HostString visible;
    if (SelectHiddenLinkFromOffset(index) == 0 || GetVisibleText(visible) == 0)
        return -1;
    lh::UIDRef story = GetTextModel();
    CTaggedText parser;
    std::vector<CTolvTagItem>& tags = parser.CollectTolv3Tags(visible);
    if (tags.empty())
        return 0;
    // The parser counts from the start of the visible text, one behind the open marker: with that
    // marker at 4, a tag at 2 stands at 7 in the story.
    const int32_t base = mOpenIndex + 1;
    // From the last tag to the first, so that the edits leave the earlier offsets valid.
    for (size_t i = tags.size(); i-- > 0;) {
        CTolvTagItem item = tags[i];
        // The inner link has its own type, and CreateLink looks just at markers of that type, so a
        // surrounding link of another type does not stand in its way.
        CInHiddenLink inner;
        const long innerType = static_cast<long>(HiddenLinkTypeArgument(kInnerLinkType));
        if (inner.Initalize(static_cast<long>(mFrame), innerType, innerType, 0, 0) != 0)
            return -1;
        // The fields come out as head, p1, p2, an empty one and p3. ReplaceHiddenByTag reads
        // fields 1, 2 and 4, so the two must change together.
        lh::HostString linkString(kLinkStringHead + item.p1.Text() + u"\t" + item.p2.Text() + u"\t\t" + item.p3.Text());
        item.tagStart += base;
        item.tagEnd += base;
        item.textStart += base;
        std::unique_ptr<CInHiddenLinkFrame> frame = OpenHiddenLinkFrame(mFrame);
        if (frame == nullptr)
            return -1;
        const int32_t head = item.textStart - item.tagStart;
        if (lh::ProcessDeleteText(*story.db, story.uid, item.tagStart, head) != lh::kSuccess)
            return -1;
        // Makes CreateLink test the tag's last character instead of the index behind it. When
        // another tag follows directly, it is a link by now with its open marker at that index,
        // and the test would refuse this one.
        inner.mInternalCall = 1;
        // Take "TOLV3_B(a,b,c)xyTOLV_E" at 5, with tagEnd 27 and a head of 14. Without the head
        // the range is 5 to 13; the new markers land at 5 and 14, and the closing keyword at 8 to
        // 13, so its deletion starts at 27 - 14 - 5 = 8.
        short created = inner.CreateLink(&linkString, item.tagStart, item.tagEnd - head);
        inner.mInternalCall = 0;
        if (created == 0)
            return -1;
        // The closing keyword now lies between the visible text and the new close marker.
        if (lh::ProcessDeleteText(*story.db, story.uid, item.tagEnd - head - (kLinkTagEndLength - 1), kLinkTagEndLength) !=
            lh::kSuccess)
            return -1;
        if (frame->ExecuteQueryForLink(inner, item, item.tagStart) != 0)
            return -1;
    }
    return 0;
}

short CInHiddenLink::CreateHiddenLink(char* linkString, long start, long end)
{
    if (linkString == nullptr)
        return CreateLink(nullptr, start, end);
    lh::HostString text = lh::HostString::FromSystem(linkString);
    return CreateLink(&text, start, end);
}

// The flag holds for this one call and shifts CreateLink's test of the end back by one, which
// permits a range that ends right at the next link's open marker.
short CInHiddenLink::CreateHiddenLinkInternal(char* linkString, long start, long end)
{
    mInternalCall = 1;
    short created = static_cast<IOS_HiddenLink*>(this)->CreateHiddenLink(linkString, start, end);
    mInternalCall = 0;
    return created;
}

short CInHiddenLink::CreateLink(const lh::HostString* linkString, long start, long end)
{
    // A range that starts or ends inside a link of this type, or holds a marker of it.
    if (IsOffsetBetweenParen(start) == 1 || IsOffsetBetweenParen(end - mInternalCall) == 1)
        return 0;
    lh::UIDRef story = GetTextModel();
    // A range that ends before it starts would put the close marker in front of the open one.
    if (story.IsNull() || end < start)
        return 0;
    CInHidTxtHelper scan;
    // The range excludes end itself, and with start equal to end it is empty, so a link without
    // visible text can be made.
    scan.SetupNextHiddenItem(story, 1, start, static_cast<long>(mTypeCode), end - start);
    CHiddenItem inside;
    if (scan.NextHiddenItem(inside) != 0 || linkString == nullptr)
        return 0;
    lh::HostString openMarker, closeMarker;
    CInHidTxtHelper::MakeHiddenText(*linkString, 0, static_cast<long>(mTypeCode), openMarker);
    CInHidTxtHelper::MakeHiddenText(lh::HostString(), 1, static_cast<long>(mTypeCode), closeMarker);
    if (!HidTxtFacade(story, static_cast<int32_t>(start)).CanCreateHiddenText())
        return 0;

    CSSequencePtr sequence(1);
    // The start must be an existing character of the main text; otherwise the loop ends before it
    // makes a marker.
    lh::ErrorCode err = start >= 0 && start < lh::MainThreadSpan(*story.db, story.uid) ? lh::kSuccess : lh::kFailure;
    HidTxtCommands commands;
    // The close marker goes behind the text, which the open marker's anchor moved by one.
    const struct {
        int32_t at;
        const lh::HostString& text;
    } markers[] = {{static_cast<int32_t>(start), openMarker}, {static_cast<int32_t>(end + 1), closeMarker}};
    // The order matters, as the second position counts on the first marker being in place. For
    // start 4 and end 8 the open marker takes 4, the text moves to 5 through 8, and the close
    // marker goes in at 9.
    for (const auto& marker : markers) {
        if (err != lh::kSuccess)
            break;
        std::unique_ptr<HidTxtModel> created = commands.Create(story, marker.at);
        err = created == nullptr ? lh::kFailure : commands.ClearHiddenTextStyle(created.get(), lh::kInvalidUID);
        if (err == lh::kSuccess)
            err = commands.ModifyHiddenText(created.get(), marker.text.Text());
    }
    sequence.SetState(err);
    return err == lh::kSuccess ? 1 : 0;
}

short CInHiddenLink::DeleteHiddenLink()
{
    lh::UIDRef story = GetTextModel();
    if (!HasSelection() || story.IsNull() || !HidTxtFacade(story, mCloseIndex).CanDeleteHiddenText())
        return 0;
    lh::ErrorCode err;
    {
        CSSequencePtr sequence(1);
        // The link's own deletions need no verify step and no question to the link service.
        CInHidTxtHelper::sInsideVerifyCmd = 1;
        // The close marker goes first. Deleting the open one at 4 would move a close marker from 9
        // to 8, and mCloseIndex would point behind it.
        err = lh::ProcessDeleteText(*story.db, story.uid, mCloseIndex, 1);
        if (err == lh::kSuccess)
            err = lh::ProcessDeleteText(*story.db, story.uid, mOpenIndex, 1);
        // Reset on failure as well: the flag is static, and left at 1 it would keep CountVerify
        // from queuing verify commands for later deletions.
        CInHidTxtHelper::sInsideVerifyCmd = 0;
        sequence.SetState(err);
    }
    ClearSelection();
    return err == lh::kSuccess ? 1 : 0;
}

void CInHiddenLink::ReplaceHiddenByTag(lh::UID frame)
{
    const long type = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
    if (Initalize(static_cast<long>(frame), type, type, -1, -1) != 0)
        return;
    SetupNextHiddenLink();
    while (NextHiddenLink() != 0) {
        std::vector<lh::WideString> fields = Fields(mOpenItem.linkString.Text());
        // A link string with fewer than three fields lacks the tag's first two parameters; such a
        // link stays hidden.
        if (fields.size() < 3)
            continue;
        lh::HostString visible;
        GetVisibleText(visible);
        // The tag keeps every character of the visible text: it is written as it stands,
        // not through the 8-bit system encoding.
        lh::WideString tag = kLinkTagHead + fields[1] + u"," + fields[2] + u"," + (fields.size() > 4 ? fields[4] : u"") + u")" +
                             visible.Text() + kLinkTagEnd;
        // Written as plain text, so the tag is not parsed back into a link at once. The call also
        // moves the selection to the close marker's new offset, which DeleteHiddenLink needs.
        SetVisibleTextW(tag, kHiddenLinkPlainText);
        // Removes just the two markers, so the tag stays behind as ordinary text. Fields 1, 2 and
        // 4 of "a", "b" and "c" around the text "xy" leave "TOLV3_B(a,b,c)xyTOLV_E".
        DeleteHiddenLink();
    }
}
