// InLayoutHelpers.h — CInLayoutHelpers, the layout helpers (object identifier 4): the current
// box and selection, box kinds, page numbers and sections, redraws, creating, deleting, selecting
// and moving boxes, master-page mode, copy and paste, and where a captured drop landed. Every
// operation works on the front document and its front layout view and reads the host afresh.
#pragma once
#include <cstdint>
#include <memory>

#include "IOS_LayoutHelpers.h"
#include "IOS_WString.h"
#include "InImageBlockInfo.h"
#include "layouthost/LHDatabase.h"

struct InCellFocus;
namespace lh {
struct TextColumn;
}

class CInLayoutHelpers final : public IOS_LayoutHelpers {
public:
    void Release() override { delete this; }
    long GetCurBox() override;
    short IsBoxTextbox(long box) override;
    long GetBoxType(long box) override;
    short IsTextContentMode() override;
    long GetTextSelectionOffset(long* start, long* end) override;
    long GetPageCount() override;
    long GetCurPage() override;
    long GetPageFromBox(long box) override;
    long GetPageFromTextboxOffset(long box, long offset) override;
    long GetRelativePageNumberFromPage(long page) override;
    short GetDisplayPageFromPage(long page, IOS_String* text) override;
    short ShowConnections(short on) override;
    short GetConnectionsVisibleState() override;
    short RedrawScreen() override;
    long CountDocs() override;
    long SetupNextSelection() override;
    long NextSelection() override;
    short IsMultiSelection() override;
    short DeleteBox(long box) override;
    short SetMasterPageMode(short on) override;
    short GotoBox(long box) override;
    short ValidBoxid(long box) override;
    short ImportText(long box, char* path, long flags) override;
    short AdjustParagraphInBox(long box) override;
    short MoveItemsOnPage(IOS_Library* library, IOS_FixedValue* top, IOS_FixedValue* left) override;
    long GetMasterPageCount() override;
    short MoveItemsOnPageArray(IOS_IntArray* boxes, IOS_FixedValue* top, IOS_FixedValue* left) override;
    long GetLibraryCount() override;
    short SelectItemsFromArray(IOS_IntArray* boxes) override;
    short GetCurboxSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* height, IOS_FixedValue* width) override;
    short RedrawBox(long box) override;
    short OverrideLinkedMasterPageItems(long flags) override;
    short IsMasterPageShown() override;
    short IsBoxTable(long box) override;
    long GetCellType(long& cell) override;
    short ExpandAnchord(IOS_IntArray* boxes, long flags) override;
    short SetRelativePageNumberToPage(long page, long number, long style, char* prefix, char* suffix) override;
    long GetTextBoxFromTableBox(long box) override;
    short Copy() override;
    short Paste() override;
    short ChangeBoxTypeTo(long box, long type) override;
    long GetColNoRelativeToPage(long box, long flags) override;
    short CopyBoxToCliboard(long box) override;
    short PasteBoxFromClipboard(long page, IOS_FixedValue* top, IOS_FixedValue* left) override;
    short StopScreenDrawing(short on) override;
    short SetSuppressDialogs(short on) override;
    long CreateBox(long kind, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* width, IOS_FixedValue* height, long page) override;
    short GetImageBlockInfo(IOS_CB_LLArray* request) override;
    short GetZOrder(long box, long* order, long* count) override;
    short SetZOrder(long box, long order, long flags) override;
    short GetDropDestination(DropDestinationInfoRec* destination) override;
    short ExtendedSave() override;
    // The adapter's own entries: the owner page of the graphic frame that shows a text column
    // (kInvalidUID when there is none or it lies on no page); 0 when the host can place the
    // file, -1 otherwise.
    virtual lh::UID GetPageUIDForTextFrame(const lh::TextColumn* column);
    virtual short IsImportablePictureType(IOS_WString* path);

    // 1 while the core walks master pages (set by SetMasterPageMode, 0 at load).
    static int16_t sIsMasterModeOn;

    // Reads the selection into this object through the plug-in's selection suite; 0, or 1
    // when there is no front document.
    short GetCurSelection(lh::UIDList& items);
    // Moves the items so that their common top-left corner lands at `position` from the
    // page's (or spread's) top-left corner; the host's error code.
    static lh::ErrorCode InMoveItemsToPage(const lh::UIDList& items, lh::UID page, lh::PMPoint position);
    // A rectangle on a page (page coordinates) in its spread's coordinates; with `margins`
    // first moved by the page's left and top margins.
    static lh::PMRect PageToSpread(const lh::Database& db, lh::UID page, const lh::PMRect& rect, short margins);
    // The section that starts at the page, or null.
    static const lh::Section* QuerySectionWithStartPage(const lh::Database& db, lh::UID page);
    // The frame under a point of the spread (pasteboard coordinates), or kInvalidUID.
    static lh::UID QueryHitGraphicFrame(const lh::Database& db, lh::UID spread, lh::PMPoint point);
    // The table of a text frame's story that stands in that frame under a point, or kInvalidUID.
    static lh::UID QueryHitTableFrame(const lh::Database& db, lh::UID frame, lh::PMPoint point);
    // The graphic frame that shows a text column, or kInvalidUID.
    static lh::UID QueryAssociatedGraphicFrame(const lh::Database& db, const lh::TextColumn& column);

    // The item is a graphic frame or a table of the database.
    static bool ValidBoxid(const lh::Database& db, lh::UID item);
    // Pages of all spreads (or master spreads) of the document.
    static long GetPageCountFromDoc(const lh::Database& db);
    static long GetMasterPageCountFromDoc(const lh::Database& db);

private:
    // GetCurSelection, also handing out the cell focus of a table selection (null for others).
    short ReadSelection(lh::UIDList& items, std::shared_ptr<InCellFocus>& focus);

    int16_t mTextContentMode = 0;
    int32_t mSelectionStart = -1;
    int32_t mSelectionEnd = -1;
    int32_t mSelectionCursor = 0;
    lh::UIDList mSelection;
    int16_t mMultiCell = 0;
    // Answers the image-information requests; the object all helpers share, held from the
    // first request on.
    std::unique_ptr<CInImageBlockInfo, CInImageBlockInfo::Dropper> mImageInfo;
    // The page GetPageFromBox found last, its index and the document's state it holds for.
    struct PageIndexOf {
        int32_t document = 0;  // the document's handle; 0: none yet
        uint64_t at = 0;       // the document's structure changes when looked up
        lh::UID page = lh::kInvalidUID;
        long index = -1;
    } mLastPage;
    // The folders of the link files read for the boxes asked about, kept while these helpers
    // live: the core holds one helpers object for a pass over the boxes of the documents.
    lh::LinkFolders mLinkFolders;
};
