// fuzz_link_tags.cpp — fuzz target of the readers of the plug-in's tags and markers in text:
// any text (UTF-8, malformed sequences included) gives link tags and anchored-box tags whose
// offsets lie inside the text and in order, reads as some marker, and takes the tagged-text
// fix-ups, without a read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "InHidTxtHelper.h"
#include "TaggedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lh::HostString text = lh::HostString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
    const int32_t length = static_cast<int32_t>(text.CharCount());

    CTaggedText tagged;
    int32_t previous = -1;
    for (const CTolvTagItem& tag : tagged.CollectTolv3Tags(text)) {
        if (tag.tagStart <= previous || tag.tagStart < 0 || tag.textStart <= tag.tagStart || tag.tagEnd > length ||
            tag.textStart + tag.visibleText.CharCount() + 6 != tag.tagEnd)
            abort();
        if (text.Text().compare(static_cast<size_t>(tag.tagStart), 8, u"TOLV3_B(") != 0 &&
            text.Text().compare(static_cast<size_t>(tag.tagStart), 7, u"TOLV3_B") != 0)
            abort();
        previous = tag.tagStart;
    }

    previous = -1;
    for (const CTolvTagItem& tag : tagged.CollectAnchBoxTags(text)) {
        if (tag.tagStart <= previous || tag.tagStart < 0 || tag.tagEnd > length || tag.tagEnd < tag.tagStart + 15 ||
            tag.width == 0 || tag.height == 0)
            abort();
        previous = tag.tagStart;
    }
    for (short unicode : {0, 1}) {
        lh::HostString fixed = text;
        CTaggedText::FixHeader(fixed, lh::HostString::FromUTF8("<ASCII-WIN>"), lh::HostString(kTagHeadAscWin));
        CTaggedText::FixMissingHeader(fixed, unicode);
        if (fixed.Text().find(unicode != 0 ? u"<UNICODE-" : u"<ASCII-") == lh::WideString::npos &&
            fixed.Text().find(u"<ASCII-WIN>\r\n") == lh::WideString::npos)
            abort();  // every fixed text holds a header
    }

    lh::HostString linkString;
    short isClose = 0;
    long code = 0;
    if (CInHidTxtHelper::ParseHiddenText(text, linkString, isClose, code) != 1 || linkString.CharCount() > length ||
        (isClose != 0 && !linkString.IsEmpty()))
        abort();
    // A marker written from what was read reads back the same way, unless its code starts
    // like a number (the legacy form) or its fourth character comes out as the separator.
    lh::HostString marker;
    CInHidTxtHelper::MakeHiddenText(linkString, isClose, code, marker);
    lh::HostString again;
    short againClose = 0;
    long againCode = 0;
    CInHidTxtHelper::ParseHiddenText(marker, again, againClose, againCode);
    uint8_t first = static_cast<uint8_t>(static_cast<uint32_t>(code) >> 24);
    bool numeric = (first >= '0' && first <= '9') || first == '+' || first == '-' || first == ' ' || (first >= 9 && first <= 13);
    uint8_t fourth = static_cast<uint8_t>((static_cast<uint32_t>(code) & 0xFF) | (isClose != 0 ? 0x20 : 0x40));
    if (!numeric && fourth != ':' && (againClose != isClose || againCode != code))
        abort();
    return 0;
}
