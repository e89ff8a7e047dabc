// TaggedText.h — the bridge between stories and tagged text, and the plug-in's tags that
// texts carry: link tags "TOLV3_B(p1,p2,p3)visible textTOLV_E".
#pragma once
#include <cstdint>
#include <vector>

#include "layouthost/LHHostString.h"

// One parsed tag: a link tag (parameters, visible text, where its text starts) or an
// anchored-box tag (kind, size, file, options, number).
struct CTolvTagItem {
    lh::HostString p1, p2, p3;
    lh::HostString visibleText;
    int32_t tagStart = 0;   // of the tag's keyword
    int32_t tagEnd = 0;     // just past the closing keyword
    int32_t textStart = 0;  // just past the ")" of a link tag
    short picture = 0;
    lh::PMReal height = 0, width = 0;
    lh::HostString filePath;
    int32_t adjustOption = 0;
    int32_t number = 0;
    int32_t embed = 0;
};

class CTaggedText {
public:
    CTaggedText() = default;
    virtual ~CTaggedText() = default;
    CTaggedText(const CTaggedText&) = delete;
    CTaggedText& operator=(const CTaggedText&) = delete;

    // The link tags of the text, in text order; parsing stops at the first malformed tag.
    // A tag inside another tag's text is an item of its own, overlapping the outer one.
    std::vector<CTolvTagItem>& CollectTolv3Tags(const lh::HostString& text);

    std::vector<CTolvTagItem>& Tags() { return mTags; }

private:
    std::vector<CTolvTagItem> mTags;
};
