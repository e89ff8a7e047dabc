// InTextBox.h — CInTextBox, the text of one text frame of the front document (object
// identifier 6): loading and exporting text, the link tags and anchored-box tags in its
// story, fitting the frame to its text, threading frames and continuing an automatic text
// frame onto new pages; and CKeepBoxSelection, which chooses the current box again when it
// ends.
#pragma once
#include <cstdint>
#include <vector>

#include "IOS_TextBox.h"
#include "TaggedText.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHHostString.h"

class IApp_Tolvane;
class IOS_HiddenLink;
class IOS_String;

// Text flags of the load and export operations.
enum : long {
    kTextFlagFilePath = 0x01,   // load: the data are a file path; the file replaces the frame
    kTextFlagPlain = 0x02,
    kTextFlagTagged = 0x04,
    kTextFlagKeepTabs = 0x10,   // load: the destination paragraph keeps its tab stops
    kTextFlagUTF8 = 0x20,       // the bytes are UTF-8, tagged text goes in Unicode form
    kTextFlagNoLinkTags = 0x40, // load part: link tags are left as text
    kTextFlagNoZero = 0x80,     // export: a character without a platform byte becomes code 1
};

// Flag of AdjustText: the frame's top edge stays (else its bottom edge stays).
constexpr long kAdjustKeepTop = 2;

// One composed line: its height after another line of its column, and when it opens one.
struct SZMFitLineInfo {
    lh::PMReal following = 0;
    lh::PMReal opening = 0;
};

class CInTextBox final : public IOS_TextBox {
public:
    CInTextBox() = default;
    ~CInTextBox();
    CInTextBox(const CInTextBox&) = delete;
    CInTextBox& operator=(const CInTextBox&) = delete;

    // --- IOS_TextBox
    void Release() override { delete this; }
    short Initalize(long uid) override;
    short LoadText(char* data, long flags) override;
    short LoadTextPart(char* data, long start, long end, long flags) override;
    short ExportText(IOS_String& out, long flags) override;
    short ExportTextPart(IOS_String& out, long start, long end, long flags) override;
    short AdjustText(long flags) override;
    short ClearText() override { return ClearTextPart(0); }
    short ThreadToBox(long target, long) override;
    long Length() override;
    short HasOverflow() override;
    short GetOverflow(IOS_String* out) override;
    short TranslateTOLV_3_Tags() override { return HandleTolv3Tags() == 0 ? 1 : 0; }
    short AdjustAutomaticTextFrame() override;
    short InsertBoxAnchored(long box, long position) override;

    // --- the frame and its story
    // Binds to a frame of any open document, or to a table cell's story; 0, or -1 when it
    // shows no text.
    short Bind(const lh::UIDRef& item);
    lh::UIDRef GetUIDRef() const;
    lh::UID GetUID() const { return mFrameUID; }
    // The story the frame shows; the null reference when it shows none (or its document
    // has closed).
    lh::UIDRef GetTextModel() const;
    // The main text without its closing return; -1 without a story (or for b < a).
    short GetText(lh::WideString& out);
    short GetText(lh::WideString& out, long a, long b);
    static short GetText(const lh::UIDRef& story, lh::WideString& out, long a, long b);

    // --- text changes through the host's text commands
    short ClearTextPart(long from);
    short DeleteTextPart(long start, long length);
    short SetText(const lh::HostString& text);
    // Deletes every U+FEFF from the last character down to position 1 that anchors no hidden
    // text.
    short RemoveAllZeroSpaceNoBreaks();
    // A one-column text frame of a page rectangle of the current page, in the current layer;
    // its UID, or 0.
    static long CreateTextBox(const lh::PMRect& pageRect);
    static short RecomposeText(const lh::UIDRef& frame);
    static lh::ErrorCode CreateAndProcessMoveAbsoluteCmd(const lh::UIDRef& item, const std::vector<lh::PMPoint>& points);

    // --- loading and exporting
    short LoadTextInternal(char* data, long flags);

    // --- link tags and anchored-box tags
    short HandleTolv3Tags();
    short HandleTolv3Tags(long start, long length);
    // Fills the hidden link at the offset with the link service's text for the tag (the tag's
    // own text when the service does not know the link).
    short ExecuteQueryForLink(IOS_HiddenLink& link, CTolvTagItem& tag, long offset);
    short HandleAnchBoxTags(long start, long end);
    short InsertInline(long position, const lh::UIDRef& frame, lh::UIDRef* inlineObject = nullptr);

    // --- fitting
    short AdjustThreadedTextBox(long flags, const lh::UIDRef& frame);
    short AdjustMultiColFrames();
    short EstimateStoryDepth(const lh::UIDRef& story, lh::PMReal& depth);
    short DoAllLinesFitInCols(lh::PMReal height, long columns) const;
    short SetHeight(lh::PMReal height);
    void RemoveTextOverflow();
    const std::vector<SZMFitLineInfo>& LineInfos() const { return mLineInfos; }
    void SetLineInfos(const std::vector<SZMFitLineInfo>& infos) { mLineInfos = infos; }

    // --- threading and automatic text frames
    short ThreadTextFramesMulti(lh::UID from, lh::UID member);
    short GetAllThreadedGraphicFrames(lh::UID frame, lh::UIDList& list);
    lh::UID GetFirstThreadedGraphicFrame(lh::UID frame);
    lh::UID GetLastThreadedGraphicFrame(lh::UID frame);
    short ProcessAutomaticTextframe(std::vector<lh::HostString>& names);
    std::vector<lh::HostString>& MasterPageNames() { return mMasterPageNames; }
    // The link service reads the frame's flags and marks it automatic.
    bool IsAutomaticTextFrame();

    // Makes the hidden-link adapters that link tags become links through: the host
    // factory's adapter for identifier 8 unless a test sets another maker.
    typedef IOS_HiddenLink* (*HiddenLinkMaker)();
    static HiddenLinkMaker sHiddenLinkMaker;

private:
    lh::Database* Document() const;
    IApp_Tolvane* LinkService();
    // The adapter's text buffer, made on first need; null when the core has none.
    IOS_String* TextBuffer();

    short mFitOption = 0;
    lh::UID mFrameUID = lh::kInvalidUID;
    long mDocument = 0;  // handle of the document bound at Initalize; 0: none
    std::vector<SZMFitLineInfo> mLineInfos;
    IApp_Tolvane* mLinkService = nullptr;
    IOS_String* mTextBuffer = nullptr;
    std::vector<lh::HostString> mMasterPageNames;
};

// Chooses the layout helpers' current box again when it ends (when there was one).
class CKeepBoxSelection {
public:
    CKeepBoxSelection();
    ~CKeepBoxSelection();
    CKeepBoxSelection(const CKeepBoxSelection&) = delete;
    CKeepBoxSelection& operator=(const CKeepBoxSelection&) = delete;

private:
    long mBox = 0;
};

// Sets the core's string to the text as UTF-8 (kTextFlagUTF8) or in the platform encoding,
// where a character without a platform byte becomes '?' (code 1 with kTextFlagNoZero).
void inSetStringFromWText(IOS_String& out, const lh::WideString& text, long flags);

// The depth of text loads and of the hidden-link adapter's visible-text changes under way;
// the outermost one continues an automatic text frame.
int32_t& inCallCountSetVisible();

// The story is overset: some of its text stands in no frame.
bool inIsStoryOverset(const lh::UIDRef& story);
