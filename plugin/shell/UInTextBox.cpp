// UInTextBox.cpp — CInTextBox: binding to a frame, reading and changing its story's text,
// overset text, new text frames, and the box selection keeper.
#include "InTextBox.h"

#include <new>

#include "HidTxtFacade.h"
#include "IApp_Tolvane.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_String.h"
#include "InAdapters.h"
#include "InBox.h"
#include "InItemHelpers.h"
#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "InTextFrames.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/LHTextModel.h"

namespace {

// The layout helpers' text import binds a text box through this maker.
IOS_TextBox* MakeTextBox()
{
    return new (std::nothrow) CInTextBox;
}

// The comma expression registers the maker while this file's statics are initialised; the constant
// exists only to make that call happen.
const bool kTextBoxMakerSet = (inSetTextBoxMaker(&MakeTextBox), true);

// The core's object of the identifier, asked for once and kept in `held`; null while the core
// has none.
template <class T>
T* CoreObjectOnce(T*& held, long id)
{
    // A failed request is not remembered: while `held` is null, each call asks the core again.
    IOS_ApplicationHandler* core = inGetCoreHandler();
    if (held == nullptr && core != nullptr)
        held = static_cast<T*>(core->AppCreateObject(id, nullptr));
    return held;
}

}  // namespace

CInTextBox::~CInTextBox()
{
    // Both objects are created on demand, so either may still be null here.
    if (mLinkService != nullptr)
        mLinkService->Release();
    if (mTextBuffer != nullptr)
        mTextBuffer->Release();
}

// The document is kept as a handle and looked up on each use, so no database pointer is held
// between calls; 0 means unbound.
lh::Database* CInTextBox::Document() const
{
    return mDocument == 0 ? nullptr : lh::Database::FromHandle(static_cast<int32_t>(mDocument));
}

// Checks on each call that the frame still exists. Once it is deleted the reference is null, and
// the methods that start from it or from GetTextModel take their no-story path.
lh::UIDRef CInTextBox::GetUIDRef() const
{
    lh::Database* db = Document();
    return db == nullptr || !db->Exists(mFrameUID) ? lh::UIDRef() : lh::UIDRef{db, mFrameUID};
}

lh::UIDRef CInTextBox::GetTextModel() const
{
    return inGetTextModelRefFromBox(GetUIDRef());
}

// Binds to a frame of the document that is in front at the time of the call. An identifier outside
// 1 to INT32_MAX is turned into a null reference instead of being cut to 32 bits, and the result
// is then -1.
short CInTextBox::Initalize(long uid)
{
    lh::Database* db = inGetFrontDataBase();
    if (uid <= 0 || uid > INT32_MAX)
        db = nullptr;
    return Bind({db, db == nullptr ? lh::kInvalidUID : static_cast<lh::UID>(uid)});
}

// The frame is stored even when the result is -1, so the box can be bound to an item that has no
// story.
short CInTextBox::Bind(const lh::UIDRef& item)
{
    mFrameUID = item.IsNull() ? lh::kInvalidUID : item.uid;
    mDocument = item.IsNull() ? 0 : item.db->Handle();
    return GetTextModel().IsNull() ? -1 : 0;
}

IApp_Tolvane* CInTextBox::LinkService()
{
    return CoreObjectOnce(mLinkService, kZIMObjTolvApp);
}

IOS_String* CInTextBox::TextBuffer()
{
    return CoreObjectOnce(mTextBuffer, kZIMObjString);
}

// --- reading

short CInTextBox::GetText(const lh::UIDRef& story, lh::WideString& out, long a, long b)
{
    if (story.IsNull() || b < a || a < 0)
        return -1;
    // Both ends are clamped to the story, so a range that runs past it is no error. In a story of
    // 10 characters, 4 to 50 reads 6 characters, and 12 to 50 becomes 10 to 10 and gives empty
    // text with result 0.
    int32_t length = lh::StoryTextLength(*story.db, story.uid);
    if (a > length)
        a = length;
    if (b > length)
        b = length;
    out = lh::ReadText(*story.db, story.uid, static_cast<int32_t>(a), static_cast<int32_t>(b - a));
    return 0;
}

short CInTextBox::GetText(lh::WideString& out)
{
    lh::UIDRef story = GetTextModel();
    if (story.IsNull())
        return -1;
    return GetText(story, out, 0, lh::StoryTextLength(*story.db, story.uid));
}

short CInTextBox::GetText(lh::WideString& out, long a, long b)
{
    return GetText(GetTextModel(), out, a, b);
}

long CInTextBox::Length()
{
    lh::UIDRef story = GetTextModel();
    return story.IsNull() ? 0 : lh::MainThreadSpan(*story.db, story.uid) - 1;
}

bool inIsStoryOverset(const lh::UIDRef& story)
{
    return !story.IsNull() && lh::IsStoryOverset(*story.db, story.uid);
}

short CInTextBox::HasOverflow()
{
    return inIsStoryOverset(GetTextModel()) ? 1 : 0;
}

// Returns the index of the first overset character and, if `out` is given, fills it with the text
// from there to the end. When the result comes from a missing story or a story without overset
// text, it is 0 and `out` is left untouched.
short CInTextBox::GetOverflow(IOS_String* out)
{
    lh::UIDRef story = GetTextModel();
    if (story.IsNull())
        return 0;
    int32_t first = lh::FirstOversetIndex(*story.db, story.uid);
    if (first < 0)
        return 0;
    if (out != nullptr) {
        lh::WideString rest;
        GetText(story, rest, first, lh::StoryTextLength(*story.db, story.uid));
        inSetStringFromWText(*out, rest, 0);
    }
    return static_cast<short>(first);
}

// --- changes

short CInTextBox::ClearTextPart(long from)
{
    lh::UIDRef story = GetTextModel();
    if (story.IsNull() || from < 0)
        return -1;
    int32_t length = lh::StoryTextLength(*story.db, story.uid);
    // Nothing lies past `from`, which counts as success. Otherwise the whole tail goes: with
    // length 10 and from 4, six characters are deleted.
    if (from >= length)
        return 0;
    return lh::ProcessDeleteText(*story.db, story.uid, static_cast<int32_t>(from), length - static_cast<int32_t>(from)) ==
                   lh::kSuccess
               ? 0
               : -1;
}

short CInTextBox::DeleteTextPart(long start, long length)
{
    lh::UIDRef story = GetTextModel();
    // The upper limits guard the casts to int32_t below.
    if (story.IsNull() || start < 0 || length < 0 || start > INT32_MAX || length > INT32_MAX)
        return -1;
    if (length == 0)
        return 0;
    return lh::ProcessDeleteText(*story.db, story.uid, static_cast<int32_t>(start), static_cast<int32_t>(length)) ==
                   lh::kSuccess
               ? 0
               : -1;
}

// Inserts the text at the start of the story and keeps what is already there; a caller who wants a
// replacement must clear the story first. Empty text succeeds without a change.
short CInTextBox::SetText(const lh::HostString& text)
{
    lh::UIDRef story = GetTextModel();
    if (story.IsNull())
        return -1;
    if (text.IsEmpty())
        return 0;
    return lh::ProcessInsertText(*story.db, story.uid, 0, text.Text()) == lh::kSuccess ? 0 : -1;
}

// Deletes owned-item anchors for which the hidden-text facade can get no hidden text; the others
// stay.
short CInTextBox::RemoveAllZeroSpaceNoBreaks()
{
    lh::UIDRef story = GetTextModel();
    lh::WideString text;
    short result = GetText(text);
    if (result != 0)
        return result;
    // Running backwards keeps the indexes from the text read above valid: with anchors at 3 and 7,
    // deleting 7 first leaves 3 in place. The character at index 0 is never examined.
    for (long i = static_cast<long>(text.size()) - 1; i >= 1; --i) {
        if (text[static_cast<size_t>(i)] != lh::kOwnedItemAnchor)
            continue;
        int32_t index = static_cast<int32_t>(i);
        if (HidTxtFacade(story, index).CanGetHiddenText())
            continue;
        if (lh::ProcessDeleteText(*story.db, story.uid, index, 1) != lh::kSuccess)
            return -1;
    }
    return result;
}

// Takes a rectangle relative to the page and returns the new frame's identifier, or 0 if there is
// no view, page or frame.
long CInTextBox::CreateTextBox(const lh::PMRect& pageRect)
{
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr)
        return 0;
    lh::Database& db = *view->document;
    lh::UID page = view->page;
    // The view's page may be an object of another class; the first page of its spread is used
    // then.
    if (db.GetClass(page) != lh::kPageClass) {
        const lh::Object* spread = db.Get(view->spread);
        page = spread == nullptr || spread->pages.empty() ? lh::kInvalidUID : spread->pages.front();
    }
    if (page == lh::kInvalidUID)
        return 0;
    lh::PMRect onPage = lh::PageBounds(db, page);
    // Shifts the rectangle by the page's origin: on a page whose left edge is at 600, left 50
    // becomes 650.
    lh::PMRect bounds{pageRect.left + onPage.left, pageRect.top + onPage.top, pageRect.right + onPage.left,
                      pageRect.bottom + onPage.top};
    // Prefers the active layer on the page's own spread, and falls back to the view's spread layer
    // if there is none.
    lh::UID layer = lh::SpreadLayerOf(db, lh::GetSpread(db, page), view->activeLayer);
    if (layer == lh::kInvalidUID)
        layer = view->ActiveSpreadLayer();
    lh::UID frame = lh::CreateTextFrame(db, layer, bounds);
    return frame == lh::kInvalidUID ? 0 : frame;
}

short CInTextBox::RecomposeText(const lh::UIDRef& frame)
{
    lh::UIDRef story = inGetTextModelRefFromBox(frame);
    if (story.IsNull())
        return -1;
    return InProcessSimpleCommand(lh::kRecomposeCmdClass, lh::UIDList(story.db, {story.uid})) == lh::kSuccess ? 0 : -1;
}

lh::ErrorCode CInTextBox::CreateAndProcessMoveAbsoluteCmd(const lh::UIDRef& item, const std::vector<lh::PMPoint>& points)
{
    return CInBox::CreateAndProcessMoveAbsoluteCmd(item, points);
}

// --- selection keeper

CKeepBoxSelection::CKeepBoxSelection()
{
    // The current box is noted on construction and selected again on destruction, so the object
    // must live around the code that may change the selection.
    CInLayoutHelpers helpers;
    mBox = helpers.GetCurBox();
}

CKeepBoxSelection::~CKeepBoxSelection()
{
    // With no box selected at the start, the selection is left as it is now.
    if (mBox != 0)
        inSelectBox(mBox);
}
