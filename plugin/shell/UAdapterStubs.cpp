// UAdapterStubs.cpp — the host adapters the factory hands out, in their first form: each
// answers every operation with kNotBuilt (29015, "not implemented by this host") and ends
// itself with Release, until its own class replaces it. The picture box and the layout
// helpers already pass image information, fitting and placement to their classes in
// plugin/adapters.
#include "AdapterStubs.h"

#include <new>

#include "IOS_Special.h"
#include "IOS_Slug.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "IOS_TextBox.h"
#include "IOS_HiddenLink.h"
#include "IOS_Document.h"
#include "IOS_FixedValue.h"
#include "IOS_Library.h"
#include "IOS_SpreadAndPages.h"
#include "IOS_Box.h"
#include "IOS_Layer.h"
#include "IOS_PushTxtSelection.h"
#include "IOS_Table.h"
#include "IOS_Styles.h"
#include "IOS_Color.h"
#include "InImageBlockInfo.h"
#include "InPictureFit.h"
#include "InPictureGeometry.h"
#include "InPictureInfo.h"

namespace {

constexpr short kNotBuilt = 29015;

class CInSpecial final : public IOS_Special {
public:
    void Release() override { delete this; }
    short Initalize(long firstPage, long lastPage, short kind, long flags) override { return kNotBuilt; }
    short Nextbox() override { return kNotBuilt; }
    long GetCurBox() override { return kNotBuilt; }
};

class CInSlug final : public IOS_Slug {
public:
    void Release() override { delete this; }
    short Initalize(long ref, short kind, unsigned long tag, short flag) override { return kNotBuilt; }
    short Exist() override { return kNotBuilt; }
    short SetBytes(void* data, unsigned long length) override { return kNotBuilt; }
    short GetBytes(void* buffer, unsigned long length) override { return kNotBuilt; }
    unsigned long GetLength() override { return kNotBuilt; }
    short Dispose() override { return kNotBuilt; }
};

class CInLayoutHelpers final : public IOS_LayoutHelpers {
public:
    void Release() override { delete this; }
    long GetCurBox() override { return kNotBuilt; }
    short IsBoxTextbox(long box) override { return kNotBuilt; }
    long GetBoxType(long box) override { return kNotBuilt; }
    short IsTextContentMode() override { return kNotBuilt; }
    long GetTextSelectionOffset(long* start, long* end) override { return kNotBuilt; }
    long GetPageCount() override { return kNotBuilt; }
    long GetCurPage() override { return kNotBuilt; }
    long GetPageFromBox(long box) override { return kNotBuilt; }
    long GetPageFromTextboxOffset(long box, long offset) override { return kNotBuilt; }
    long GetRelativePageNumberFromPage(long page) override { return kNotBuilt; }
    short GetDisplayPageFromPage(long page, IOS_String* text) override { return kNotBuilt; }
    short ShowConnections(short on) override { return kNotBuilt; }
    short GetConnectionsVisibleState() override { return kNotBuilt; }
    short RedrawScreen() override { return kNotBuilt; }
    long CountDocs() override { return kNotBuilt; }
    short SetupNextSelection() override { return kNotBuilt; }
    long NextSelection() override { return kNotBuilt; }
    short IsMultiSelection() override { return kNotBuilt; }
    short DeleteBox(long box) override { return kNotBuilt; }
    short SetMasterPageMode(short on) override { return kNotBuilt; }
    short GotoBox(long box) override { return kNotBuilt; }
    short ValidBoxid(long box) override { return kNotBuilt; }
    short ImportText(long box, char* path, long flags) override { return kNotBuilt; }
    short AdjustParagraphInBox(long box) override { return kNotBuilt; }
    short MoveItemsOnPage(IOS_Library* library, IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
    long GetMasterPageCount() override { return kNotBuilt; }
    short MoveItemsOnPageArray(IOS_IntArray* boxes, IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
    long GetLibraryCount() override { return kNotBuilt; }
    short SelectItemsFromArray(IOS_IntArray* boxes) override { return kNotBuilt; }
    short GetCurboxSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override { return kNotBuilt; }
    short RedrawBox(long box) override { return kNotBuilt; }
    short OverrideLinkedMasterPageItems(long flags) override { return kNotBuilt; }
    short IsMasterPageShown() override { return kNotBuilt; }
    short IsBoxTable(long box) override { return kNotBuilt; }
    long GetCellType(long& cell) override { return kNotBuilt; }
    short ExpandAnchord(IOS_IntArray* boxes, long flags) override { return kNotBuilt; }
    short SetRelativePageNumberToPage(long page, long number, long style, char* prefix, char* suffix) override { return kNotBuilt; }
    long GetTextBoxFromTableBox(long box) override { return kNotBuilt; }
    short Copy() override { return kNotBuilt; }
    short Paste() override { return kNotBuilt; }
    short ChangeBoxTypeTo(long box, long type) override { return kNotBuilt; }
    long GetColNoRelativeToPage(long box, long flags) override { return kNotBuilt; }
    short CopyBoxToCliboard(long box) override { return kNotBuilt; }
    short PasteBoxFromClipboard(long page, IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
    short StopScreenDrawing(short on) override { return kNotBuilt; }
    short SetSuppressDialogs(short on) override { return kNotBuilt; }
    long CreateBox(long page, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right, long type) override { return kNotBuilt; }
    short GetImageBlockInfo(IOS_CB_LLArray* request) override { return CInImageBlockInfo::GetImageBlockInfo(request); }
    short GetZOrder(long box, long* order, long* count) override { return kNotBuilt; }
    short SetZOrder(long box, long order, long flags) override { return kNotBuilt; }
    short GetDropDestination(DropDestinationInfoRec* destination) override { return kNotBuilt; }
    short ExtendedSave() override { return kNotBuilt; }
    // The adapter's own last entry: 0 when the host can place the file.
    virtual short IsImportablePictureType(IOS_WString* path) { return CInImageBlockInfo::IsImportablePictureType(path); }
};

class CInPictureBox final : public IOS_PictureBox {
public:
    void Release() override { delete this; }
    // Binds the box of the front document; -1 without a front document.
    short Initalize(long box) override
    {
        mBox = inGetRefFromBox(box);
        return mBox.IsNull() ? -1 : 0;
    }
    long GetPictureState() override { return kNotBuilt; }
    short GetPicturePath(char* buffer, long size) override { return kNotBuilt; }
    short GetPicturePathW(IOS_WString* path) override { return kNotBuilt; }
    short LoadPicture(char* path, long flags) override { return kNotBuilt; }
    short LoadPictureW(IOS_WString* path, long flags) override { return kNotBuilt; }
    short AdjustPicture(long mode) override { return CInPictureFit(mBox).AdjustPicture(mode); }
    short ClearPicture() override { return kNotBuilt; }
    short GetPicturePlacement(IOS_FixedValue* a, IOS_FixedValue* b, IOS_FixedValue* c) override
    {
        return CInPictureFit(mBox).GetPicturePlacement(a, b, c);
    }
    short SetPicturePlacement(IOS_FixedValue* a, IOS_FixedValue* b, IOS_FixedValue* c) override
    {
        return CInPictureFit(mBox).SetPicturePlacement(a, b, c);
    }
    short GetPictureSize(IOS_FixedValue* width, IOS_FixedValue* height) override { return kNotBuilt; }
    short ExtractPreview(IOS_Handle* preview, long& length) override { return CInPictureInfo(mBox).ExtractPreview(preview, length); }
    short GetPictureInfo(long what, long* value, IOS_FixedValue*, IOS_String*) override
    {
        return CInPictureInfo(mBox).GetPictureInfo(what, value);
    }
    // The adapter's own entries after the interface's.
    virtual short AdjustPictureContent(long mode) { return CInPictureFit(mBox).AdjustPictureContent(mode); }
    virtual short GetImageBlockInfo(IOS_CB_LLArray* tree) { return CInPictureInfo(mBox).GetImageBlockInfo(tree); }

private:
    lh::UIDRef mBox;
};

class CInTextBox final : public IOS_TextBox {
public:
    void Release() override { delete this; }
    short Initalize(long box) override { return kNotBuilt; }
    short LoadText(char* path, long flags) override { return kNotBuilt; }
    short LoadTextPart(char* path, long flags, long start, long end) override { return kNotBuilt; }
    short ExportText(IOS_String& text, long flags) override { return kNotBuilt; }
    short ExportTextPart(IOS_String& text, long flags, long start, long end) override { return kNotBuilt; }
    short AdjustText(long mode) override { return kNotBuilt; }
    short ClearText() override { return kNotBuilt; }
    short ThreadToBox(long box, long flags) override { return kNotBuilt; }
    long Length() override { return kNotBuilt; }
    short HasOverflow() override { return kNotBuilt; }
    short GetOverflow(IOS_String* text) override { return kNotBuilt; }
    short TranslateTOLV_3_Tags() override { return kNotBuilt; }
    short AdjustAutomaticTextFrame() override { return kNotBuilt; }
    short InsertBoxAnchored(long box, long offset) override { return kNotBuilt; }
};

class CInHiddenLink final : public IOS_HiddenLink {
public:
    void Release() override { delete this; }
    short Initalize(long a, long b, long c, long d, long e) override { return kNotBuilt; }
    short SetupNextHiddenLink() override { return kNotBuilt; }
    short NextHiddenLink() override { return kNotBuilt; }
    long GetOpenParenOffset() override { return kNotBuilt; }
    long GetCloseParenOffset() override { return kNotBuilt; }
    short IsOffsetBetweenParen(long offset) override { return kNotBuilt; }
    short SelectHiddenLinkFromOffset(long offset) override { return kNotBuilt; }
    short SetHiddenLink(char* link) override { return kNotBuilt; }
    short GetHiddenLink(char* buffer, long size) override { return kNotBuilt; }
    short SetVisibleText(char* text, long length) override { return kNotBuilt; }
    short GetVisibleText(char* buffer, long size, long flags) override { return kNotBuilt; }
    long GetVisibleTextLength() override { return kNotBuilt; }
    short CreateHiddenLink(char* link, long start, long end) override { return kNotBuilt; }
    short DeleteHiddenLink() override { return kNotBuilt; }
};

class CInDocument final : public IOS_Document {
public:
    void Release() override { delete this; }
    short IsDocumentNew(long doc) override { return kNotBuilt; }
    short NewDocument(char* path, char* master, char* name, short flags, long* docOut) override { return kNotBuilt; }
    short OpenDocument(char* path, long flags, long* docOut) override { return kNotBuilt; }
    short SaveDocument(long doc) override { return kNotBuilt; }
    short SaveDocumentAs(char* path, long doc) override { return kNotBuilt; }
    short CloseDocument(long doc) override { return kNotBuilt; }
    short CloseDocumentFlag(long doc, long flags) override { return kNotBuilt; }
    long CountDocs() override { return kNotBuilt; }
    short SetFrontMostDoc(long doc) override { return kNotBuilt; }
    short SetCurrentDoc(long doc) override { return kNotBuilt; }
    short SetupNextDoc() override { return kNotBuilt; }
    long NextDoc() override { return kNotBuilt; }
    long GetCurrentDoc() override { return kNotBuilt; }
    short GetDocPath(long doc, IOS_String* path) override { return kNotBuilt; }
    short ExportToPDF(long doc, char* path, long first, long last) override { return kNotBuilt; }
    short ExportToPostScript(long doc, char* path, char* printer, long first, long last) override { return kNotBuilt; }
    short CopyPageContentFromDocument(char* path, long first, long last, IOS_FixedValue* top, IOS_FixedValue* left, IOS_IntArray* boxes) override { return kNotBuilt; }
    short CopyCurboxToDocument(long doc, long page, IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
};

class CInFixedValue final : public IOS_FixedValue {
public:
    void Release() override { delete this; }
    short Set(IOS_FixedValue* other) override { return kNotBuilt; }
    short Add(IOS_FixedValue* other) override { return kNotBuilt; }
    short Sub(IOS_FixedValue* other) override { return kNotBuilt; }
    short Div(IOS_FixedValue* other) override { return kNotBuilt; }
    short Mult(IOS_FixedValue* other) override { return kNotBuilt; }
    short Equal(IOS_FixedValue* other) override { return kNotBuilt; }
    short NotEqual(IOS_FixedValue* other) override { return kNotBuilt; }
    short LessThan(IOS_FixedValue* other) override { return kNotBuilt; }
    short GreaterThan(IOS_FixedValue* other) override { return kNotBuilt; }
    short SetWithChar(char* text) override { return kNotBuilt; }
    short ConvertToChar(IOS_String* text, long unit) override { return kNotBuilt; }
    short SetWithFixed(long value) override { return kNotBuilt; }
    long GetAsFixed() override { return kNotBuilt; }
    short SetWithDouble(double value) override { return kNotBuilt; }
    double GetAsDouble() override { return 0; }
    short SetWithInt32(long value) override { return kNotBuilt; }
    long GetAsInt32() override { return kNotBuilt; }
    short Round() override { return kNotBuilt; }
    short Truncate() override { return kNotBuilt; }
};

class CInLibrary final : public IOS_Library {
public:
    void Release() override { delete this; }
    short GetAllItemNames(IOS_String* names) override { return kNotBuilt; }
    short CopyItem(char* name, long page, IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
    short SetupNextCopyBox() override { return kNotBuilt; }
    long NextCopyBox() override { return kNotBuilt; }
    short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override { return kNotBuilt; }
    short AddItem(char* name) override { return kNotBuilt; }
    short AddItemFromPage(char* name, long page) override { return kNotBuilt; }
    short ReplaceItem(char* name) override { return kNotBuilt; }
    short ExistItem(char* name) override { return kNotBuilt; }
    short DeleteItem(char* name) override { return kNotBuilt; }
    short CopyPageContentFromDocument(char* path, long first, long last, IOS_FixedValue* top, IOS_FixedValue* left, IOS_IntArray* boxes) override { return kNotBuilt; }
};

class CInSpreadAndPages final : public IOS_SpreadAndPages {
public:
    void Release() override { delete this; }
    short Initalize(long doc) override { return kNotBuilt; }
    short GotToPage(long page) override { return kNotBuilt; }
    long GetPageCount() override { return kNotBuilt; }
    long GetCurrentPageNum() override { return kNotBuilt; }
    long GetPageLocation(long page) override { return kNotBuilt; }
    short GetPageSize(long page, IOS_FixedValue* width, IOS_FixedValue* height) override { return kNotBuilt; }
    short SetPageSize(IOS_FixedValue* width, IOS_FixedValue* height) override { return kNotBuilt; }
    short GetAllMasterPageNames(IOS_String* names) override { return kNotBuilt; }
    short AddNewPageWithMasterPage(char* master, short flags) override { return kNotBuilt; }
    short MovePages(long first, long last, long to, long flags) override { return kNotBuilt; }
    short DeletePages(long first, long last) override { return kNotBuilt; }
    short MakePreview(IOS_String* path, long page, long flags, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override { return kNotBuilt; }
    short GetBaselineInfo(IOS_FixedValue* start, IOS_FixedValue* step) override { return kNotBuilt; }
};

class CInBox final : public IOS_Box {
public:
    void Release() override { delete this; }
    short Initalize(long box) override { return kNotBuilt; }
    short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override { return kNotBuilt; }
    short SetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override { return kNotBuilt; }
    short MoveTo(IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
    short DeleteMasterPageLink(long flag) override { return kNotBuilt; }
    short ReSizeHeight(long flags, IOS_FixedValue* height) override { return kNotBuilt; }
    short IsBoxOnMasterPage() override { return kNotBuilt; }
    short MoveToLayer(char* layer) override { return kNotBuilt; }
};

class CInLayer final : public IOS_Layer {
public:
    void Release() override { delete this; }
    short SetupNextLayer() override { return kNotBuilt; }
    short NextLayer(IOS_String* name) override { return kNotBuilt; }
    short GetBoxLayer(long box, IOS_String* name) override { return kNotBuilt; }
    short IsLayerVisible(char* name) override { return kNotBuilt; }
    short IsLayerLocked(char* name) override { return kNotBuilt; }
    short NewLayer(char* name, long flags) override { return kNotBuilt; }
    short DeleteLayer(char* name) override { return kNotBuilt; }
    short MoveBoxToLayer(long box, char* name, IOS_String* previous) override { return kNotBuilt; }
    short ShowLayer(char* name, short on) override { return kNotBuilt; }
    short KeepRunaroundLayer(char* name, short on) override { return kNotBuilt; }
    short LockLayer(char* name, short on) override { return kNotBuilt; }
};

class CInPushTxtSelection final : public IOS_PushTxtSelection {
public:
    void Release() override { delete this; }
    short Initalize(long flags) override { return kNotBuilt; }
};

class CInTable final : public IOS_Table {
public:
    void Release() override { delete this; }
    short Initalize(long box) override { return kNotBuilt; }
    short SetTableFlag(long flags) override { return kNotBuilt; }
    long GetTableFlag() override { return kNotBuilt; }
    short AdjustTable(IOS_TableInfo* info) override { return kNotBuilt; }
    long GetColFlag(long column) override { return kNotBuilt; }
    short HasFirstRowMergedCells() override { return kNotBuilt; }
    short UnMergeFirstRow() override { return kNotBuilt; }
    long GetPrevTable() override { return kNotBuilt; }
    long GetNextTable() override { return kNotBuilt; }
    short LinkTableTo(long box) override { return kNotBuilt; }
    short SetTableHeight(IOS_FixedValue* height) override { return kNotBuilt; }
};

class CInStyles final : public IOS_Styles {
public:
    void Release() override { delete this; }
    short GetAllParaStyleNames(IOS_String* names) override { return kNotBuilt; }
    short GetAllCharStyleNames(IOS_String* names) override { return kNotBuilt; }
    short DeleteParaStyleName(IOS_String* name) override { return kNotBuilt; }
    short DeleteCharStyleName(IOS_String* name) override { return kNotBuilt; }
    short InterDocCopyParaStyleName(long fromDoc, long toDoc, IOS_String* name) override { return kNotBuilt; }
    short InterDocCopyCharStyleName(long fromDoc, long toDoc, IOS_String* name) override { return kNotBuilt; }
    short SetupNextParaStyleInBox(long box) override { return kNotBuilt; }
    short NextParaStyleInBox(long& start, long& end, IOS_WString* name) override { return kNotBuilt; }
};

class CInColor final : public IOS_Color {
public:
    void Release() override { delete this; }
    short GetAllColorNames(IOS_String* names) override { return kNotBuilt; }
};

}  // namespace

void* CreateHostAdapter(long id)
{
    switch (id) {
    case 2:
        return static_cast<IOS_Special*>(new (std::nothrow) CInSpecial);
    case 3:
        return static_cast<IOS_Slug*>(new (std::nothrow) CInSlug);
    case 4:
        return static_cast<IOS_LayoutHelpers*>(new (std::nothrow) CInLayoutHelpers);
    case 5:
        return static_cast<IOS_PictureBox*>(new (std::nothrow) CInPictureBox);
    case 6:
        return static_cast<IOS_TextBox*>(new (std::nothrow) CInTextBox);
    case 8:
        return static_cast<IOS_HiddenLink*>(new (std::nothrow) CInHiddenLink);
    case 10:
        return static_cast<IOS_Document*>(new (std::nothrow) CInDocument);
    case 11:
        return static_cast<IOS_FixedValue*>(new (std::nothrow) CInFixedValue);
    case 12:
        return static_cast<IOS_Library*>(new (std::nothrow) CInLibrary);
    case 13:
        return static_cast<IOS_SpreadAndPages*>(new (std::nothrow) CInSpreadAndPages);
    case 14:
        return static_cast<IOS_Box*>(new (std::nothrow) CInBox);
    case 18:
        return static_cast<IOS_Layer*>(new (std::nothrow) CInLayer);
    case 22:
        return static_cast<IOS_PushTxtSelection*>(new (std::nothrow) CInPushTxtSelection);
    case 23:
        return static_cast<IOS_Table*>(new (std::nothrow) CInTable);
    case 30:
        return static_cast<IOS_Styles*>(new (std::nothrow) CInStyles);
    case 33:
        return static_cast<IOS_Color*>(new (std::nothrow) CInColor);
    default:
        return nullptr;
    }
}
