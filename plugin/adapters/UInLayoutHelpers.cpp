// UInLayoutHelpers.cpp — CInLayoutHelpers: master-page mode, the box test and the page
// counts; the other operations answer 29015 until they are built.
#include "InLayoutHelpers.h"

#include "InImageBlockInfo.h"
#include "InLayoutQueries.h"

namespace {

constexpr short kNotBuilt = 29015;

}  // namespace

int16_t CInLayoutHelpers::sIsMasterModeOn = 0;

bool CInLayoutHelpers::ValidBoxid(const lh::Database& db, lh::UID item)
{
    return inIsGraphicFrame(db, item) || inIsTableBox(db, item);
}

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

short CInLayoutHelpers::SetMasterPageMode(short on)
{
    sIsMasterModeOn = on;
    return on;
}

short CInLayoutHelpers::ValidBoxid(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    return !ref.IsNull() && ValidBoxid(*ref.db, ref.uid) ? 1 : 0;
}

// --- not built yet

long CInLayoutHelpers::GetCurBox()
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsBoxTextbox(long)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetBoxType(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsTextContentMode()
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetTextSelectionOffset(long*, long*)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetCurPage()
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetPageFromBox(long)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetPageFromTextboxOffset(long, long)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetRelativePageNumberFromPage(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::GetDisplayPageFromPage(long, IOS_String*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::ShowConnections(short)
{
    return kNotBuilt;
}

short CInLayoutHelpers::GetConnectionsVisibleState()
{
    return kNotBuilt;
}

short CInLayoutHelpers::RedrawScreen()
{
    return kNotBuilt;
}

long CInLayoutHelpers::CountDocs()
{
    return kNotBuilt;
}

short CInLayoutHelpers::SetupNextSelection()
{
    return kNotBuilt;
}

long CInLayoutHelpers::NextSelection()
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsMultiSelection()
{
    return kNotBuilt;
}

short CInLayoutHelpers::DeleteBox(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::GotoBox(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::ImportText(long, char*, long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::AdjustParagraphInBox(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::MoveItemsOnPage(IOS_Library*, IOS_FixedValue*, IOS_FixedValue*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::MoveItemsOnPageArray(IOS_IntArray*, IOS_FixedValue*, IOS_FixedValue*)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetLibraryCount()
{
    return kNotBuilt;
}

short CInLayoutHelpers::SelectItemsFromArray(IOS_IntArray*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::GetCurboxSize(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::RedrawBox(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::OverrideLinkedMasterPageItems(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsMasterPageShown()
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsBoxTable(long)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetCellType(long&)
{
    return kNotBuilt;
}

short CInLayoutHelpers::ExpandAnchord(IOS_IntArray*, long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::SetRelativePageNumberToPage(long, long, long, char*, char*)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetTextBoxFromTableBox(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::Copy()
{
    return kNotBuilt;
}

short CInLayoutHelpers::Paste()
{
    return kNotBuilt;
}

short CInLayoutHelpers::ChangeBoxTypeTo(long, long)
{
    return kNotBuilt;
}

long CInLayoutHelpers::GetColNoRelativeToPage(long, long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::CopyBoxToCliboard(long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::PasteBoxFromClipboard(long, IOS_FixedValue*, IOS_FixedValue*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::StopScreenDrawing(short)
{
    return kNotBuilt;
}

short CInLayoutHelpers::SetSuppressDialogs(short)
{
    return kNotBuilt;
}

long CInLayoutHelpers::CreateBox(long, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::GetImageBlockInfo(IOS_CB_LLArray* tree)
{
    return CInImageBlockInfo::GetImageBlockInfo(tree);
}

short CInLayoutHelpers::GetZOrder(long, long*, long*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::SetZOrder(long, long, long)
{
    return kNotBuilt;
}

short CInLayoutHelpers::GetDropDestination(DropDestinationInfoRec*)
{
    return kNotBuilt;
}

short CInLayoutHelpers::ExtendedSave()
{
    return kNotBuilt;
}

short CInLayoutHelpers::IsImportablePictureType(IOS_WString* path)
{
    return CInImageBlockInfo::IsImportablePictureType(path);
}
