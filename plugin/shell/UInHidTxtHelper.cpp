// UInHidTxtHelper.cpp — CInHidTxtHelper: marker texts, the marker scanner and pairing.
#include "InHidTxtHelper.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "HidTxtFacade.h"
#include "layouthost/LHTextModel.h"

// Builds and parses the marker texts of hidden links and finds the markers in a story. A marker is
// a four-byte type code with an open or close bit in its last byte; an open marker adds a colon
// and the link string. SetupNextHiddenItem sets the range that NextHiddenItem then walks, and
// CollectHiddenLinks runs that walk into mItems, where FindOpenItem and FindCloseItem look for
// partners. The static values are shared with code outside the class that deletes hidden texts.
int32_t CInHidTxtHelper::sVerifyCmdCounter = 0;
int16_t CInHidTxtHelper::sReplaceItem = 0;
int16_t CInHidTxtHelper::sInsideVerifyCmd = 0;

namespace {

constexpr size_t kMaxHeadBytes = 19;

}  // namespace

void CInHidTxtHelper::MakeHiddenText(const lh::HostString& linkString, short kind, long typeCode, lh::HostString& out)
{
    uint32_t code = static_cast<uint32_t>(typeCode);
    // The bits 0x60 of the last byte belong to the marker, so a type code must have them clear to
    // survive the round trip. A last byte of 0x01 is written as 0x41 in an open marker and 0x21 in
    // a close one; ParseHiddenText masks both back to 0x01.
    char head[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                    static_cast<char>((code & 0xFF) | (kind == 1 ? 0x20 : 0x40))};
    out = lh::HostString::FromSystem(head, 4);
    if (kind == 0) {
        out.Append(lh::HostString::FromSystem(":"));
        out.Append(linkString);
    }
}

short CInHidTxtHelper::ParseHiddenText(const lh::HostString& marker, lh::HostString& linkString, short& isClose, long& typeCode)
{
    linkString.Clear();
    isClose = 0;
    typeCode = 0;
    const lh::WideString& text = marker.Text();
    // The first colon ends the head, so the link string may hold colons itself.
    size_t colon = text.find(u':');
    // The head in the system encoding, at most 19 bytes; a short head reads as if padded
    // with zero bytes.
    std::string head = lh::HostString(text.substr(0, colon)).GrabCString();
    if (head.size() > kMaxHeadBytes)
        head.resize(kMaxHeadBytes);
    // A head that starts with a non-zero decimal number is read as that number and gets the
    // default type: "32" has bit 0x20 and closes, "64" opens.
    long long legacy = std::strtoll(head.c_str(), nullptr, 10);
    uint32_t code = kDefaultLinkType;
    if (legacy != 0) {
        isClose = (legacy & 0x20) != 0 ? 1 : 0;
    } else {
        head.resize(head.size() < 4 ? 4 : head.size(), '\0');
        uint8_t last = static_cast<uint8_t>(head[3]);
        isClose = (last & 0x20) != 0 ? 1 : 0;
        code = (static_cast<uint32_t>(static_cast<uint8_t>(head[0])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(head[1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(head[2])) << 8) | (last & ~0x60u & 0xFF);
    }
    if (isClose == 0)
        linkString = lh::HostString(colon == lh::WideString::npos ? text : text.substr(colon + 1));
    typeCode = static_cast<long>(code);
    return 1;
}

void CInHidTxtHelper::SetupNextHiddenItem(const lh::UIDRef& story, short forward, long start, long typeFilter, long count)
{
    mStory = story;
    mForward = forward;
    mIndex = start;
    mTypeFilter = typeFilter;
    mCount = count;
    if (count == -1) {
        if (story.IsNull() || story.db->GetClass(story.uid) != lh::kStoryClass)
            return;  // the end stays as it was
        // Length 50 and start 10 give a count of 40 and an end of 50. A backward walk ignores the
        // end and runs down to 0.
        mCount = lh::TextModelLength(*story.db, story.uid) - start;
    }
    mEnd = start + mCount;
}

short CInHidTxtHelper::NextHiddenItem(CHiddenItem& item)
{
    // Only an anchor character can hold a marker: the scan goes from anchor to anchor.
    std::vector<int32_t> anchors;
    if (!mStory.IsNull())
        anchors = lh::OwnedItemAnchors(*mStory.db, mStory.uid);
    while (mForward != 0 ? mIndex < mEnd : mIndex >= 0) {
        if (mForward != 0) {
            // The binary searches rely on ascending anchors. With anchors 3 and 9, a forward walk
            // at 4 goes to 9, a backward one at 8 goes to 3.
            auto next = std::lower_bound(anchors.begin(), anchors.end(), mIndex);
            mIndex = next == anchors.end() || *next >= mEnd ? mEnd : *next;
            if (mIndex >= mEnd)
                break;
        } else {
            auto next = std::upper_bound(anchors.begin(), anchors.end(), mIndex);
            mIndex = next == anchors.begin() ? -1 : *(next - 1);
            if (mIndex < 0)
                break;
        }
        long at = mIndex;
        // Moved on before the tests below, since a skipped anchor would otherwise be found again
        // without end.
        mIndex += mForward != 0 ? 1 : -1;
        HidTxtFacade facade(mStory, static_cast<int32_t>(at));
        if (!facade.CanGetHiddenText())
            continue;
        lh::WideString text;
        facade.GetHiddenText(text);
        lh::HostString linkString;
        short isClose = 0;
        long code = 0;
        ParseHiddenText(lh::HostString(text), linkString, isClose, code);
        // Compared as 32 bits, so that sign extension in a wider long makes no difference; -1 lets
        // every type through.
        if (mTypeFilter != -1 && static_cast<uint32_t>(mTypeFilter) != static_cast<uint32_t>(code))
            continue;
        item.kind = isClose;
        item.linkString = linkString;
        item.textIndex = static_cast<int32_t>(at);
        item.typeCode = static_cast<uint32_t>(code);
        return 1;
    }
    return 0;
}

void CInHidTxtHelper::CollectHiddenLinks(const lh::UIDRef& story, long typeFilter, long start, long count)
{
    mItems.clear();
    SetupNextHiddenItem(story, 1, start, typeFilter, count);
    CHiddenItem item;
    while (NextHiddenItem(item) != 0)
        mItems.push_back(item);
}

// The nearest marker of the type at or before the index decides. If it is a close marker the
// result is null, so a pair never reaches across another link's marker. The pointer leads into
// mItems and is good until the list changes.
CHiddenItem* CInHidTxtHelper::FindOpenItem(long typeCode, long index)
{
    for (size_t i = mItems.size(); i-- > 0;) {
        CHiddenItem& item = mItems[i];
        if (item.textIndex <= index && item.typeCode == static_cast<uint32_t>(typeCode))
            return item.IsOpen() != 0 ? &item : nullptr;
    }
    return nullptr;
}

// The mirror of FindOpenItem: the first marker of the type at or after the index must be a close
// one. Both count on mItems being in text order, as CollectHiddenLinks fills it.
CHiddenItem* CInHidTxtHelper::FindCloseItem(long typeCode, long index)
{
    for (CHiddenItem& item : mItems)
        if (item.textIndex >= index && item.typeCode == static_cast<uint32_t>(typeCode))
            return item.IsClose() != 0 ? &item : nullptr;
    return nullptr;
}
