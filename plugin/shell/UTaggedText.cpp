// UTaggedText.cpp — CTaggedText: the fix-ups of tagged text and the plug-in's tags in text.
#include "TaggedText.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CSSequencePtr.h"
#include "IApp_Tolvane.h"
#include "IndesignMain.h"
#include "InFixedValue.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextModel.h"

namespace {

// A link tag reads TOLV3_B(p1,p2,p3)textTOLV_E, and a box tag has the same build with its own
// keywords. The two length constants must match their closing keywords, because the collectors add
// them to find where a tag ends.
constexpr char16_t kLinkTagHead[] = u"TOLV3_B";
constexpr char16_t kLinkTagEnd[] = u"TOLV_E";
constexpr size_t kLinkTagEndLength = 6;
constexpr char16_t kBoxTagHead[] = u"ANCHBOX_1";
constexpr char16_t kBoxTagEnd[] = u"BOXEND";
constexpr size_t kBoxTagEndLength = 6;
constexpr char16_t kStyleCurHead[] = u"<ParaStyleCur:";
constexpr char16_t kStyleHead[] = u"<ParaStyle:";

// Changes only the letters a to z, so accented letters stay as they are and the length is kept.
lh::WideString Upper(lh::WideString text)
{
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

lh::WideString Trimmed(const lh::WideString& text)
{
    const lh::WideString space = u" \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == lh::WideString::npos)
        return lh::WideString();
    // The second search cannot fail, because a character other than white space was found above.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The items of a text split at a separator.
std::vector<lh::WideString> Split(const lh::WideString& text, char16_t separator)
{
    // Gives one item more than there are separators: "a,,b" yields three with an empty one in the
    // middle, and an empty text yields one empty item, so the result always has a first element.
    std::vector<lh::WideString> out;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        out.push_back(text.substr(from, at == lh::WideString::npos ? lh::WideString::npos : at - from));
        if (at == lh::WideString::npos)
            return out;
        from = at + 1;
    }
}

// A width or height as the measure adapter reads it; 0 when it is none.
lh::PMReal Measure(const lh::WideString& text)
{
    // Works on a copy in the system encoding, whose buffer the adapter gets as a plain character
    // pointer. Since 0 stands for an unreadable measure, a real size of 0 is treated the same way.
    std::string system = lh::HostString(text).GrabCString();
    CInFixedValue value;
    return value.SetWithChar(system.data()) == 0 ? value.GetAsDouble() : 0;
}

// The comma-separated item `n` (from 0) of the text; empty when the text has fewer commas.
lh::HostString Item(const lh::WideString& text, int n)
{
    // Steps over n commas: for "a,b", item 1 starts at 2 and is "b", while item 2 finds no second
    // comma and is empty.
    size_t from = 0;
    for (int i = 0; i < n; ++i) {
        size_t comma = text.find(u',', from);
        if (comma == lh::WideString::npos)
            return lh::HostString();
        from = comma + 1;
    }
    size_t comma = text.find(u',', from);
    return lh::HostString(text.substr(from, comma == lh::WideString::npos ? lh::WideString::npos : comma - from));
}

// Where the next tag from `from` on stands: its keyword at `start`, its closing keyword at
// `end`, and the first "(" and ")" of the body between them; false when there is none or
// its head is malformed.
struct TagPlace {
    // Offsets count UTF-16 units from the start of the searched text.
    size_t start, end, open, close;
};
bool NextTag(const lh::WideString& text, size_t from, const char16_t* head, const char16_t* tail, TagPlace* at)
{
    at->start = text.find(head, from);
    at->end = at->start == lh::WideString::npos ? at->start : text.find(tail, at->start);
    if (at->start == lh::WideString::npos || at->end == lh::WideString::npos)
        return false;
    at->open = text.find(u'(', at->start);
    at->close = text.find(u')', at->start);
    // A missing parenthesis has the position npos, the largest value there is, so the comparison
    // with the end rejects it without a test of its own.
    return at->open < at->end && at->close < at->end && at->open < at->close;
}

}  // namespace

// Both collectors clear and refill mTags and answer a reference to it, so one result must be used
// up before either is called again. Collecting stops at the first malformed tag and keeps those
// found before it.
std::vector<CTolvTagItem>& CTaggedText::CollectTolv3Tags(const lh::HostString& hostText)
{
    mTags.clear();
    const lh::WideString& text = hostText.Text();
    TagPlace at;
    for (size_t i = 0; NextTag(text, i, kLinkTagHead, kLinkTagEnd, &at); i = at.start + 1) {
        const size_t s = at.start, e = at.end, open = at.open, close = at.close;
        lh::WideString params = text.substr(open + 1, close - open - 1);
        CTolvTagItem item;
        item.p1 = Item(params, 0);
        item.p2 = Item(params, 1);
        item.p3 = Item(params, 2);
        // In "xTOLV3_B(a,b,c)HiTOLV_E" the tag starts at 1 and its bracket closes at 14, so the
        // visible text starts at 15. The closing keyword stands at 17, and tagEnd is 23, one past
        // the tag.
        item.visibleText = lh::HostString(text.substr(close + 1, e - close - 1));
        item.tagStart = static_cast<int32_t>(s);
        item.tagEnd = static_cast<int32_t>(e + kLinkTagEndLength);
        item.textStart = static_cast<int32_t>(close + 1);
        mTags.push_back(item);
    }
    return mTags;
}

// Reads tags of the form ANCHBOX_1(kind,width,height,path,options,number)BOXEND. With PICT as
// kind, PROP|EMBED as options and 7 as number, the item is a picture, scaled proportionally,
// embedded, with number 7. No field can contain a comma or a closing parenthesis, since these
// divide the tag.
std::vector<CTolvTagItem>& CTaggedText::CollectAnchBoxTags(const lh::HostString& hostText)
{
    mTags.clear();
    const lh::WideString& text = hostText.Text();
    TagPlace at;
    for (size_t i = 0; NextTag(text, i, kBoxTagHead, kBoxTagEnd, &at); i = at.start + 1) {
        const size_t s = at.start, e = at.end, open = at.open, close = at.close;
        std::vector<lh::WideString> fields = Split(text.substr(open + 1, close - open - 1), u',');
        if (fields.size() < 6)
            break;  // the options and the number are required
        CTolvTagItem item;
        item.picture = Upper(fields[0]) == u"PICT" ? 1 : 0;
        item.width = Measure(fields[1]);
        item.height = Measure(fields[2]);
        if (item.width == 0 || item.height == 0)
            break;
        item.filePath = lh::HostString(fields[3]);
        lh::WideString options = Upper(fields[4]);
        if (item.picture != 0) {
            item.adjustOption = kAnchBoxAdjustDefault;
            std::vector<lh::WideString> words = Split(options, u'|');
            // Only the first two option words count. Of two scaling words the later one wins, so
            // PROP|SIZEH ends as kAnchBoxAdjustSize.
            if (words.size() > 2)
                words.resize(2);
            for (const lh::WideString& raw : words) {
                lh::WideString word = Trimmed(raw);
                if (word == u"PROP")
                    item.adjustOption = kAnchBoxAdjustProportional;
                else if (word == u"SIZEH" || word == u"SIZEV")
                    item.adjustOption = kAnchBoxAdjustSize;
                else if (word == u"EMBED")
                    item.embed = 1;
            }
        } else {
            // For other boxes the options are one word, compared whole: it is neither split nor
            // trimmed.
            item.adjustOption = options == u"MOVEBOTTOM" || options == u"MOVETOP" ? kAnchBoxMoveText : 0;
        }
        // A field without leading digits gives the number 0.
        item.number = static_cast<int32_t>(std::strtol(lh::HostString(fields[5]).GrabCString().c_str(), nullptr, 10));
        item.tagStart = static_cast<int32_t>(s);
        item.tagEnd = static_cast<int32_t>(e + kBoxTagEndLength);
        mTags.push_back(item);
    }
    return mTags;
}

// Replaces a short head by the full one. Everything before the first "<" at offset 4 or later is
// dropped: in "<ASCII-WIN><Version" that is offset 11, so the text from "<Version" on is kept
// behind the new header. The text stays unchanged when the key is missing, the full header is
// already there or no second tag follows.
void CTaggedText::FixHeader(lh::HostString& text, const lh::HostString& key, const lh::HostString& header)
{
    lh::WideString t = text.Text();
    if (t.find(key.Text()) == lh::WideString::npos || t.find(header.Text()) != lh::WideString::npos)
        return;
    size_t c = t.find(u'<', 4);
    if (c == lh::WideString::npos)
        return;
    text.SetText(header.Text() + t.substr(c));
}

// Gives a text without a known head the Mac one, then adds a version part if none is found. It
// must run after FixHeader, because a short head not yet expanded would count as missing.
void CTaggedText::FixMissingHeader(lh::HostString& text, short unicode)
{
    const lh::WideString win = unicode != 0 ? kTagHeadUniWin : kTagHeadAscWin;
    const lh::WideString mac = unicode != 0 ? kTagHeadUniMac : kTagHeadAscMac;
    lh::WideString t = text.Text();
    bool hasWin = t.find(win) != lh::WideString::npos;
    bool hasMac = t.find(mac) != lh::WideString::npos;
    if (!hasWin && !hasMac)
        t.insert(0, mac);
    // The offset just behind the head, taking the head to stand at the very start of the text.
    size_t h = hasWin && !hasMac ? win.size() : mac.size();
    if (t.find(kTagHeadVersion) == lh::WideString::npos && t.find(kTagHeadPstPart) != h)
        t.insert(h, kTagHeadPstCur);
    text.SetText(t);
}

// Puts the name of the paragraph style at the insertion point into the tag. Only the part up to
// the colon is replaced, so with a style named Body "<ParaStyleCur:>" becomes "<ParaStyle:Body>".
// It changes the first such tag only, and none when no style name is found.
void CTaggedText::ProcessStyleCurTag(lh::HostString& text, const lh::UIDRef& story, long index)
{
    lh::WideString t = text.Text();
    size_t at = t.find(kStyleCurHead);
    if (at == lh::WideString::npos || story.IsNull())
        return;
    std::string style = lh::ParagraphStyleAt(*story.db, story.uid, static_cast<int32_t>(index));
    if (style.empty())
        return;
    t.replace(at, std::char_traits<char16_t>::length(kStyleCurHead), kStyleHead + lh::HostString::FromUTF8(style).Text());
    text.SetText(t);
}

// Answers 0 for success and 1 for failure, like GetExportProvider; the provider stays in the
// member for the import that follows.
short CTaggedText::GetImportProvider()
{
    mImportProvider = lh::QueryImportProvider(lh::kImportProviderService, lh::kTaggedTextImportProviderClass);
    return mImportProvider != nullptr ? 0 : 1;
}

short CTaggedText::GetExportProvider()
{
    mExportProvider = lh::QueryExportProvider(lh::kExportProviderService, lh::kTaggedTextExportProviderClass);
    return mExportProvider != nullptr ? 0 : 1;
}

lh::ErrorCode CTaggedText::CreateAndProcessDeleteStory(const lh::UIDRef& story)
{
    return story.IsNull() ? lh::kFailure : lh::ProcessDeleteStory(*story.db, story.uid);
}

namespace {

// The story a frame shows; the null reference when it shows none.
lh::UIDRef StoryOfFrame(const lh::UIDRef& frame)
{
    // A frame can lack a story, so the class of the referenced object is checked before the
    // reference is handed out.
    const lh::Object* o = frame.IsNull() ? nullptr : frame.db->Get(frame.uid);
    if (o == nullptr || frame.db->GetClass(o->story) != lh::kStoryClass)
        return {};
    return {frame.db, o->story};
}

}  // namespace

int32_t CTaggedText::Import(const lh::UIDRef& frame, lh::HostString& text, long index, short adoptStyle, short unicode)
{
    lh::UIDRef story = StoryOfFrame(frame);
    if (story.IsNull())
        return lh::kFailure;
    return ImportToModel(story, frame, text, index, adoptStyle, unicode);
}

// Imports by a detour: the filter fills a temporary story, its result is checked, and only then is
// the text pasted into the target at index. A failing filter therefore leaves the target
// unchanged. The caller's text is edited on the way, with heads, style tag and sentinel, so it
// should not be imported a second time.
int32_t CTaggedText::ImportToModel(const lh::UIDRef& story, const lh::UIDRef&, lh::HostString& text, long index,
                                   short adoptStyle, short unicode)
{
    FixHeader(text, lh::HostString(u"<ASCII-WIN>"), lh::HostString(kTagHeadAscWin));
    FixHeader(text, lh::HostString(u"<ASCII-MAC>"), lh::HostString(kTagHeadAscMac));
    FixMissingHeader(text, unicode);
    // A mark at the very end of the text. If it does not arrive in the temporary story, the filter
    // has not carried the text through to its end.
    if (unicode != 0)
        text.Append(lh::HostString(kTagSentinel));
    ProcessStyleCurTag(text, story, index);

    // The temporary story is made in the document of the front view, so the import fails without
    // one, even when the target story is known.
    lh::LayoutView* view = lh::Application::Get().FrontView();
    if (view == nullptr || view->document == nullptr)
        return lh::kFailure;
    mLayout = {view->document, view->ActiveSpreadLayer()};
    std::vector<uint8_t> stream;
    if (unicode != 0) {
        // Two bytes for each UTF-16 unit, in the machine's byte order.
        stream.resize(text.Text().size() * 2);
        if (!stream.empty())
            memcpy(stream.data(), text.Text().data(), stream.size());
    } else {
        std::string bytes = text.GrabCString();
        stream.assign(bytes.begin(), bytes.end());
    }
    if (GetImportProvider() != 0)
        return lh::kFailure;

    // Opened before the first change to a document and alive until the return, so it spans the
    // temporary story, the style change, the paste and the clean-up.
    CSSequencePtr sequence(1);
    // The link service says whether the user is to see alerts; without one the filter runs
    // without them and a failure is only answered.
    IApp_Tolvane* links = gIndesignMain == nullptr ? nullptr : gIndesignMain->LinkService();
    short alertsWanted = links == nullptr ? 0 : links->AlertsWanted();
    lh::UID temp = lh::kInvalidUID;
    mImportProvider->ImportToNewStory(stream, lh::kTaggedTextFormat, *mLayout.db, alertsWanted != 0 ? 1 : 0, &temp);
    int32_t result = lh::kFailure;
    if (temp != lh::kInvalidUID) {
        lh::Database& db = *mLayout.db;
        // Leaves the last position of the story out of the copy: a span of 21 gives n = 20, and
        // the sentinel, when there is one, must fill the end of those 20.
        int32_t n = lh::MainThreadSpan(db, temp) - 1;
        const int32_t sentinel = static_cast<int32_t>(std::char_traits<char16_t>::length(kTagSentinel));
        if (db.GetClass(temp) != lh::kStoryClass) {
            result = kTaggedTextFilterFailed;
        } else if (unicode != 0 && (n < sentinel || lh::ReadText(db, temp, n - sentinel, sentinel) != kTagSentinel)) {
            // Reached when the text is shorter than the sentinel or does not end with it. The
            // length is tested first, so that the read never starts at a negative position.
            result = kTaggedTextFilterFailed;
        } else {
            if (unicode != 0)
                n -= sentinel;
            std::shared_ptr<lh::PasteData> paste = lh::CopyRange(db, temp, 0, n);
            // Failures from here on are answered as kFailure, not kTaggedTextFilterFailed, so they
            // bring neither the alert nor the log entry below.
            result = paste == nullptr || story.IsNull() || story.db->GetClass(story.uid) != lh::kStoryClass ? lh::kFailure
                                                                                                              : lh::kSuccess;
            if (result == lh::kSuccess && adoptStyle != 0) {
                // The style goes to the paragraph before the insertion point, at index - 1; at
                // index 0 there is none, and the import fails.
                if (index < 1) {
                    result = lh::kFailure;
                } else {
                    std::string imported = lh::ParagraphStyleAt(db, temp, 0);
                    // Applied only when the names differ, which spares the target a change without
                    // effect.
                    if (imported != lh::ParagraphStyleAt(*story.db, story.uid, static_cast<int32_t>(index - 1)))
                        result = lh::ProcessApplyParagraphStyle(*story.db, story.uid, static_cast<int32_t>(index - 1), 1, imported);
                }
            }
            if (result == lh::kSuccess)
                result = lh::ProcessPasteData(*story.db, story.uid, static_cast<int32_t>(index), paste);
        }
    }
    sequence.SetState(result);
    // Deleted whatever the result, as the temporary story would otherwise stay in the user's
    // document. The sequence has its state by now, so a failed deletion does not alter the answer.
    if (temp != lh::kInvalidUID)
        CreateAndProcessDeleteStory({mLayout.db, temp});
    // Waits until the temporary story is gone. With alerts switched off the failure is still
    // logged; without a link service only the result tells of it.
    if (result == kTaggedTextFilterFailed && links != nullptr) {
        if (alertsWanted != 0)
            lh::Application::Get().ShowAlert(lh::kWarningAlert, lh::HostString::FromUTF8(kFilterFailedAlert));
        char logText[] = "Tag Filter Import failed.";
        links->LogError(2, 2000, logText);
    }
    return result;
}

// Writes a range of the frame's story as tagged text. lastOffset is counted from start and
// included: start 10 with lastOffset 4 exports positions 10 to 14, so the end is 15. A start of -1
// takes the whole story. The output is emptied first and stays empty on failure.
int32_t CTaggedText::Export(const lh::UIDRef& frame, lh::HostString& out, long start, long lastOffset, short unicode)
{
    out.Clear();
    if (GetExportProvider() != 0)
        return lh::kFailure;
    // Sets a value outside this object that is not put back, so each export must set it before it
    // runs.
    lh::TaggedTextExportEncoding() = unicode != 0 ? 4 : 1;
    lh::UIDRef story = StoryOfFrame(frame);
    if (story.IsNull())
        return lh::kFailure;
    int32_t from = static_cast<int32_t>(start), to = static_cast<int32_t>(start + lastOffset + 1);
    if (start == -1) {
        from = 0;
        to = lh::MainThreadSpan(*story.db, story.uid);
    }
    std::vector<uint8_t> stream;
    if (!mExportProvider->CanExportThisFormat(*story.db, story.uid, lh::kTaggedTextFormat) ||
        mExportProvider->ExportToStream(*story.db, story.uid, from, to, lh::kTaggedTextFormat, stream) != lh::kSuccess ||
        stream.empty())
        return lh::kFailure;
    if (unicode != 0) {
        // A stray last byte is dropped: 7 bytes give 3 characters.
        lh::WideString wide(stream.size() / 2, u'\0');
        memcpy(wide.data(), stream.data(), wide.size() * 2);
        out.SetText(wide);
    } else {
        // The size goes along because the stream has no terminating zero.
        out = lh::HostString::FromSystem(reinterpret_cast<const char*>(stream.data()), static_cast<long>(stream.size()));
    }
    return lh::kSuccess;
}

// Remembers the tab stops at the start of the frame's story for a later SetTabPositions. A frame
// without a story clears what was remembered before, and 1 says that there is nothing to apply.
int32_t CTaggedText::CopyTabPositionsFromDestination(const lh::UIDRef& frame)
{
    lh::UIDRef story = StoryOfFrame(frame);
    mTabPositions = story.IsNull() ? std::vector<lh::PMReal>() : lh::TabStopsAt(*story.db, story.uid, 0);
    return mTabPositions.empty() ? 1 : 0;
}

lh::ErrorCode CTaggedText::SetTabPositions(const lh::UIDRef& frame)
{
    lh::UIDRef story = StoryOfFrame(frame);
    if (story.IsNull())
        return lh::kFailure;
    // With no stops remembered the target keeps its own, and this counts as success.
    if (mTabPositions.empty())
        return lh::kSuccess;
    // The range reaches the story's last paragraph, so every paragraph takes the stops.
    return lh::ProcessApplyTabStops(*story.db, story.uid, 0, lh::StoryTextLength(*story.db, story.uid), mTabPositions);
}
