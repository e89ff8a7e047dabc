// InHiddenLink.h — the hidden-links adapter: the hidden links of one link type in the story of
// one text frame of the front document. It walks them, selects the link around a text index,
// reads and writes a link's link string and visible text (plain, UTF-8 or tagged), creates and
// deletes links, turns links into visible link tags and link tags inside a link into links of
// the inner type. Also here: the command that removes markers left without a partner.
#pragma once
#include <cstdint>
#include <memory>

#include "IOS_HiddenLink.h"
#include "InHidTxtHelper.h"
#include "TaggedText.h"
#include "layouthost/LHTypes.h"

class CInHiddenLink;

// What the adapter needs of the text-box adapter of its frame: fitting an automatic frame
// after a link's visible text changed, turning the anchored-box tags of a range into inline
// frames, and filling a link made from a link tag with its text from the link service.
// Each answers 0 on success.
class CInHiddenLinkFrame {
public:
    virtual ~CInHiddenLinkFrame() = default;
    virtual short AdjustAutomaticTextFrame() = 0;
    virtual short HandleAnchBoxTags(long start, long end) = 0;
    virtual short ExecuteQueryForLink(CInHiddenLink& link, CTolvTagItem& tag, long offset) = 0;
};

// Binds the text-box adapter to a frame of the front document; null when it cannot be bound.
typedef std::unique_ptr<CInHiddenLinkFrame> (*CInHiddenLinkFrameOpener)(lh::UID frame);
// Replaces the opener; null puts back the default one, the plug-in's text box bound to the
// frame, which does all three.
void SetHiddenLinkFrameOpener(CInHiddenLinkFrameOpener opener);
std::unique_ptr<CInHiddenLinkFrame> OpenHiddenLinkFrame(lh::UID frame);

// Counts a call depth: up at construction, down at destruction.
class CInCallDepthCount {
public:
    explicit CInCallDepthCount(int32_t* counter) : mCounter(counter) { ++*mCounter; }
    ~CInCallDepthCount() { --*mCounter; }
    CInCallDepthCount(const CInCallDepthCount&) = delete;
    CInCallDepthCount& operator=(const CInCallDepthCount&) = delete;

private:
    int32_t* mCounter;
};

// Text flags of SetVisibleText and GetVisibleText.
enum : long {
    kHiddenLinkPlainText = 0x02,
    kHiddenLinkTaggedText = 0x04,
    kHiddenLinkUTF8 = 0x20,  // the 8-bit text is UTF-8 (tagged text: the Unicode form)
};

class CInHiddenLink final : public IOS_HiddenLink {
public:
    CInHiddenLink() = default;
    ~CInHiddenLink() = default;
    CInHiddenLink(const CInHiddenLink&) = delete;
    CInHiddenLink& operator=(const CInHiddenLink&) = delete;

    void Release() override;
    // Binds to the frame's story and the link type, given as its four characters laid in
    // memory and read as a native integer. 0, or -1 when the frame shows no text.
    short Initalize(long frameUID, long typeCode, long, long openIndex, long closeIndex) override;
    // Walks the links of the story from its end backwards.
    short SetupNextHiddenLink() override;
    short NextHiddenLink() override;
    long GetOpenParenOffset() override;
    long GetCloseParenOffset() override;
    short IsOffsetBetweenParen(long index) override;
    // Selects the link that encloses the index (its markers included); 1 when there is one.
    short SelectHiddenLinkFromOffset(long index) override;
    short SetHiddenLink(char* linkString) override;
    // Copies the selected link's string when it fits into `length` bytes (plus the zero).
    short GetHiddenLink(char* buffer, long length) override;
    short SetVisibleText(char* text, long flags) override;
    short GetVisibleText(char* buffer, long length, long flags) override;
    long GetVisibleTextLength() override;
    // A link around [start, end): the open marker at start, the close marker behind the text.
    short CreateHiddenLink(char* linkString, long start, long end) override;
    // Deletes the selected link's two markers; its visible text stays.
    short DeleteHiddenLink() override;

    short CreateHiddenLinkInternal(char* linkString, long start, long end);
    short GetVisibleText(lh::HostString& out);
    short SetVisibleTextW(const lh::WideString& text, long flags);
    // Turns the link tags inside the visible text of the link at the index into links of the
    // inner type; 0, or -1.
    short HandleTolv3Tags(long index);
    short HandleHiddenLinkAnchBox(const lh::UIDRef& closeText, const lh::UIDRef& openText);
    void AssignParaStyleToHiddenText(const lh::UIDRef& closeText, const lh::UIDRef& openText);
    // The story of the bound frame; the null reference when it shows none.
    lh::UIDRef GetTextModel() const;

    // Depth of nested SetVisibleTextW calls: only the outermost fits the frame.
    static int32_t callCountSetVisible;

public:
    // Every link of the default type in the frame's story becomes a visible link tag.
    void ReplaceHiddenByTag(lh::UID frame);
    // The depth of nested visible-text changes, shared with the text box's loads, which count
    // as such a change: only the outermost one fits an automatic frame.
    static int32_t& SetVisibleDepth() { return callCountSetVisible; }

private:
    bool HasSelection() const { return mHasSelection; }
    void ClearSelection() { mHasSelection = false; }
    void Select(const CHiddenItem& open, const CHiddenItem& close);
    // CreateHiddenLink with the link string as host text; null refuses.
    short CreateLink(const lh::HostString* linkString, long start, long end);

    CInHidTxtHelper mHelper;
    lh::Database* mDocument = nullptr;
    uint32_t mTypeCode = 0;
    int32_t mOpenIndex = 0;
    int32_t mCloseIndex = 0;
    lh::UIDRef mStory;
    lh::UID mFrame = lh::kInvalidUID;
    int32_t mIterationIndex = 0;
    // The selected link's markers, copied so that they outlive the scanner's list.
    bool mHasSelection = false;
    CHiddenItem mOpenItem;
    CHiddenItem mCloseItem;
    int32_t mInternalCall = 0;
};

// The link type as Initalize takes it: its four characters laid in memory, read natively.
uint32_t HiddenLinkTypeArgument(uint32_t typeCode);

// Registers the command that removes orphan markers of a story, and takes it out again.
void RegisterVerifyHiddenLinksCmd();
void UnregisterVerifyHiddenLinksCmd();

// Gives the adapters what they need of hidden links (the library adapter's link conversions of
// stored and placed text frames, the pages adapter's search of master items), and takes it away.
void InstallAdapterLinkHooks();
void RemoveAdapterLinkHooks();
