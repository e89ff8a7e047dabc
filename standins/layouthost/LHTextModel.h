// LHTextModel.h — a story's text model: the main text followed by the hidden threads of its
// thread dictionaries; owned items anchored on U+FEFF; text edits that keep both right; the
// host's text commands, which ask the owned items' mementos before they delete, replace or
// cut text; and the clipboard of story text.
//
// Indexes run over the whole model: the main text (the paragraphs joined with one return
// each) and its final paragraph return, which the paragraph list leaves out, make the main
// thread; then each dictionary's thread in hierarchy order. Hidden threads stand in no frame.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"

namespace lh {

constexpr char16_t kOwnedItemAnchor = 0xFEFF;
constexpr char16_t kParagraphReturn = 0x000D;

// Classes of the host's text commands; each works on the story that is its one item.
enum : ClassID {
    kInsertTextCmdClass = 0x0F10,   // inserts Data().text at Data().start
    kDeleteTextCmdClass = 0x0F11,   // deletes [start, start + length) of the main text
    kReplaceTextCmdClass = 0x0F12,  // replaces [start, start + length) of the main text by Data().text
    kCutTextCmdClass = 0x0F13,      // cuts [start, start + length) of the main text to the clipboard
    kPasteTextCmdClass = 0x0F14,    // pastes the clipboard's text at Data().start
    kApplyParagraphStyleCmdClass = 0x0F15,  // the style named Data().text on the paragraphs of the range
    kDeleteStoryCmdClass = 0x0F16,  // a story no frame shows, with its owned items
    kApplyTabStopsCmdClass = 0x0F18,  // the tab stops Data().values on the paragraphs of the range
};

// --- reading ---
int32_t MainThreadSpan(const Database& db, UID story);  // its text and final return; 0 for no story
int32_t TextModelLength(const Database& db, UID story);  // the main thread and every hidden thread
// The characters [start, start + length) of the model; empty when the range leaves it.
WideString ReadText(const Database& db, UID story, int32_t start, int32_t length);

// The paragraph style at a main-text index (an index on a return: the paragraph it ends);
// empty when the story or the index is not there.
std::string ParagraphStyleAt(const Database& db, UID story, int32_t index);
// The tab stops of the paragraph at a main-text index; none when the story or the index is
// not there.
std::vector<PMReal> TabStopsAt(const Database& db, UID story, int32_t index);

// --- edits straight in the model (no memento is asked) ---
// Inserts into the main text at [0, StoryTextLength]; a return splits its paragraph (the new
// one keeps the style), each U+FEFF adds an anchor without an item. Inline anchors (U+FFFC)
// cannot be inserted, nor deleted or replaced by the edits below.
ErrorCode InsertText(Database& db, UID story, int32_t index, const WideString& text);
// Deletes a range that lies within the main text or within one hidden thread; anchors in it
// leave with their owned-item entries.
ErrorCode DeleteText(Database& db, UID story, int32_t start, int32_t length);
ErrorCode ReplaceText(Database& db, UID story, int32_t start, int32_t length, const WideString& text);
// Inserts into the thread of a dictionary at a model index within its block.
ErrorCode InsertThreadText(Database& db, UID story, UID dictionary, int32_t index, const WideString& text);

// --- owned items ---
// The item of the class on the anchor at the index; kInvalidUID when none.
UID OwnedItemAt(const Database& db, UID story, int32_t index, ClassID cls);
// Registers the item on the anchor at the index (kInvalidUID clears the entry); the item's
// parent becomes the story. Fails when no anchor stands there.
ErrorCode SetOwnedItem(Database& db, UID story, int32_t index, ClassID cls, UID item);
int32_t OwnedItemIndex(const Database& db, UID story, UID item);  // -1 when it has no anchor
std::vector<int32_t> OwnedItemAnchors(const Database& db, UID story);  // positions of the anchors

// --- thread dictionaries ---
// Adds a dictionary to the hierarchy, in the order of the owned items' anchors (one without an
// anchor goes last), with an empty thread; fails when it is there.
ErrorCode AddThreadDictionary(Database& db, UID story, UID dictionary);
ErrorCode RemoveThreadDictionary(Database& db, UID story, UID dictionary);  // its thread leaves too
bool HasThreadDictionary(const Database& db, UID story, UID dictionary);
// The dictionary's thread block in the model: for one with an empty thread (or none in the
// hierarchy) an empty range where its thread would go (the story's total length when it is
// not in the hierarchy). False when the story does not exist.
bool ThreadBlockRange(const Database& db, UID story, UID dictionary, int32_t* start, int32_t* span);

// --- owned-item classes and their mementos ---
struct TransferContext {
    UIDRef targetStory;
    std::vector<std::pair<UID, UID>>* crossReferences = nullptr;  // (old, new) of each copied item
};

// What an owned item keeps for itself while the text holding its anchor changes.
class OwnedItemMemento {
public:
    virtual ~OwnedItemMemento() = default;
    virtual ErrorCode OnCut(const UIDRef& story, int32_t start, int32_t length) = 0;
    // Commands appended to `commands` run with the deletion.
    virtual ErrorCode OnDelete(const UIDRef& story, int32_t start, int32_t length,
                               std::vector<std::unique_ptr<Command>>& commands) = 0;
    virtual ErrorCode OnReplace(const UIDRef& story, int32_t start, int32_t length, int32_t newLength,
                                std::vector<std::unique_ptr<Command>>& commands) = 0;
    virtual ErrorCode OnCopyRange() = 0;
    virtual ErrorCode TransferTo(const TransferContext& context) = 0;
    virtual ErrorCode OnPaste() = 0;
    virtual UID GetAssociatedUID() const = 0;
};

struct OwnedItemClass {
    std::unique_ptr<OwnedItemMemento> (*queryMemento)(const UIDRef& item) = nullptr;
    std::unique_ptr<Command> (*queryRemoveCmd)(const UIDRef& item) = nullptr;
};
void RegisterOwnedItemClass(ClassID cls, const OwnedItemClass& behaviour);
void UnregisterOwnedItemClass(ClassID cls);

// --- host text commands and the clipboard of story text ---
ErrorCode ProcessInsertText(Database& db, UID story, int32_t index, const WideString& text);
ErrorCode ProcessDeleteText(Database& db, UID story, int32_t start, int32_t length);
ErrorCode ProcessReplaceText(Database& db, UID story, int32_t start, int32_t length, const WideString& text);
// Copies a range of the main text; each owned item in it is asked to copy itself.
ErrorCode CopyText(Database& db, UID story, int32_t start, int32_t length);
ErrorCode ProcessCutText(Database& db, UID story, int32_t start, int32_t length);
// Pastes the clipboard's text with copies of its owned items.
ErrorCode ProcessPasteText(Database& db, UID story, int32_t index);
bool ClipboardHasText();
void ClearTextClipboard();

// Paste data kept by the caller instead of the clipboard: a range with copies of its owned
// items (null when the range is not in the main text), pasted as often as asked.
struct PasteData;
std::shared_ptr<PasteData> CopyRange(Database& db, UID story, int32_t start, int32_t length);
ErrorCode ProcessPasteData(Database& db, UID story, int32_t index, const std::shared_ptr<PasteData>& data);
ErrorCode ProcessApplyParagraphStyle(Database& db, UID story, int32_t start, int32_t length, const std::string& style);
// Gives the paragraphs that hold [start, start + length] of the main text these tab stops.
ErrorCode ProcessApplyTabStops(Database& db, UID story, int32_t start, int32_t length, const std::vector<PMReal>& tabs);
ErrorCode ProcessDeleteStory(Database& db, UID story);

// The host's text commands into its registry.
void RegisterTextCommands(CommandTable& registry);

}  // namespace lh
