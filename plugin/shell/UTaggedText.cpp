// UTaggedText.cpp — CTaggedText: the fix-ups of tagged text and the plug-in's tags in text.
#include "TaggedText.h"

#include <cstdlib>
#include <string>

#include "InFixedValue.h"
#include "layouthost/LHTextModel.h"

namespace {

constexpr char16_t kLinkTagHead[] = u"TOLV3_B";
constexpr char16_t kLinkTagEnd[] = u"TOLV_E";
constexpr size_t kLinkTagEndLength = 6;
constexpr char16_t kBoxTagHead[] = u"ANCHBOX_1";
constexpr char16_t kBoxTagEnd[] = u"BOXEND";
constexpr size_t kBoxTagEndLength = 6;
constexpr char16_t kStyleCurHead[] = u"<ParaStyleCur:";
constexpr char16_t kStyleHead[] = u"<ParaStyle:";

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
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The items of a text split at a separator.
std::vector<lh::WideString> Split(const lh::WideString& text, char16_t separator)
{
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
    std::string system = lh::HostString(text).GrabCString();
    CInFixedValue value;
    return value.SetWithChar(system.data()) == 0 ? value.GetAsDouble() : 0;
}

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

// Where the next tag from `from` on stands: its keyword at `start`, its closing keyword at
// `end`, and the first "(" and ")" of the body between them; false when there is none or
// its head is malformed.
struct TagPlace {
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
    return at->open < at->end && at->close < at->end && at->open < at->close;
}

}  // namespace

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
        item.visibleText = lh::HostString(text.substr(close + 1, e - close - 1));
        item.tagStart = static_cast<int32_t>(s);
        item.tagEnd = static_cast<int32_t>(e + kLinkTagEndLength);
        item.textStart = static_cast<int32_t>(close + 1);
        mTags.push_back(item);
    }
    return mTags;
}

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
            item.adjustOption = options == u"MOVEBOTTOM" || options == u"MOVETOP" ? kAnchBoxMoveText : 0;
        }
        item.number = static_cast<int32_t>(std::strtol(lh::HostString(fields[5]).GrabCString().c_str(), nullptr, 10));
        item.tagStart = static_cast<int32_t>(s);
        item.tagEnd = static_cast<int32_t>(e + kBoxTagEndLength);
        mTags.push_back(item);
    }
    return mTags;
}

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

void CTaggedText::FixMissingHeader(lh::HostString& text, short unicode)
{
    const lh::WideString win = unicode != 0 ? kTagHeadUniWin : kTagHeadAscWin;
    const lh::WideString mac = unicode != 0 ? kTagHeadUniMac : kTagHeadAscMac;
    lh::WideString t = text.Text();
    bool hasWin = t.find(win) != lh::WideString::npos;
    bool hasMac = t.find(mac) != lh::WideString::npos;
    if (!hasWin && !hasMac)
        t.insert(0, mac);
    size_t h = hasWin && !hasMac ? win.size() : mac.size();
    if (t.find(kTagHeadVersion) == lh::WideString::npos && t.find(kTagHeadPstPart) != h)
        t.insert(h, kTagHeadPstCur);
    text.SetText(t);
}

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
