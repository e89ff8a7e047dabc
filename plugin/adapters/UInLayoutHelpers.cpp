// UInLayoutHelpers.cpp — CInLayoutHelpers: the selection, box kinds, pages and sections,
// box creation, deletion, selection and moves, copy and paste, the drop destination, and the
// operations this host answers with a fixed value.
#include "InLayoutHelpers.h"
#include "InTable.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "IOS_FixedValue.h"
#include "IOS_IntArray.h"
#include "IOS_Library.h"
#include "IOS_String.h"
#include "IOS_TextBox.h"
#include "InAdapters.h"
#include "InBox.h"
#include "InDrawEventServiceData.h"
#include "InDropCapture.h"
#include "InImageBlockInfo.h"
#include "InItemHelpers.h"
#include "InLayoutQueries.h"
#include "InSpecial.h"
#include "InSuite.h"
#include "InSpreadAndPages.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLibraries.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextFrames.h"

namespace {

constexpr short kNotBuilt = 29015;
// Framework codes of the drop destination: something needed is missing; nothing was found.
constexpr short kMissing = 29002;
constexpr short kNotFound = 29003;
// GetCurboxSize with nothing selected.
constexpr short kNothingSelected = 10104;
// The database class GetBoxType answers 5 for.
constexpr lh::ClassID kBoxType5Class = 1025;

// The front document's page with that number (from 1), or kInvalidUID.
lh::UID PageByNumber(const lh::Database& db, long number)
{
    // With five pages, number 1 gives pages[0] and 5 gives pages[4], while 0 and 6 give
    // kInvalidUID. The test has to come before the index is built, since number - 1 would wrap to
    // a huge size_t for 0.
    std::vector<lh::UID> pages = lh::AllPages(db);
    return number < 1 || number > static_cast<long>(pages.size()) ? lh::kInvalidUID : pages[static_cast<size_t>(number - 1)];
}

// The UIDs of an array, or false for a null array.
bool ArrayToList(IOS_IntArray* boxes, lh::Database* db, lh::UIDList& list)
{
    if (boxes == nullptr)
        return false;
    // The list is replaced, not extended, and is tied to db. Order and duplicates of the array are
    // kept. A null array leaves the list as the caller passed it.
    list = lh::UIDList(db);
    for (long i = 0; i < boxes->Count(); ++i)
        list.Append(static_cast<lh::UID>(boxes->Get(i)));
    return true;
}

// The owner page of a page item, or kInvalidUID when it has no place in the hierarchy.
lh::UID OwnerOf(const lh::Database& db, lh::UID item)
{
    const lh::Object* o = db.Get(item);
    // The parent is tested first, so OwnerPage is asked only about items that hang somewhere in
    // the hierarchy. Callers treat kInvalidUID as a reason to stop.
    if (o == nullptr || !lh::IsPageItem(db, item) || o->parent == lh::kInvalidUID)
        return lh::kInvalidUID;
    return lh::OwnerPage(db, item);
}

// Moves the items to a position on the page of the item `pageOf`; 0 or -1.
short MoveListToPageOf(const lh::UIDList& items, lh::UID pageOf, IOS_FixedValue* top, IOS_FixedValue* left)
{
    lh::UID page = OwnerOf(*items.GetDataBase(), pageOf);
    if (page == lh::kInvalidUID)
        return -1;
    // The arguments come as top, then left, but a point is x, then y, so they change places here.
    lh::PMPoint position{left->GetAsDouble(), top->GetAsDouble()};
    return CInLayoutHelpers::InMoveItemsToPage(items, page, position) == lh::kSuccess ? 0 : -1;
}

// The frame list index and the story of a text frame's text at `offset`; false when the box
// shows no story or the story has no frames.
bool StoryOfBox(long box, lh::Database** db, lh::UID* story, std::vector<lh::TextColumn>* list)
{
    // A box that resolves to nothing leaves the three out values untouched. Otherwise they are
    // filled, even when the frame list turns out empty and the answer is false. A true result
    // therefore promises at least one entry, which GetPageFromTextboxOffset relies on.
    lh::UIDRef ref = inGetRefFromBox(box);
    if (ref.IsNull())
        return false;
    *story = inGetTextModelRef(*ref.db, ref.uid);
    *list = lh::StoryFrameList(*ref.db, *story);
    *db = ref.db;
    return !list->empty();
}

}  // namespace

// SetMasterPageMode stores this flag. IsMasterPageShown does not read it but asks the front view,
// so the two can differ.
int16_t CInLayoutHelpers::sIsMasterModeOn = 0;

bool CInLayoutHelpers::ValidBoxid(const lh::Database& db, lh::UID item)
{
    return inIsGraphicFrame(db, item) || inIsTableBox(db, item);
}

// Adds up the page lists of the ordinary spreads. Master spreads are held in a list of their own
// and are counted by GetMasterPageCountFromDoc. A spread whose object cannot be found adds
// nothing.
long CInLayoutHelpers::GetPageCountFromDoc(const lh::Database& db)
{
    long pages = 0;
    for (lh::UID spread : db.Root().spreads)
        if (const lh::Object* s = db.Get(spread))
            pages += static_cast<long>(s->pages.size());
    return pages;
}

long CInLayoutHelpers::GetMasterPageCountFromDoc(const lh::Database& db)
{
    long pages = 0;
    for (lh::UID spread : db.Root().masterSpreads)
        if (const lh::Object* s = db.Get(spread))
            pages += static_cast<long>(s->pages.size());
    return pages;
}

// --- the selection

short CInLayoutHelpers::GetCurSelection(lh::UIDList& items)
{
    std::shared_ptr<InCellFocus> focus;
    return ReadSelection(items, focus);
}

// Rereads the host's selection into the members that the other selection methods use. Everything
// is reset first, so an early return of 1 leaves an empty selection, mode 0 and offsets of -1. A
// return of 0 means that the suite could be asked, not that something is selected.
short CInLayoutHelpers::ReadSelection(lh::UIDList& items, std::shared_ptr<InCellFocus>& focus)
{
    mTextContentMode = 0;
    mSelectionStart = mSelectionEnd = -1;
    mSelection = lh::UIDList();
    items = lh::UIDList();
    focus.reset();
    lh::Database* db = inGetFrontDataBase();
    IInSuite* suite = inQuerySelectionSuite();
    if (db == nullptr || suite == nullptr)
        return 1;
    lh::UIDList found;
    short kind = 0;
    long start = -1, end = -1;
    suite->GetUIDList(found, kind, start, end, focus);
    mSelection.SetDataBase(db);
    // A focus on a table of another document is dropped and leaves the list empty. In the same
    // way, a found list is taken over only when it belongs to the front document.
    if (focus != nullptr) {
        // A cell selection: the table stands for it in the list.
        if (focus->table.db != db)
            focus.reset();
        else
            mSelection.Append(focus->table.uid);
    } else if (found.GetDataBase() == db) {
        mTextContentMode = kind;
        // The offsets are taken over for a text selection only; for other kinds they stay at -1.
        if (kind == kInSuiteText) {
            mSelectionStart = static_cast<int32_t>(start);
            mSelectionEnd = static_cast<int32_t>(end);
        }
        mSelection = found;
    }
    items = mSelection;
    return 0;
}

// Returns the single selected box, or 0 for none or several. It also refreshes the selection
// members and, for a cell selection, the static table UID and cell position that GetCellType reads
// later. The table UID is cleared at the start, so a table from an earlier call is not taken for
// the current one.
long CInLayoutHelpers::GetCurBox()
{
    CInTable::sTableModelUID = lh::kInvalidUID;
    lh::UIDList items;
    std::shared_ptr<InCellFocus> focus;
    if (ReadSelection(items, focus) != 0)
        return 0;
    if (focus != nullptr) {
        CInTable::sTabCellTopLeft = {focus->cells.firstRow, focus->cells.firstColumn};
        // Only the columns decide: cells in columns 2 to 4 set the flag, while rows 2 to 4 of a
        // single column do not.
        mMultiCell = focus->cells.lastColumn > focus->cells.firstColumn ? 1 : 0;
        if (!focus->table.db->Exists(focus->table.uid))
            return 0;
        // The UID is published only after the table is known to exist. For a deleted table it
        // stays kInvalidUID and the answer is 0.
        CInTable::sTableModelUID = focus->table.uid;
        // The cell questions that follow take a row of at most 1; the column stays.
        CInTable::sTabCellTopLeft.row = std::min<int32_t>(CInTable::sTabCellTopLeft.row, 1);
        // Row 0 stays 0, row 1 stays 1 and row 7 becomes 1, so GetCellType sees one of the first
        // two rows when the selection begins further down.
        return focus->table.uid;
    }
    return items.Length() == 1 ? items.At(0) : 0;
}

short CInLayoutHelpers::IsTextContentMode()
{
    // GetCurBox has to run first because it refreshes mTextContentMode. With several items
    // selected it returns 0, and so does this method, whatever the mode is.
    return GetCurBox() != 0 ? mTextContentMode : 0;
}

// Returns -1 in two cases. Without a single current box, start and end are not written. With a box
// but no text selection, they are written and receive -1 as well.
long CInLayoutHelpers::GetTextSelectionOffset(long* start, long* end)
{
    if (GetCurBox() == 0)
        return -1;
    if (start != nullptr)
        *start = mSelectionStart;
    if (end != nullptr)
        *end = mSelectionEnd;
    return mSelectionStart;
}

// Rewinds the walk and reads the selection afresh. With several items selected it returns 0, yet
// NextSelection still hands them out, so the 0 must not be taken for an empty selection.
long CInLayoutHelpers::SetupNextSelection()
{
    mSelectionCursor = 0;
    return GetCurBox();
}

long CInLayoutHelpers::NextSelection()
{
    // The walk runs over the stored list and does not ask the host again. Methods that call
    // GetCurBox replace that list but leave the cursor where it is, so they should not be called
    // in the middle of a walk. A result of 0 ends it.
    if (mSelectionCursor >= mSelection.Length())
        return 0;
    return mSelection.At(mSelectionCursor++);
}

short CInLayoutHelpers::IsMultiSelection()
{
    GetCurBox();
    return mSelection.Length() > 1 ? 1 : 0;
}

short CInLayoutHelpers::GetCurboxSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* height, IOS_FixedValue* width)
{
    lh::UIDList items;
    // The return code can be ignored: when the read fails, the list is empty and the next test
    // catches it.
    GetCurSelection(items);
    if (items.IsEmpty())
        return kNothingSelected;
    lh::PMRect all;
    bool first = true;
    for (long i = 0; i < items.Length(); ++i) {
        std::unique_ptr<CInBox> box(new (std::nothrow) CInBox);
        if (box == nullptr)
            return -1;
        lh::PMRect r;
        if (box->Initalize(items.At(i)) != 0 || box->GetSizeReal(&r) != 0)
            continue;  // no geometry: left out
        // The first usable box sets the rectangle and later ones widen it. Boxes from left 10 to
        // right 50 and from 30 to 90 give left 10 and right 90, so the width reported is 80, with
        // the overlap counted once.
        all = first ? r : lh::PMRect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                                     std::max(all.bottom, r.bottom)};
        first = false;
    }
    if (top != nullptr)
        top->SetWithDouble(all.top);
    if (left != nullptr)
        left->SetWithDouble(all.left);
    if (height != nullptr)
        height->SetWithDouble(all.Height());
    if (width != nullptr)
        width->SetWithDouble(all.Width());
    return 0;
}

short CInLayoutHelpers::GotoBox(long box)
{
    lh::Database* db = inGetFrontDataBase();
    if (db == nullptr)
        return -1;
    // The old selection goes first. A return of 0 says that there was a front document; the host's
    // answer to the new selection is not passed on.
    lh::DeselectAll();
    lh::SelectItems(db, {static_cast<lh::UID>(box)});
    return 0;
}

short CInLayoutHelpers::SelectItemsFromArray(IOS_IntArray* boxes)
{
    lh::Database* db = inGetFrontDataBase();
    lh::UIDList list;
    if (db == nullptr || !ArrayToList(boxes, db, list))
        return -1;
    // The array is converted before anything is deselected, so a null array or no front document
    // leaves the current selection as it was.
    lh::DeselectAll();
    lh::SelectItems(db, list.UIDs());
    return 0;
}

// --- box kinds

short CInLayoutHelpers::ValidBoxid(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    return !ref.IsNull() && ValidBoxid(*ref.db, ref.uid) ? 1 : 0;
}

short CInLayoutHelpers::IsBoxTable(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    return !ref.IsNull() && inIsTableBox(*ref.db, ref.uid) ? 1 : 0;
}

namespace {

// The frame's first table carries link information: the frame counts as a table.
bool HoldsLinkedTable(const lh::Database& db, lh::UID frame)
{
    lh::UID table = inGetTableInTextFrame(db, frame);
    return table != lh::kInvalidUID && inIsTableLinked(db, table);
}

}  // namespace

// A text frame whose first table is linked answers 0 here. GetBoxType reports the same frame as 4
// instead of 3, so the two tests have to change together.
short CInLayoutHelpers::IsBoxTextbox(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    return !ref.IsNull() && inIsTextBox(*ref.db, ref.uid) && !HoldsLinkedTable(*ref.db, ref.uid) ? 1 : 0;
}

// Answers 4 for a table or a text frame with a linked first table, 3 for other text frames, 2 for
// a picture box and 5 for one special class. Everything else gives 0. Tables are asked about
// before the graphic frame test, which would send whatever is not a graphic frame away with 0.
long CInLayoutHelpers::GetBoxType(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    if (ref.IsNull() || !ref.db->Exists(ref.uid))
        return 0;
    if (IsBoxTable(box) == 1)
        return 4;
    if (ref.db->GetClass(ref.uid) == kBoxType5Class)
        return 5;
    if (!inIsGraphicFrame(*ref.db, ref.uid))
        return 0;
    if (inIsTextBox(*ref.db, ref.uid))
        return HoldsLinkedTable(*ref.db, ref.uid) ? 4 : 3;
    return inIsPictureBox(*ref.db, ref.uid) ? 2 : 0;
}

long CInLayoutHelpers::GetTextBoxFromTableBox(long box)
{
    // Only a table is replaced by the frame that holds it.
    lh::UIDRef ref = inGetRefFromBox(box);
    if (ref.IsNull() || !inIsTableBox(*ref.db, ref.uid))
        return box;
    CInTable table;
    // A table that cannot be set up gives back the number passed in, so this failure looks the
    // same as a box that needed no replacing.
    if (table.Initalize(box) != 0)
        return box;
    return table.GetPageItemRef().uid;
}

// Works on what the last GetCurBox left behind: the column flag, the table UID and the cell
// position. Call GetCurBox first, with a cell selection. A selection over several columns returns
// -1 without touching type. Note that the column is passed before the row.
long CInLayoutHelpers::GetCellType(long& type)
{
    if (mMultiCell != 0)
        return -1;
    CInTable table;
    if (short err = table.Initalize(CInTable::sTableModelUID); err != 0)
        return err;
    return table.GetCellType(CInTable::sTabCellTopLeft.column, CInTable::sTabCellTopLeft.row, type);
}

// --- pages and sections

long CInLayoutHelpers::GetPageCount()
{
    lh::Database* db = inGetFrontDataBase();
    return db == nullptr ? 0 : GetPageCountFromDoc(*db);
}

long CInLayoutHelpers::GetMasterPageCount()
{
    lh::Database* db = inGetFrontDataBase();
    return db == nullptr ? 0 : GetMasterPageCountFromDoc(*db);
}

long CInLayoutHelpers::GetCurPage()
{
    lh::Database* db = inGetFrontDataBase();
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (db == nullptr || view == nullptr)
        return -1;
    long index = lh::PageNumber(*db, view->page);
    // The class test keeps master spreads out: a page whose spread is not a kSpreadClass object
    // gives -1 even when it has a number.
    return index > 0 && db->GetClass(lh::GetSpread(*db, view->page)) == lh::kSpreadClass ? index : -1;
}

long CInLayoutHelpers::GetPageFromBox(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    lh::UID page = ref.IsNull() ? lh::kInvalidUID : OwnerOf(*ref.db, ref.uid);
    if (page == lh::kInvalidUID)
        return -1;
    // Boxes asked one after another mostly stand on one page: its index is kept while the
    // document's pages and spreads stay as they were when it was looked up.
    const int32_t document = ref.db->Handle();
    // The structure counter is part of the key together with document and page. Without it, adding
    // or removing a page would leave the kept index pointing at the old position.
    const uint64_t at = ref.db->StructureChanges();
    if (page != mLastPage.page || document != mLastPage.document || at != mLastPage.at)
        mLastPage = {document, at, page, CInSpreadAndPages::GetPageNr(page)};
    // The kept index counts from 0 and the answer from 1, so index 0 is returned as 1. A failed
    // lookup is kept too and gives -1 until one of the three keys changes.
    return mLastPage.index < 0 ? -1 : mLastPage.index + 1;
}

// Despite its name this returns the UID of the frame that shows the offset, not a page. It returns
// 0 when the box has no story with frames, the offset is out of range or the column has no graphic
// frame.
long CInLayoutHelpers::GetPageFromTextboxOffset(long box, long offset)
{
    lh::Database* db = nullptr;
    lh::UID story = lh::kInvalidUID;
    std::vector<lh::TextColumn> list;
    if (!StoryOfBox(box, &db, &story, &list) || offset < 0 || offset > INT32_MAX)
        return 0;
    // The frame that shows the character at the offset itself.
    long index = lh::FrameListIndexOf(*db, story, static_cast<int32_t>(offset));
    // When no frame index is found for the offset, the first frame is used. Entry 0 exists because
    // StoryOfBox has refused an empty list. GetColNoRelativeToPage answers -1 in the same case.
    if (index < 0)
        index = 0;
    lh::UID frame = QueryAssociatedGraphicFrame(*db, list[static_cast<size_t>(index)]);
    return frame == lh::kInvalidUID ? 0 : frame;
}

lh::UID CInLayoutHelpers::QueryAssociatedGraphicFrame(const lh::Database& db, const lh::TextColumn& column)
{
    return inIsGraphicFrame(db, column.frame) ? column.frame : lh::kInvalidUID;
}

lh::UID CInLayoutHelpers::GetPageUIDForTextFrame(const lh::TextColumn* column)
{
    lh::Database* db = inGetFrontDataBase();
    lh::UID frame = db == nullptr || column == nullptr ? lh::kInvalidUID : QueryAssociatedGraphicFrame(*db, *column);
    lh::UID page = frame == lh::kInvalidUID ? lh::kInvalidUID : lh::OwnerPage(*db, frame);
    // An owner of another class than kPageClass counts as no page. The order of the test matters:
    // a valid page implies that db is not null, so db is used only then.
    return page != lh::kInvalidUID && db->GetClass(page) == lh::kPageClass ? page : lh::kInvalidUID;
}

// Counts the frames of the story that come directly before the one at the offset and stand on the
// same page, so the first column gives 0. With frames on pages A, A, B, B, B and the offset in the
// last one, two B frames are counted before A stops the walk, and the answer is 2.
long CInLayoutHelpers::GetColNoRelativeToPage(long box, long offset)
{
    lh::Database* db = nullptr;
    lh::UID story = lh::kInvalidUID;
    std::vector<lh::TextColumn> list;
    if (!StoryOfBox(box, &db, &story, &list) || offset < 0 || offset > INT32_MAX)
        return -1;
    long index = lh::FrameListIndexOf(*db, story, static_cast<int32_t>(offset));
    if (index < 0)
        return -1;
    lh::UID page = GetPageUIDForTextFrame(&list[static_cast<size_t>(index)]);
    if (page == lh::kInvalidUID)
        return 1;
    long count = 0;
    for (long i = index - 1; i >= 0; --i) {
        lh::UID other = GetPageUIDForTextFrame(&list[static_cast<size_t>(i)]);
        // A frame without a page ends the count with the fixed answer 1, just as when the frame at
        // the offset itself has none. The count so far is discarded.
        if (other == lh::kInvalidUID)
            return 1;
        if (other != page)
            break;
        ++count;
    }
    return count;
}

long CInLayoutHelpers::GetRelativePageNumberFromPage(long page)
{
    lh::Database* db = inGetFrontDataBase();
    lh::UID ref = db == nullptr ? lh::kInvalidUID : PageByNumber(*db, page);
    return ref == lh::kInvalidUID ? -1 : lh::PageNumberInSection(*db, ref);
}

short CInLayoutHelpers::GetDisplayPageFromPage(long page, IOS_String* text)
{
    lh::Database* db = inGetFrontDataBase();
    lh::UID ref = db == nullptr ? lh::kInvalidUID : PageByNumber(*db, page);
    if (text == nullptr || ref == lh::kInvalidUID)
        return -1;
    std::string system = lh::HostString::FromUTF8(lh::PageNumberString(*db, ref)).GrabCString();
    text->Set(system.data());
    return 0;
}

// The pointer leads into the document's own section list and is null when no section starts on the
// page. Use it at once and do not keep it across a change to the sections.
const lh::Section* CInLayoutHelpers::QuerySectionWithStartPage(const lh::Database& db, lh::UID page)
{
    for (const lh::Section& s : db.Root().sections)
        if (s.startPage == page)
            return &s;
    return nullptr;
}

short CInLayoutHelpers::SetRelativePageNumberToPage(long page, long start, long option, char* text1, char* text2)
{
    CInSpreadAndPages pages;
    lh::UIDRef spread, ref;
    long index = 0;
    if (pages.Initalize(-1) != 0 || pages.GetPageDetails(spread, ref, index, page) != 0)
        return -1;
    // A page that already starts a section gets that section changed; other pages get a new one
    // starting there. Only an exact match of the start page counts, not membership in a section.
    bool modify = QuerySectionWithStartPage(*ref.db, ref.uid) != nullptr;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(modify ? lh::kModifySectionCmdClass : lh::kNewSectionCmdClass);
    if (cmd == nullptr || start < 0 || start > INT32_MAX)
        return -1;
    cmd->SetItemList(lh::UIDList(ref.db, {ref.uid}));
    // The command's general fields are reused here: mode carries the start number, real the
    // option, and text and text2 the two strings. Both section commands are filled in the same
    // way.
    cmd->Data().mode = static_cast<int32_t>(start);
    cmd->Data().real = static_cast<short>(option);
    // A null text counts as empty.
    cmd->Data().text = lh::HostString::FromSystem(text1 == nullptr ? "" : text1);
    cmd->Data().text2 = lh::HostString::FromSystem(text2 == nullptr ? "" : text2);
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}

short CInLayoutHelpers::OverrideLinkedMasterPageItems(long page)
{
    lh::Database* db = inGetFrontDataBase();
    if (page < 1 || db == nullptr)
        return -1;
    lh::UID ref = PageByNumber(*db, page);
    if (ref == lh::kInvalidUID)
        return -1;
    return CInSpreadAndPages::OverrideLinkedMasterItems({db, ref});
}

short CInLayoutHelpers::SetMasterPageMode(short on)
{
    // The value returned is the mode just stored, not a status code, so a 1 here is no error.
    sIsMasterModeOn = on;
    return on;
}

short CInLayoutHelpers::IsMasterPageShown()
{
    lh::LayoutView* view = inQueryFrontLayoutData();
    return view != nullptr && view->showMasters ? 1 : 0;
}

// --- drawing and documents

short CInLayoutHelpers::ShowConnections(short on)
{
    // The flag is set before the views are invalidated, so that the redraw it causes finds the new
    // state.
    CInDrawEventServiceData::sShowConnections = on;
    RedrawScreen();
    return 0;
}

short CInLayoutHelpers::GetConnectionsVisibleState()
{
    return CInDrawEventServiceData::sShowConnections;
}

short CInLayoutHelpers::RedrawScreen()
{
    inInvalidate();
    return 0;
}

short CInLayoutHelpers::RedrawBox(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    // A box that no longer resolves is passed over silently. The result is 0 in either case, as a
    // missed redraw is not treated as an error.
    if (!ref.IsNull())
        lh::ProcessSimpleCommand(lh::kRedrawItemCmdClass, lh::UIDList(ref.db, {ref.uid}));
    return 0;
}

long CInLayoutHelpers::CountDocs()
{
    return lh::Application::Get().DocumentCount();
}

short CInLayoutHelpers::SetSuppressDialogs(short on)
{
    lh::Application::Get().SetDialogsSuppressed(on != 0);
    return 0;
}

long CInLayoutHelpers::GetLibraryCount()
{
    return lh::OpenLibraryCount();
}

// --- creating, deleting and moving boxes

short CInLayoutHelpers::DeleteBox(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    if (box == 0 || ref.IsNull())
        return -1;
    return lh::ProcessSimpleCommand(lh::kDeleteCmdClass, lh::UIDList(ref.db, {ref.uid})) == lh::kSuccess ? 0 : -1;
}

// Shifts a rectangle from page to spread coordinates. With margins on, its origin is the corner of
// the page's margins. Right and bottom move by the left and top amounts too, so the size stays the
// same. With the page at left 600, top 0 and margins of left 36, top 48, the rectangle 10, 20,
// 110, 70 becomes 46, 68, 146, 118 and then 646, 68, 746, 118.
lh::PMRect CInLayoutHelpers::PageToSpread(const lh::Database& db, lh::UID page, const lh::PMRect& rect, short margins)
{
    lh::PMRect r = rect;
    const lh::Object* p = db.Get(page);
    if (margins != 0 && p != nullptr)
        r = {r.left + p->margins.left, r.top + p->margins.top, r.right + p->margins.left, r.bottom + p->margins.top};
    lh::PMRect bounds = lh::PageBounds(db, page);
    return {r.left + bounds.left, r.top + bounds.top, r.right + bounds.left, r.bottom + bounds.top};
}

// Kind 2 makes a rectangle frame and kind 1 a text frame; the result is the new UID, or 0 on
// failure. Width comes before height here, while GetCurboxSize takes height first, so arguments
// cannot simply be copied between the two.
long CInLayoutHelpers::CreateBox(long kind, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* width,
                                 IOS_FixedValue* height, long page)
{
    if (top == nullptr || left == nullptr || width == nullptr || height == nullptr || (kind != 1 && kind != 2))
        return 0;
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr || !view->document->Exists(view->activeLayer))
        return 0;
    CInSpreadAndPages pages;
    lh::UIDRef spread, ref;
    long index = 0;
    if (pages.Initalize(-1) != 0 || pages.GetPageDetails(spread, ref, index, page) != 0)
        return 0;
    double t = top->GetAsDouble(), l = left->GetAsDouble();
    lh::PMRect rect = PageToSpread(*ref.db, ref.uid, {l, t, l + width->GetAsDouble(), t + height->GetAsDouble()}, 0);
    // The new frame needs a parent in the spread of the requested page, which need not be the
    // spread on view. Only the layer is taken from the view.
    lh::UID parent = lh::SpreadLayerOf(*ref.db, spread.uid, view->activeLayer);
    if (parent == lh::kInvalidUID)
        return 0;
    return kind == 2 ? lh::CreateRectangleFrame(*ref.db, parent, rect) : lh::CreateTextFrame(*ref.db, parent, rect);
}

// Moves the items as one block, so that the top left corner of their common bounds lands at the
// position, measured from the page's corner. Distances between the items stay the same.
lh::ErrorCode CInLayoutHelpers::InMoveItemsToPage(const lh::UIDList& items, lh::UID page, lh::PMPoint position)
{
    lh::Database* db = items.GetDataBase();
    lh::PMRect pageBounds;
    if (db == nullptr || items.IsEmpty() || !CInBox::StrokeBounds(*db, page, &pageBounds))
        return lh::kFailure;
    lh::PMRect all = lh::PathBoundsInPasteboard(*db, items.At(0));
    for (lh::UID uid : items.UIDs())
        all = all.Union(lh::PathBoundsInPasteboard(*db, uid));
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kTransformCmdClass);
    if (cmd == nullptr)
        return lh::kFailure;
    cmd->SetItemList(items);
    // The command takes a distance, not a target. With the page at left 600, the items at left 100
    // and x 20, the shift is 520, which puts them at 620, 20 to the right of the page edge.
    cmd->Data().point = {pageBounds.left - all.left + position.x, pageBounds.top - all.top + position.y};
    return lh::ProcessCommand(cmd.get());
}

short CInLayoutHelpers::MoveItemsOnPageArray(IOS_IntArray* boxes, IOS_FixedValue* top, IOS_FixedValue* left)
{
    lh::Database* db = inGetFrontDataBase();
    lh::UIDList items;
    if (top == nullptr || left == nullptr || db == nullptr || !ArrayToList(boxes, db, items) || items.IsEmpty())
        return -1;
    // The first item of the array decides the page; items on other pages move along with it.
    return MoveListToPageOf(items, items.At(0), top, left);
}

short CInLayoutHelpers::MoveItemsOnPage(IOS_Library* library, IOS_FixedValue* top, IOS_FixedValue* left)
{
    lh::Database* db = inGetFrontDataBase();
    if (library == nullptr || top == nullptr || left == nullptr || db == nullptr)
        return -1;
    lh::UIDList items(db);
    library->SetupNextCopyBox();
    // The library hands out its boxes one by one and 0 ends the walk, so SetupNextCopyBox has to
    // come first to rewind it.
    for (long box = library->NextCopyBox(); box != 0; box = library->NextCopyBox())
        items.Append(static_cast<lh::UID>(box));
    // The page is that of the item farthest to the left.
    double leftmost = 4294967295.0;
    lh::UID anchor = lh::kInvalidUID;
    for (lh::UID uid : items.UIDs()) {
        // One item without an owner page stops the whole move. This is checked before a command
        // runs, so nothing has been moved by then.
        if (OwnerOf(*db, uid) == lh::kInvalidUID)
            return -1;
        lh::PMRect r = lh::StrokeBoundsInPasteboard(*db, uid);
        // The comparison is strict, so of two items with the same left edge the earlier one stays
        // the anchor. The anchor only picks the page; the position applies to the bounds of all
        // items together.
        if (r.left < leftmost) {
            leftmost = r.left;
            anchor = uid;
        }
    }
    if (anchor == lh::kInvalidUID)
        return -1;
    return MoveListToPageOf(items, anchor, top, left);
}

short CInLayoutHelpers::ExpandAnchord(IOS_IntArray* boxes, long)
{
    lh::Database* db = inGetFrontDataBase();
    lh::UIDList list;
    if (db == nullptr || !ArrayToList(boxes, db, list))
        return -1;
    CInSpecial::ExpandItems(list, 1);
    // The caller's array is both input and output: it is emptied and refilled with the expanded
    // list. It cannot be null here, because ArrayToList has already refused that.
    boxes->Free();
    for (lh::UID uid : list.UIDs())
        boxes->Add(uid);
    return 0;
}

// --- clipboard

short CInLayoutHelpers::Copy()
{
    lh::UIDList items;
    GetCurSelection(items);
    // The list read here only decides whether copying is allowed; CopySelection itself takes no
    // list. A text selection is refused even though its box is in the list.
    if (items.IsEmpty() || mTextContentMode != 0)
        return -1;
    return lh::CopySelection() == lh::kSuccess ? 0 : -1;
}

short CInLayoutHelpers::Paste()
{
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr || !lh::ClipboardHasItems())
        return -1;
    lh::UID parent = view->ActiveSpreadLayer();
    if (parent == lh::kInvalidUID)
        return -1;
    // Success and failure come back as the host's own code cut to a short, unlike Copy, which
    // answers 0 or -1.
    return static_cast<short>(lh::PasteInto(view->document, parent, {0, 0}));
}

// --- the drop destination

lh::UID CInLayoutHelpers::QueryHitGraphicFrame(const lh::Database& db, lh::UID spread, lh::PMPoint point)
{
    lh::UID hit = lh::HitTest(db, spread, point);
    // Into groups and frames down to the frontmost frame under the point.
    for (int guard = 0; hit != lh::kInvalidUID && guard < 1000; ++guard) {
        // Children are tried from last to first, so the one on top wins where two overlap. Each
        // round goes one level deeper and stops when no child contains the point. The guard ends
        // the descent after 1000 levels, which also stops a hierarchy that loops.
        const lh::Object* o = db.Get(hit);
        lh::UID inner = lh::kInvalidUID;
        for (auto it = o->children.rbegin(); it != o->children.rend() && inner == lh::kInvalidUID; ++it)
            if (lh::IsPageItem(db, *it) && lh::StrokeBoundsInPasteboard(db, *it).Contains(point))
                inner = *it;
        if (inner == lh::kInvalidUID)
            break;
        hit = inner;
    }
    // Only the deepest item reached is judged. If it is not a graphic frame the answer is
    // kInvalidUID, without going back to a frame around it.
    return inIsGraphicFrame(db, hit) ? hit : lh::kInvalidUID;
}

lh::UID CInLayoutHelpers::QueryHitTableFrame(const lh::Database& db, lh::UID frame, lh::PMPoint point)
{
    const lh::Object* f = db.Get(frame);
    if (f == nullptr || f->story == lh::kInvalidUID)
        return lh::kInvalidUID;
    for (lh::UID table : lh::TablesInStory(db, f->story)) {
        lh::PMRect bounds;
        // A story can run through several frames, so its table list may include tables shown
        // elsewhere. The frame comparison leaves those out before the bounds are tested.
        if (lh::TableFrame(db, table) == frame && lh::TableBoundsInPasteboard(db, table, &bounds) && bounds.Contains(point))
            return table;
    }
    return lh::kInvalidUID;
}

short CInLayoutHelpers::GetDropDestination(DropDestinationInfoRec* info)
{
    // The abort flag is cleared before the checks, so it is reset even when the call returns an
    // error.
    CInDropCapture::sAbortDropTask = 0;
    if (CInDropCapture::sDropReceived == 0)
        return kNotFound;
    if (info == nullptr)
        return kMissing;
    // The kind is set by the caller and only 2 is handled. The record's other fields are written
    // at the very end, so an error return leaves them as they were.
    if (info->kind != 2)
        return kNotFound;
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr)
        return kMissing;
    lh::Database& db = *view->document;
    // The view's window shows its spread's pasteboard one to one.
    lh::PMPoint point = CInDropCapture::sMousePosition;
    lh::UID box = QueryHitGraphicFrame(db, view->spread, point);
    lh::UID page = lh::kInvalidUID;
    lh::PMPoint offset;
    int32_t dropValue = 0;
    lh::UID tableFrame = lh::kInvalidUID;
    if (box != lh::kInvalidUID) {
        page = lh::OwnerPage(db, box);
        if (inIsTextBox(db, box)) {
            // A table under the point takes the drop into the text of its cell.
            tableFrame = QueryHitTableFrame(db, box, point);
            // The drop value is a text index: within the table's text when a table was hit,
            // otherwise within the frame's. A negative index means no text position was found and
            // ends the call with kMissing. Boxes without text keep 0.
            dropValue = tableFrame != lh::kInvalidUID ? lh::TableTextIndexAtPoint(db, tableFrame, point, nullptr)
                                                      : lh::TextIndexAtPoint(db, box, point);
            if (dropValue < 0)
                return kMissing;
        }
    } else {
        const lh::Object* s = db.Get(view->spread);
        if (s == nullptr)
            return kMissing;
        // A point outside the pasteboard returns -1, whereas one on the pasteboard beside the
        // pages still succeeds.
        if (!lh::PasteboardBounds(db, view->spread).Contains(point))
            return -1;
        for (lh::UID candidate : s->pages) {
            lh::PMRect bounds = lh::PageBounds(db, candidate);
            if (bounds.Contains(point)) {
                page = candidate;
                // The offsets are measured from the page's corner: with the page at left 600, top
                // 0, a drop at 650, 80 gives 50 across and 80 down. They are worked out for a drop
                // on a bare page; a hit box is reported without them.
                offset = {point.x - bounds.left, point.y - bounds.top};
                break;
            }
        }
        // A drop on the pasteboard beside the pages lands on no page: page 0, no offsets.
    }
    info->page = static_cast<int32_t>(CInSpreadAndPages::GetPageNr(page) + 1);
    info->box = box;
    info->tableFrame = static_cast<int32_t>(tableFrame);
    info->dropValue = dropValue;
    if (info->vertical != nullptr)
        info->vertical->SetWithDouble(offset.y);
    if (info->horizontal != nullptr)
        info->horizontal->SetWithDouble(offset.x);
    return 0;
}

// --- operations this host answers with a fixed value

short CInLayoutHelpers::ImportText(long box, char* path, long)
{
    IOS_TextBox* text = inNewTextBox();
    if (text == nullptr)
        return -1;
    short result = text->Initalize(box) != 0 ? -1 : text->LoadText(path, 1);
    // The text box is released after a failed Initalize as well as after loading, so every path
    // past the null test gives it back once.
    text->Release();
    return result;
}

short CInLayoutHelpers::AdjustParagraphInBox(long)
{
    return -1;
}

short CInLayoutHelpers::ChangeBoxTypeTo(long, long)
{
    return 0;
}

short CInLayoutHelpers::CopyBoxToCliboard(long)
{
    return -1;
}

short CInLayoutHelpers::PasteBoxFromClipboard(long, IOS_FixedValue*, IOS_FixedValue*)
{
    return -1;
}

short CInLayoutHelpers::StopScreenDrawing(short)
{
    return -1;
}

short CInLayoutHelpers::GetImageBlockInfo(IOS_CB_LLArray* tree)
{
    // The helper is acquired on first use and kept for later calls. If that yields null, this call
    // returns -1 and the next one tries again. The folder list belongs to this object, so it also
    // lasts from one call to the next.
    if (mImageInfo == nullptr)
        mImageInfo.reset(CInImageBlockInfo::Acquire());
    return mImageInfo != nullptr ? mImageInfo->GetImageBlockInfo(tree, &mLinkFolders) : -1;
}

short CInLayoutHelpers::GetZOrder(long, long*, long*)
{
    return 0;
}

short CInLayoutHelpers::SetZOrder(long, long, long)
{
    return 0;
}

short CInLayoutHelpers::ExtendedSave()
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsImportablePictureType(IOS_WString* path)
{
    return CInImageBlockInfo::IsImportablePictureType(path);
}
