// TaggedText.h — the bridge between stories and tagged text: import into a story at a text
// index through the host's tagged-text filter (after fix-ups of the encoding header and the
// paragraph-style placeholder), export of a range of a story, and the plug-in's tags that
// texts carry: link tags "TOLV3_B(p1,p2,p3)visible textTOLV_E" and anchored-box
// tags "ANCHBOX_1...(kind,width,height,file,options,number)contentBOXEND".
#pragma once
#include <cstdint>
#include <vector>

#include "layouthost/LHHostString.h"
#include "layouthost/LHTaggedText.h"

// Encoding headers and the tags the fix-ups look for (the Unicode forms are the same texts).
inline constexpr char16_t kTagHeadAscWin[] = u"<ASCII-WIN>\r\n";
inline constexpr char16_t kTagHeadAscMac[] = u"<ASCII-MAC>\r";
inline constexpr char16_t kTagHeadUniWin[] = u"<UNICODE-WIN>\r\n";
inline constexpr char16_t kTagHeadUniMac[] = u"<UNICODE-MAC>\n";
inline constexpr char16_t kTagHeadPstPart[] = u"<ParaStyle";
inline constexpr char16_t kTagHeadPstCur[] = u"<ParaStyleCur:>";
inline constexpr char16_t kTagHeadVersion[] = u"<Version:";

// The tagged-text filter did not import a text completely.
constexpr int32_t kTaggedTextFilterFailed = 29043;
inline constexpr char16_t kTagSentinel[] = u"xZIMHKx";
// What the user is told when the host's filter lost text (only when alerts are wanted).
inline constexpr char kFilterFailedAlert[] =
    "Tolvane: InDesign Tagged Text Filter does not work properly. Please restart InDesign!";

// Anchored-box options: how the new frame is fitted (pictures) or moved (text frames).
enum : int32_t {
    kAnchBoxAdjustDefault = 32,
    kAnchBoxAdjustProportional = 1,
    kAnchBoxAdjustSize = 8,
    kAnchBoxMoveText = 2,
};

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
    // The anchored-box tags of the text; a missing required field, a zero size or a
    // malformed head ends the parse. Their content is left to the caller.
    std::vector<CTolvTagItem>& CollectAnchBoxTags(const lh::HostString& text);
    std::vector<CTolvTagItem>& Tags() { return mTags; }

    // Imports tagged text into the story of the frame at the index (the text is changed by the
    // fix-ups); with `adoptStyle` the paragraphs at the index take the imported paragraph style.
    // 0, 1 when a precondition fails, kTaggedTextFilterFailed, or the host's paste error; a
    // failed import leaves the story as it was.
    int32_t Import(const lh::UIDRef& frame, lh::HostString& text, long index, short adoptStyle, short unicode);
    int32_t ImportToModel(const lh::UIDRef& story, const lh::UIDRef& frame, lh::HostString& text, long index,
                          short adoptStyle, short unicode);
    // The characters start ... start + lastOffset of the frame's story (start -1: all of it)
    // as tagged text; 0, else 1 with `out` empty.
    int32_t Export(const lh::UIDRef& frame, lh::HostString& out, long start, long lastOffset, short unicode);

    // A header that holds the key with another line end is replaced by the proper one.
    static void FixHeader(lh::HostString& text, const lh::HostString& key, const lh::HostString& header);
    // A text without an encoding header gets the MAC one; one that neither holds a version
    // nor starts with a paragraph style gets the current-style placeholder behind the header.
    static void FixMissingHeader(lh::HostString& text, short unicode);
    // The placeholder becomes the paragraph style at the index of the story.
    static void ProcessStyleCurTag(lh::HostString& text, const lh::UIDRef& story, long index);

    // 0 when the host has the provider, else 1.
    short GetImportProvider();
    short GetExportProvider();

    // Remembers the tab stops of the first paragraph of the frame's story (the destination of
    // an import); 0, or 1 when the story or the paragraph has none.
    int32_t CopyTabPositionsFromDestination(const lh::UIDRef& frame);
    // Gives every paragraph of the frame's story the tab stops remembered last; the host's
    // answer, 1 without a story. Without remembered stops nothing is applied (0).
    lh::ErrorCode SetTabPositions(const lh::UIDRef& frame);

private:
    static lh::ErrorCode CreateAndProcessDeleteStory(const lh::UIDRef& story);

    std::vector<CTolvTagItem> mTags;
    lh::UIDRef mLayout;
    lh::TextImportProvider* mImportProvider = nullptr;
    lh::TextExportProvider* mExportProvider = nullptr;
    std::vector<lh::PMReal> mTabPositions;  // none: the destination had no stops of its own
};
