// fuzz_hidden_links.cpp — fuzz target of the hidden-link markers of a story and the command that
// deletes the markers without a partner. The input is a layout document (it starts with "<") or
// a story in a short form: a flags byte (bit 0: the deletion reached the end of the main text,
// so the first orphan's anchor becomes a space that a later command deletes), the main text in
// UTF-8 up to a zero byte, then hidden texts, each an index byte (modulo the main text's length
// plus one), a length byte and that many bytes of UTF-8.
// Oracle, worked out here from the markers before the command: a marker is paired when the
// next marker of its type is a close marker (for an open one) or the previous one is an open
// marker (for a close one); after the command and the commands it scheduled, the main text is
// the old one without the anchors of the unpaired markers, and the markers left are the paired
// ones, in order, with their texts.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "HidTxtCommands.h"
#include "HidTxtFacade.h"
#include "InHidTxtHelper.h"
#include "InHiddenLink.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/testing.h"

namespace {

struct Marker {
    int32_t index = 0;
    lh::WideString text;
    uint32_t code = 0;
    bool close = false;
};

std::vector<Marker> Markers(const lh::UIDRef& story)
{
    std::vector<Marker> out;
    for (int32_t index : lh::OwnedItemAnchors(*story.db, story.uid)) {
        HidTxtFacade facade(story, index);
        if (!facade.CanGetHiddenText())
            continue;
        Marker m;
        m.index = index;
        facade.GetHiddenText(m.text);
        lh::HostString linkString;
        short isClose = 0;
        long code = 0;
        CInHidTxtHelper::ParseHiddenText(lh::HostString(m.text), linkString, isClose, code);
        m.code = static_cast<uint32_t>(code);
        m.close = isClose != 0;
        out.push_back(m);
    }
    return out;
}

// Whether each marker has its partner: the neighbour of its own type on the side it looks to.
std::vector<bool> Paired(const std::vector<Marker>& markers)
{
    std::vector<bool> paired(markers.size(), false);
    std::map<uint32_t, size_t> last;  // the latest marker of each type so far
    for (size_t i = 0; i < markers.size(); ++i) {
        auto found = last.find(markers[i].code);
        if (found != last.end() && !markers[found->second].close && markers[i].close)
            paired[found->second] = paired[i] = true;
        last[markers[i].code] = i;
    }
    return paired;
}

lh::WideString MainText(const lh::UIDRef& story)
{
    return lh::ReadText(*story.db, story.uid, 0, lh::MainThreadSpan(*story.db, story.uid));
}

void Check(const lh::UIDRef& story, bool replace)
{
    const std::vector<Marker> before = Markers(story);
    const std::vector<bool> paired = Paired(before);
    const lh::WideString text = MainText(story);
    lh::WideString wantText;
    std::vector<lh::WideString> wantMarkers;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        while (next < before.size() && before[next].index < static_cast<int32_t>(i))
            ++next;
        bool orphan = next < before.size() && before[next].index == static_cast<int32_t>(i) && !paired[next];
        if (!orphan)
            wantText += text[i];
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (paired[i])
            wantMarkers.push_back(before[i].text);

    CInHidTxtHelper::sReplaceItem = replace ? 1 : 0;
    if (lh::ProcessSimpleCommand(kInVerifyHiddenLinksCmdClass, lh::UIDList(story.db, {story.uid})) != lh::kSuccess)
        abort();
    lh::RunScheduledCommands();
    CInHidTxtHelper::sReplaceItem = 0;
    if (CInHidTxtHelper::sInsideVerifyCmd != 0)
        abort();

    std::vector<lh::WideString> leftMarkers;
    for (const Marker& m : Markers(story))
        leftMarkers.push_back(m.text);
    if (MainText(story) != wantText)
        abort();  // only the anchors of unpaired markers leave the text
    if (leftMarkers != wantMarkers)
        abort();  // every paired marker stays, no unpaired one does
}

void Document(const uint8_t* data, size_t size)
{
    lh::Database db;
    std::string error;
    if (lh::ReadDocument(std::string(reinterpret_cast<const char*>(data), size), db, &error) != lh::kSuccess)
        return;
    const std::vector<lh::UID> stories = db.Root().stories;
    for (lh::UID story : stories)
        if (db.GetClass(story) == lh::kStoryClass)
            Check({&db, story}, false);
}

void ShortForm(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const bool replace = (data[0] & 1) != 0;
    size_t at = 1;
    size_t end = at;
    while (end < size && data[end] != 0)
        ++end;
    lh::Database db;
    lh::UID story = db.NewUID(lh::kStoryClass);
    db.Root().stories.push_back(story);
    db.Get(story)->paragraphs = {lh::Paragraph{"Body", u"", {}}};
    lh::WideString main = lh::HostString::FromUTF8(std::string(reinterpret_cast<const char*>(data + at), end - at)).Text();
    // The text a user types: an inline object's anchor comes only with its object.
    lh::WideString typed;
    for (char16_t c : main)
        if (c != lh::kAnchorCharacter)
            typed += c;
    if (lh::InsertText(db, story, 0, typed) != lh::kSuccess)
        return;
    at = end + 1;
    const lh::UIDRef ref{&db, story};
    while (at + 2 <= size) {
        const int32_t span = lh::MainThreadSpan(db, story);  // the text and its final return
        const int32_t index = static_cast<int32_t>(data[at] % span);
        const size_t length = data[at + 1];
        at += 2;
        if (at + length > size)
            break;
        lh::WideString hidden =
            lh::HostString::FromUTF8(std::string(reinterpret_cast<const char*>(data + at), length)).Text();
        at += length;
        HidTxtFacade(ref, index).CreateHiddenText(hidden);
    }
    Check(ref, replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;   // a story of a few markers says what a long one does, faster
    // A fresh host each run: the commands' notes of earlier runs would only grow.
    lh_testing::ResetHost();
    RegisterHiddenText();
    if (size > 0 && data[0] == '<')
        Document(data, size);
    else
        ShortForm(data, size);
    UnregisterHiddenText();
    return 0;
}
