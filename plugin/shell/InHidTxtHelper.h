// InHidTxtHelper.h — hidden-link markers: the text of the open and close marker of a link,
// the scanner that finds the markers of a story, and the pairing of open and close markers.
//
// A marker is a hidden text. Its first four characters are the link-type code, big-endian,
// with 0x40 (open) or 0x20 (close) ORed into the fourth; an open marker goes on with ":" and
// the link string. A legacy marker's head (the text before the first ":") is a decimal number
// whose bit 0x20 marks a close marker of the default type.
#pragma once
#include <cstdint>
#include <vector>

#include "layouthost/LHHostString.h"

// "VOD" and 0x14: the type of every link but those made from tags inside another link.
constexpr uint32_t kDefaultLinkType = 0x42465114;
constexpr uint32_t kInnerLinkType = 0x42465104;

class CHiddenItem {
public:
    short IsOpen() const { return kind == 0 ? 1 : 0; }
    short IsClose() const { return kind == 1 ? 1 : 0; }

    short kind = 0;  // 0 open, 1 close
    lh::HostString linkString;
    int32_t textIndex = 0;  // of the marker's anchor character
    uint32_t typeCode = 0;
};

class CInHidTxtHelper {
public:
    static void MakeHiddenText(const lh::HostString& linkString, short kind, long typeCode, lh::HostString& out);
    // 1 when a head was found (every text has one); the outputs are cleared first.
    static short ParseHiddenText(const lh::HostString& marker, lh::HostString& linkString, short& isClose, long& typeCode);

    // Starts a scan of the story from `start`, forward over `count` positions (-1: to the end
    // of the text model) or backward down to 0; `typeFilter` -1 takes markers of every type.
    void SetupNextHiddenItem(const lh::UIDRef& story, short forward, long start, long typeFilter, long count);
    short NextHiddenItem(CHiddenItem& item);
    // Every marker of the range in text order, into the list.
    void CollectHiddenLinks(const lh::UIDRef& story, long typeFilter, long start, long count);

    // The partner markers: the open marker before (at most) the index, the close marker from
    // the index on; null when the nearest marker of the type is of the wrong kind, or none.
    CHiddenItem* FindOpenItem(long typeCode, long index);
    CHiddenItem* FindCloseItem(long typeCode, long index);
    void ClearList() { mItems.clear(); }
    const std::vector<CHiddenItem>& Items() const { return mItems; }

    // The verify step of deletions (kept by the hidden-links adapter).
    static int32_t sVerifyCmdCounter;
    static int16_t sReplaceItem;
    static int16_t sInsideVerifyCmd;

private:
    std::vector<CHiddenItem> mItems;
    lh::UIDRef mStory;
    short mForward = 1;
    long mIndex = 0;
    long mTypeFilter = -1;
    long mCount = 0;
    long mEnd = 0;
};
