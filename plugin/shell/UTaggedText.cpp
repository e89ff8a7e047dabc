// UTaggedText.cpp — CTaggedText: reading the plug-in's tags from text.
#include "TaggedText.h"

namespace {

constexpr char16_t kLinkTagHead[] = u"TOLV3_B";
constexpr char16_t kLinkTagEnd[] = u"TOLV_E";
constexpr size_t kLinkTagEndLength = 6;

// The comma-separated item `n` (from 0) of the text; empty when the text has fewer commas.
lh::HostString Item(const lh::WideString& text, int n)
{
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

}  // namespace

std::vector<CTolvTagItem>& CTaggedText::CollectTolv3Tags(const lh::HostString& hostText)
{
    mTags.clear();
    const lh::WideString& text = hostText.Text();
    size_t i = 0;
    for (;;) {
        size_t s = text.find(kLinkTagHead, i);
        if (s == lh::WideString::npos)
            break;
        size_t e = text.find(kLinkTagEnd, s);
        if (e == lh::WideString::npos)
            break;
        // The body runs from s up to e; its first "(" and first ")" hold the parameters.
        size_t open = text.find(u'(', s);
        size_t close = text.find(u')', s);
        if (open >= e || close >= e || close < open)
            break;
        lh::WideString params = text.substr(open + 1, close - open - 1);
        CTolvTagItem item;
        item.p1 = Item(params, 0);
        item.p2 = Item(params, 1);
        item.p3 = Item(params, 2);
        item.visibleText = lh::HostString(text.substr(close + 1, e - close - 1));
        item.tagStart = static_cast<int32_t>(s);
        item.tagEnd = static_cast<int32_t>(e + kLinkTagEndLength);
        item.textStart = static_cast<int32_t>(close + 1);
        mTags.push_back(item);
        i = s + 1;
    }
    return mTags;
}
