// UInTablePictures.cpp — CInTable's picture cells: reading the template (picture templates
// taken out of their cells as free frames), placing a loaded copy in each data row's cell,
// reloading the pictures of a refresh, and deleting the frames a fill leaves over.
#include "InTable.h"

#include "IApp_Tolvane.h"
#include "IOS_TableMergeHelper.h"
#include "InBox.h"
#include "InItemHelpers.h"
#include "InLayoutHelpers.h"
#include "InPictureBox.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"

namespace {

// Copies of a row's picture frame are pasted this far right and down of the frame.
constexpr lh::PMReal kDuplicateOffset = 100;

}  // namespace

// Free frames go on the spread and layer of the table's own frame. The result is kInvalidUID when
// that frame is not set or no longer exists.
lh::UID CInTable::FreeItemParent() const
{
    if (mTableFrame.IsNull() || !mDb->Exists(mTableFrame.uid))
        return lh::kInvalidUID;
    return lh::SpreadLayerOf(*mDb, lh::GetSpread(*mDb, mTableFrame.uid), lh::ItemLayer(*mDb, mTableFrame.uid));
}

// Builds mColInfos row by row, with one entry per template row and column. With keepPictures 0
// each picture template is also turned into a free frame held in templateItem; any other value
// records the cells and changes nothing, which is what a refresh needs.
short CInTable::GetTableInfo(short keepPictures)
{
    mColInfos.clear();
    long rows = TemplateRows();
    long columns = GetColCount();
    for (long k = 0; k < rows; ++k)
        for (long c = 0; c < columns; ++c) {
            long type = 0;
            if (GetCellType(c, k, type) != 0)
                return -1;
            CTblColInfo info;
            info.column = static_cast<int32_t>(c);
            info.rowKind = static_cast<int32_t>(k);
            if (type == 1) {
                info.isPicture = 1;
                if (keepPictures == 0) {
                    // A static headline keeps its picture; a body row's template leaves its cell.
                    if (inSelectBox(mProbedFrame.uid) != 0)
                        return -1;
                    short err = IsHeadlineStatic() && k == 0 ? CopySelectedItems() : CutSelectedItems();
                    CInLayoutHelpers helpers;
                    // Copying and cutting work through the selection and return no uid. The new
                    // free frame is picked up as the current box, and 0 counts as failure.
                    long box = err == 0 ? helpers.GetCurBox() : 0;
                    if (box == 0)
                        return -1;
                    // Listed at once so that a fill that breaks off still deletes the frame.
                    mTempItems.Append(static_cast<lh::UID>(box));
                    info.templateItem = {mDb, static_cast<lh::UID>(box)};
                }
            }
            info.extendedInfo = GetCellExtendedInfo(c, k);
            info.flags = static_cast<int32_t>(GetCellFlag(c, k));
            mColInfos.push_back(info);
        }
    return 0;
}

// Pastes the selection with no offset beside the table's frame. A paste that succeeds but yields
// no item counts as a failure.
short CInTable::CopySelectedItems()
{
    lh::UID parent = FreeItemParent();
    if (parent == lh::kInvalidUID || lh::CopySelection() != lh::kSuccess)
        return 1;
    std::vector<lh::UID> pasted;
    return lh::PasteInto(mDb, parent, {0, 0}, &pasted) == lh::kSuccess && !pasted.empty() ? 0 : 1;
}

// Pastes a free copy first and removes the originals afterwards, so a failed copy loses nothing.
short CInTable::CutSelectedItems()
{
    // Kept before the paste, which may change the selection; the loop must delete the originals,
    // not the copies.
    lh::Selection chosen = lh::CurrentSelection();
    if (chosen.kind != lh::kLayoutSelection || CopySelectedItems() != 0)
        return 1;
    for (lh::UID item : chosen.items) {
        // A frame anchored in a cell leaves the cell's text with its anchor.
        const lh::Object* o = mDb->Get(item);
        const lh::Object* holder = o == nullptr ? nullptr : mDb->Get(o->parent);
        int32_t row = 0, col = 0;
        lh::UID table = holder != nullptr && holder->cls == lh::kInlineClass ? lh::TableOfCellStory(*mDb, holder->parent, &row, &col)
                                                                              : lh::kInvalidUID;
        // A frame held inline in a table cell is removed through a table edit that takes the
        // cell's inlines out; other frames are deleted directly.
        lh::ErrorCode err = table != lh::kInvalidUID
                                ? lh::ProcessTableEdit(*mDb, table, "Cut", [&](lh::Database& db, lh::TableGrid& g) {
                                      return lh::RemoveCellInlines(db, g, row, col);
                                  })
                                : (inDeleteBoxes(lh::UIDList(mDb, {item})) == 0 ? lh::kSuccess : lh::kFailure);
        if (err != lh::kSuccess)
            return 1;
    }
    return 0;
}

// Puts the copy on the source's own spread and layer. The copy reference is reset first, so it is
// null after every failure. A failed duplication passes the host's error code on.
short CInTable::DuplicatePageItem(const lh::UIDRef& source, lh::UIDRef& copy)
{
    copy = lh::UIDRef();
    if (source.IsNull() || !source.db->Exists(source.uid))
        return -1;
    lh::Database& db = *source.db;
    lh::UID parent = lh::SpreadLayerOf(db, lh::GetSpread(db, source.uid), lh::ItemLayer(db, source.uid));
    std::vector<lh::UID> copies;
    lh::ErrorCode err = lh::DuplicateItems(db, {source.uid}, db, parent, {kDuplicateOffset, kDuplicateOffset}, &copies);
    if (err != lh::kSuccess)
        return static_cast<short>(err);
    if (copies.empty())
        return -1;
    copy = {&db, copies.front()};
    return 0;
}

// Anchors a free frame in the cell's story. The caller must then take the frame off mTempItems, as
// PlaceRowPictures does.
short CInTable::InsertInline(long column, long row, const lh::UIDRef& frame)
{
    if (!Bound() || frame.IsNull())
        return -1;
    lh::ErrorCode err = lh::ProcessTableEdit(*mDb, mTableUID, "Put Inline", [&](lh::Database& db, lh::TableGrid& g) {
        const lh::TableCell* cell = g.At(static_cast<int32_t>(row), static_cast<int32_t>(column));
        return cell == nullptr ? lh::kFailure : lh::AnchorInlineFrame(db, cell->story, frame.uid);
    });
    return err == lh::kSuccess ? 0 : -1;
}

// Gives each picture cell of one data row a frame with its picture loaded: get a frame, size it,
// load, fit, anchor. Cells without text are passed over. An error returns at once, leaving the
// unanchored frames to RemoveRubbishPictures.
short CInTable::PlaceRowPictures(long tableRow, long dataRow, long dataRows, long columns)
{
    IOS_TableMergeHelper* helper = MergeHelper();
    IApp_Tolvane* links = LinkService();
    if (helper == nullptr || links == nullptr)
        return -1;
    for (long c = 0; c < columns; ++c) {
        const CTblColInfo* info = GetColInfo(c, tableRow);
        char* text = helper->GetCellText(c, dataRow);
        if (info == nullptr || info->isPicture == 0 || text == nullptr)
            continue;
        lh::PMRect cell;
        if (GetColRect({static_cast<int32_t>(c), 1}, tableRow, kCellContentArea, cell) != 0 || info->templateItem.IsNull())
            return -1;
        lh::UIDRef frame = info->templateItem;
        // With 3 data rows, rows 0 and 1 get duplicates and row 2 gets the template itself. The
        // template must stay free until then, as it is the source of the copies. If the last row
        // has no text, it stays on mTempItems and is deleted after the fill.
        if (dataRow < dataRows - 1) {
            if (short err = DuplicatePageItem(info->templateItem, frame); err != 0)
                return err;
            mTempItems.Append(frame.uid);
        }
        lh::PMRect bounds;
        if (!CInBox::StrokeBounds(*mDb, frame.uid, &bounds))
            return -1;
        // The same extended info made AdjustTableInternal raise the row, so the frame fits it. A
        // value of 0 keeps the frame's own height; the width is always kept.
        lh::PMReal height = GetExtendedInfoAsHeight(c, tableRow);
        if (CInBox::DoSetHeightAndWidth(frame, height != 0 ? height : bounds.Height(), bounds.Width()) != lh::kSuccess)
            return -1;
        short loaded = links->LoadPictureIntoBox(frame.uid, text, 1);
        CInPictureBox picture;
        if (picture.Initalize(frame.uid) != 0)
            return -1;
        // A picture that was not loaded leaves the frame empty, and an empty frame fits as it
        // is. A failed step ends the fill with its error: the frames not yet anchored are
        // deleted with the other temporary items.
        if (short err = loaded == 0 ? picture.ClearPicture() : 0; err != 0)
            return err;
        if (short err = picture.AdjustPictureContent(GetCellFlag(c, tableRow)); err != 0)
            return err;
        if (short err = InsertInline(c, tableRow, frame); err != 0)
            return err;
        // Once anchored, the frame belongs to the table. Left on the list, it would be deleted by
        // the cleanup.
        mTempItems.Remove(mTempItems.Location(frame.uid));
    }
    return 0;
}

// Loads the refreshed pictures into the frames already standing in the cells; no frame is made,
// moved or resized here.
short CInTable::ReloadPictures()
{
    IOS_TableMergeHelper* helper = MergeHelper();
    IApp_Tolvane* links = LinkService();
    if (helper == nullptr || links == nullptr)
        return -1;
    long h = IsHeadlineStatic() ? 1 : 0;
    long columns = std::min(helper->GetColCount(), GetColCount());
    long rows = std::min(helper->GetRowCount(), GetRowCount() - h);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < columns; ++j) {
            const CTblColInfo* info = GetColInfo(j, h + i);
            if (info == nullptr)
                return -1;
            if (info->isPicture == 0)
                continue;
            long type = 0;
            if (GetCellType(j, h + i, type) != 0)
                return -1;
            // The template may call for a picture where the cell now holds no frame, as when the
            // rebuild had no text for it. Such a cell is skipped.
            if (type != 1)
                continue;
            char* cellText = helper->GetCellText(j, i);
            std::string text = cellText != nullptr ? cellText : "";
            // The picture is fitted anew only when it was loaded and the application asks for it;
            // otherwise the content's placement is left alone. A failed fit does not stop the
            // refresh.
            if (links->LoadPictureIntoBox(mProbedFrame.uid, text.data(), 1) != 0 && links->FitReloadedPicture() != 0) {
                CInPictureBox picture;
                if (picture.Initalize(mProbedFrame.uid) == 0)
                    picture.AdjustPictureContent(GetCellFlag(j, h + i));
            }
        }
    return 0;
}

// Deletes the free frames a fill has left over. Uids that no longer exist are filtered out before
// the delete. If the delete fails, the list is kept and -1 returned.
short CInTable::RemoveRubbishPictures()
{
    if (mTempItems.IsEmpty())
        return 0;
    lh::UIDList items(mDb);
    for (lh::UID uid : mTempItems.UIDs())
        if (mDb->Exists(uid))
            items.Append(uid);
    if (!items.IsEmpty() && inDeleteBoxes(items) != 0)
        return -1;
    mTempItems.Clear();
    return 0;
}
