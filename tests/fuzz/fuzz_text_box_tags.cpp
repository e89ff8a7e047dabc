// fuzz_text_box_tags.cpp — fuzz target of the tags in a story's text that the text box turns
// into hidden links and anchored frames, as after a text is loaded. The first byte chooses:
// bit 0 clear, link tags, with the link service knowing every link (bit 1, it answers
// "Answer") or none (each link shows its tag's own text); bit 0 set, anchored-box tags. The rest
// is the story's text in UTF-8.
// Oracle, from the tags the collector finds in the text (when they do not overlap): after a
// conversion that succeeds, each link tag has become one link (an open marker holding the
// tag's link string, the link's text, a close marker) and the rest of the text is as it was;
// each anchored-box tag has become one inline frame of the tag's size on an anchor character,
// and the rest of the text is as it was.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FakeCore.h"
#include "HidTxtCommands.h"
#include "IApp_Tolvane.h"
#include "IOS_String.h"
#include "InHidTxtHelper.h"
#include "InHiddenLink.h"
#include "InTextBox.h"
#include "IndesignMain.h"
#include "TaggedText.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/testing.h"
#include "null_link_service.h"

namespace {

const char kAnswer[] = "Answer";

// A link service that knows every link or none; known links read as kAnswer in plain text.
class Links final : public NullLinkService {
public:
    explicit Links(bool known) : mKnown(known) {}
    short QueryLink(long, long, long, long, IOS_String* text, short* state) override
    {
        if (text != nullptr)
            text->Set(const_cast<char*>(kAnswer));
        if (state != nullptr)
            *state = kHiddenLinkPlainText;
        return 0;
    }
    short ReadLinkFlags(long, long* flags) override
    {
        *flags = 0;
        return 1;
    }
    short RebuildTableWanted() override { return 1; }
    short CompleteFileName(IOS_String*) override { return 1; }
    short IsLinkKnown(long) override { return mKnown ? 1 : 0; }

private:
    bool mKnown;
};

// The text as the system's 8-bit encoding carries it.
lh::WideString InSystemEncoding(const lh::HostString& text)
{
    return lh::HostString::FromSystem(text.GrabCString().c_str()).Text();
}

bool Overlap(const std::vector<CTolvTagItem>& tags)
{
    for (size_t i = 1; i < tags.size(); ++i)
        if (tags[i].tagStart < tags[i - 1].tagEnd)
            return true;
    return false;
}

lh::WideString StoryText(lh::Database& db, lh::UID story)
{
    return lh::ReadText(db, story, 0, lh::StoryTextLength(db, story));
}

void LinkTags(CInTextBox& box, lh::Database& db, lh::UID story, const lh::WideString& text, bool known)
{
    CTaggedText collector;
    const std::vector<CTolvTagItem> tags = collector.CollectTolv3Tags(lh::HostString(text));
    if (box.HandleTolv3Tags() != 0 || Overlap(tags))
        return;
    lh::WideString want;
    std::vector<std::pair<short, lh::WideString>> wantMarkers;
    int32_t at = 0;
    for (const CTolvTagItem& tag : tags) {
        want += text.substr(static_cast<size_t>(at), static_cast<size_t>(tag.tagStart - at));
        want += lh::kOwnedItemAnchor;
        want += known ? lh::HostString::FromSystem(kAnswer).Text() : InSystemEncoding(tag.visibleText);
        want += lh::kOwnedItemAnchor;
        at = tag.tagEnd;
        lh::HostString linkString(u"TOlv1\t");
        for (const lh::HostString* part : {&tag.p1, &tag.p2})
            linkString.Append(*part), linkString.Append(lh::HostString(u"\t"));
        linkString.Append(lh::HostString(u"\t"));
        linkString.Append(tag.p3);
        wantMarkers.push_back({0, InSystemEncoding(linkString)});
        wantMarkers.push_back({1, lh::WideString()});
    }
    want += text.substr(static_cast<size_t>(at));
    if (StoryText(db, story) != want)
        abort();   // each tag is its link's markers around its text; nothing else changed

    CInHidTxtHelper helper;
    helper.CollectHiddenLinks({&db, story}, -1, 0, -1);
    std::vector<std::pair<short, lh::WideString>> markers;
    for (const CHiddenItem& item : helper.Items()) {
        if (item.typeCode != kDefaultLinkType)
            abort();
        markers.push_back({item.kind, item.linkString.Text()});
    }
    if (markers != wantMarkers)
        abort();   // one link a tag, holding the tag's link string
}

void AnchoredBoxTags(CInTextBox& box, lh::Database& db, lh::UID story, const lh::WideString& text)
{
    CTaggedText collector;
    const std::vector<CTolvTagItem> tags = collector.CollectAnchBoxTags(lh::HostString(text));
    if (box.HandleAnchBoxTags(-1, -1) != 0 || Overlap(tags))
        return;
    lh::WideString want;
    int32_t at = 0;
    for (const CTolvTagItem& tag : tags) {
        want += text.substr(static_cast<size_t>(at), static_cast<size_t>(tag.tagStart - at));
        want += lh::kAnchorCharacter;
        at = tag.tagEnd;
    }
    want += text.substr(static_cast<size_t>(at));
    const lh::WideString now = StoryText(db, story);
    if (now != want)
        abort();   // each tag is one anchor character; nothing else changed
    const std::vector<lh::UID> inlines = lh::OwnedItems(db, story, 0, static_cast<int32_t>(now.size()));
    if (inlines.size() != tags.size())
        abort();
    for (size_t i = 0; i < tags.size(); ++i) {
        lh::PMRect bounds = lh::InnerBounds(db, lh::InlineFrame(db, inlines[i]));
        if (bounds.Width() != tags[i].width || bounds.Height() != tags[i].height)
            abort();   // the frame has the tag's size
    }
}

void Run(const uint8_t* data, size_t size)
{
    const uint8_t mode = data[0];
    const bool known = (mode & 2) != 0;
    lh::WideString text;
    const lh::HostString loaded = lh::HostString::FromUTF8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // The text as it is loaded: inline anchors and owned-item anchors come only with their items.
    for (char16_t c : loaded.Text())
        if (c != lh::kAnchorCharacter && c != lh::kOwnedItemAnchor)
            text += c;

    CIndesignMain main;
    main.BindCore(&MakeInProcessFakeCore, nullptr);
    FakeCore* core = gLastFakeCore;
    core->answerLinkService = false;
    core->makeObject = [known](long id) -> void* {
        if (id == kZIMObjString)
            return static_cast<IOS_String*>(new CString());
        if (id == kZIMObjTolvApp)
            return static_cast<IApp_Tolvane*>(new Links(known));
        return nullptr;
    };
    main.OnStartup();
    lh::Database* db = lh::Application::Get().NewDocument("Tags");
    if (db == nullptr)
        abort();
    lh::UID layer = lh::SpreadLayerOf(*db, db->Root().spreads.front(), db->Root().layers.front());
    lh::UID frame = lh::CreateTextFrame(*db, layer, {100, 100, 400, 400});
    lh::UID story = db->Get(frame)->story;
    if (lh::ProcessInsertText(*db, story, 0, text) != lh::kSuccess)
        return;
    CInTextBox box;
    if (box.Initalize(frame) != 0)
        abort();
    if ((mode & 1) == 0)
        LinkTags(box, *db, story, text, known);
    else
        AnchoredBoxTags(box, *db, story, text);
    main.OnShutDown();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;   // a text of a few tags says what a long one does, faster
    // A fresh host each run: documents and notes of earlier runs would only grow.
    lh_testing::ResetHost();
    RegisterHiddenText();
    Run(data, size);
    UnregisterHiddenText();
    // And left fresh: the documents' windows close while the toolkit they live in is there.
    lh_testing::ResetHost();
    return 0;
}
