// UQuillmoorDlog.cpp — CQuillmoorDlog: construction, the hooks of the main window, its tree
// list of wanted pictures and found files, the check marks, dropped files, the settings-set
// popup and buttons, and the static texts.
#include "tracker/UQuillmoorDlog.h"

#include <algorithm>
#include <charconv>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "IOS_Document.h"
#include "IOS_LayoutHelpers.h"
#include "ZIM_ObjectIds.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogInput.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/InXP_Functions.h"
#include "tracker/InXP_Owned.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UQuillmoorDlog";

constexpr long kMainTextsList = 20001;
constexpr long kInputPromptList = 30002;
constexpr long kCountTopLevel = 2;
constexpr long kMessageFlags = 0x102;
constexpr long kQuestionFlags = 0x90;
constexpr long kAnswerYes = 5;
constexpr long kMinLeftWidth = 550;
constexpr long kMinPreviewHeight = 320;
constexpr long kMinBrowserHeight = 280;

void SetWide(CWString& text, const std::string& utf8)
{
    text.SetUTF8(const_cast<char*>(utf8.c_str()));
}

// The list's text with its first "%ld" replaced by the number; nothing else of the text is
// read as a format.
std::string FillNumber(long list, long index, long value)
{
    CString format;
    if (GetXSTRItem(format, list, index) != 0)
        return "";
    std::string text(format.Get() != nullptr ? format.Get() : "");
    size_t at = text.find("%ld");
    if (at != std::string::npos)
        text.replace(at, 3, std::to_string(value));
    return text;
}

// Whether the units hold a unit of a surrogate pair.
bool HasSurrogate(const unsigned short* units, long length)
{
    return std::any_of(units, units + length, [](unsigned short u) { return u >= 0xD800 && u <= 0xDFFF; });
}

// Whether the text (up to its end) holds a unit of a surrogate pair: only such a text can
// come out of its UTF-8 form changed (a broken pair has none).
bool HasSurrogate(CWString& text)
{
    const unsigned short* units = text.Get();
    return HasSurrogate(units, units != nullptr ? text.Len() : 0);
}

// Writes the number in decimal as the row's text cell, as units: no wide text is made for it.
void WriteNumber(COS_DlogItem_Uni_TreeList* list, PLItem* row, long col, long value)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    unsigned short units[sizeof digits];
    long length = 0;
    for (const char* at = digits; at < end; ++at)
        units[length++] = static_cast<unsigned char>(*at);
    list->SetColTextUnitsOW(units, length, row, col);
}

// Writes the last element of the path (a colon path's file name) as the row's text cell,
// read where the path keeps it; no name (a path without a separator) writes an empty text.
// A path whose name the file service must work out goes through scratch.
void WriteFileName(COS_DlogItem_Uni_TreeList* list, PLItem* row, long col, CWString& path, CWString& scratch)
{
    long start = 0, length = 0;
    const unsigned short* units = path.Get();
    if (ZIM_UniFileNameSpanOfUnits(units, units != nullptr ? path.Len() : 0, &start, &length)) {
        // A name starts after a separator: at 0 the path has none, and so no name.
        if (start > 0)
            list->SetColTextUnitsOW(units + start, length, row, col);
        else
            list->SetColTextUnitsOW(nullptr, 0, row, col);
        return;
    }
    scratch.SetNil();
    ZIM_ExtractUniFileNameW(path, &scratch, 0);
    list->SetColText(scratch, row, col, 0);
}

// Writes the 8-bit text's bytes read as UTF-8 as the row's text cell: a short text of ASCII
// (a format, a colour model) as its units directly, any other through scratch.
void WriteBytes(COS_DlogItem_Uni_TreeList* list, PLItem* row, long col, CString& bytes, CWString& scratch)
{
    const char* text = bytes.Get() != nullptr ? bytes.Get() : "";
    unsigned short units[32];
    long length = 0;
    for (; text[length] != 0 && static_cast<unsigned char>(text[length]) < 0x80; ++length) {
        if (length == static_cast<long>(std::size(units)))
            break;
        units[length] = static_cast<unsigned char>(text[length]);
    }
    if (text[length] == 0) {
        list->SetColTextUnitsOW(units, length, row, col);
        return;
    }
    scratch.SetUTF8(const_cast<char*>(text));
    list->SetColText(scratch, row, col, 0);
}

// The number atol reads at the start of units without a surrogate: blanks, a sign, digits.
long LeadingNumber(const unsigned short* p, long n)
{
    long i = 0;
    while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r')))
        ++i;
    const bool negative = i < n && p[i] == '-';
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    long value = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
        value = value * 10 + (p[i] - '0');
    return negative ? -value : value;
}

// The number atol reads at the start of the text's UTF-8 form.
long LeadingNumber(CWString& text)
{
    if (HasSurrogate(text))
        return std::atol(QM_WideUtf8(text).c_str());
    const unsigned short* p = text.Get();
    return LeadingNumber(p, p != nullptr ? text.Len() : 0);
}

// Writes "height × width" as the row's text cell when both are non-zero numbers, else an
// empty text; the texts are joined as they stand unless their UTF-8 forms would change them.
// A size of usual length is joined in place and written as units; scratch serves the others.
void WriteSizeText(COS_DlogItem_Uni_TreeList* list, PLItem* row, long col, CWString& height, CWString& width,
                   CWString& scratch)
{
    if (QM_MeasureValue(height) == 0 || QM_MeasureValue(width) == 0) {
        list->SetColTextUnitsOW(nullptr, 0, row, col);
        return;
    }
    const unsigned short* h = height.Get();
    const unsigned short* w = width.Get();
    const long hl = h != nullptr ? height.Len() : 0;
    const long wl = w != nullptr ? width.Len() : 0;
    if (HasSurrogate(h, hl) || HasSurrogate(w, wl)) {
        SetWide(scratch, QM_WideUtf8(height) + " \xC3\x97 " + QM_WideUtf8(width));
        list->SetColText(scratch, row, col, 0);
        return;
    }
    static const unsigned short kTimes[] = {0x0020, 0x00D7, 0x0020};
    unsigned short joined[64];
    const long length = hl + 3 + wl;
    if (length > static_cast<long>(std::size(joined))) {
        static unsigned short times[] = {0x0020, 0x00D7, 0x0020, 0};
        scratch.Set(height);
        scratch.Add(times);
        scratch.Add(width);
        list->SetColText(scratch, row, col, 0);
        return;
    }
    std::copy(h, h + hl, joined);
    std::copy(kTimes, kTimes + 3, joined + hl);
    std::copy(w, w + wl, joined + hl + 3);
    list->SetColTextUnitsOW(joined, length, row, col);
}

// 1 when a sorts after b in the order of their UTF-8 forms (code point order), else 0. The
// list sorts with it on every row it adds: texts without surrogates are compared unit by unit,
// which is the same order, without making their UTF-8 forms; the others through those forms.
long CompareWide(CWString& a, CWString& b)
{
    auto units = [](CWString& text, const unsigned short*& at, long& length) {
        // Handed on as C strings, the texts end at a first NUL, which is where Len stops.
        at = text.Get();
        length = at != nullptr ? text.Len() : 0;
        return std::none_of(at, at + length, [](unsigned short u) { return u >= 0xD800 && u <= 0xDFFF; });
    };
    const unsigned short *pa = nullptr, *pb = nullptr;
    long la = 0, lb = 0;
    const bool plainA = units(a, pa, la);
    const bool plainB = units(b, pb, lb);
    if (!plainA || !plainB)
        return QM_WideUtf8(a) > QM_WideUtf8(b) ? 1 : 0;
    return std::lexicographical_compare(pb, pb + lb, pa, pa + la) ? 1 : 0;
}

// 1 when the units b sort before the units a in code-unit order, else 0: what
// lexicographical_compare(b, a) answers. While they agree, four units are compared at a time:
// a sort compares names with long common beginnings many times for each row.
short UnitsSortAfter(const unsigned short* a, long lengthA, const unsigned short* b, long lengthB)
{
    const long common = std::min(lengthA, lengthB);
    long i = 0;
    for (; i + 4 <= common; i += 4) {
        uint64_t blockA = 0, blockB = 0;
        std::memcpy(&blockA, a + i, sizeof blockA);
        std::memcpy(&blockB, b + i, sizeof blockB);
        if (blockA != blockB)
            break;
    }
    for (; i < common; ++i)
        if (a[i] != b[i])
            return b[i] < a[i] ? 1 : 0;
    return lengthB < lengthA ? 1 : 0;
}

}  // namespace

std::string QM_WideUtf8(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

COS_Dlog* QM_NewQuillmoorDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params)
{
    (void)dialogId;
    return new (std::nothrow) CQuillmoorDlog(flags, params, parent);
}

CQuillmoorDlog::CQuillmoorDlog(long flags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(kQuillmoorDlogMain, flags, params, parent), mPicScanners(nullptr)
{
    mDlogControl.reset(new (std::nothrow) CDlogControl(this));
}

CQuillmoorDlog::~CQuillmoorDlog()
{
    // The controller stops the timer through the window's platform object, which the base
    // destructor takes away.
    mDlogControl.reset();
}

CPrefSettings* CQuillmoorDlog::GetPrefSet()
{
    CQuillmoorMain* product = QM_Product();
    return product != nullptr ? &product->GetPrefSettings() : nullptr;
}

void CQuillmoorDlog::HandSettings()
{
    mPicScanners.SetPrefSet(GetPrefSet());
}

void CQuillmoorDlog::ShowNoPreview()
{
    auto* preview = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetDlogItem(kMainItemPreview));
    if (preview != nullptr)
        preview->SetPicture(static_cast<short>(kMainPictNoPreview));
}

// ---------------------------------------------------------------------------------------
// Hooks

void CQuillmoorDlog::WAPInitOW()
{
    for (long item = kMainItemLogo; item <= kMainItemProgressGroup; ++item) {
        if (item == 26)
            continue;
        if (GetDlogItem(item) == nullptr) {
            ZIM_ReportDlogItemMissing();
            return;
        }
    }
    mTreeList = dynamic_cast<COS_DlogItem_Uni_TreeList*>(GetDlogItem(kMainItemTreeList));
    const std::pair<long, long> pictures[] = {
        {kMainItemDeleteSet, kMainPictDeleteSet}, {kMainItemNewSet, kMainPictNewSet},
        {kMainItemEditSet, kMainPictEditSet},     {kMainItemSearch, kMainPictSearch},
        {kMainItemCopySet, kMainPictCopySet},     {kMainItemReassign, kMainPictRelink},
    };
    for (auto [item, picture] : pictures)
        if (auto* button = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetDlogItem(item)))
            button->SetPictureOW(picture);
    ShowNoPreview();
    if (auto* logo = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetDlogItem(kMainItemLogo)))
        logo->SetPicture(static_cast<short>(kMainPictLogo));
}

void CQuillmoorDlog::UpdateSetList()
{
    auto* popup = dynamic_cast<COS_DlogItem_Uni_Popup*>(GetDlogItem(kMainItemSetPopup));
    CPrefSettings* settings = GetPrefSet();
    if (popup == nullptr || settings == nullptr)
        return;
    popup->DeleteAllItems();
    CString name;
    settings->SetupNextSetName();
    while (settings->NextSetName(name) != 0)
        popup->AddItem(name.Get() != nullptr ? name.Get() : const_cast<char*>(""));
}

void CQuillmoorDlog::WAPLoadItemDataOW()
{
    CPrefSettings* settings = GetPrefSet();
    UpdateSetList();
    if (settings != nullptr) {
        mSelectedSet = settings->mCurSet;
        if (auto* popup = dynamic_cast<COS_DlogItem_Uni_Popup*>(GetDlogItem(kMainItemSetPopup)))
            popup->SetCurItem(mSelectedSet);
        settings->SelectCurrentSet(mSelectedSet);
    }
    HandSettings();
    if (settings != nullptr && settings->mShowPicturePreview == 0)
        ShowNoPreview();
    if (mTreeList != nullptr)
        mTreeList->SetSystemDragMode(1);
    IOS_Application* host = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) : nullptr;
    long type = host != nullptr ? host->AppGetType() : 0;
    auto* relink = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetDlogItem(kMainItemReassign));
    if (relink != nullptr && type == kZIMHostInDesign)
        relink->SetPictureOW(kMainPictRelinkInDesign);
    else if (relink != nullptr && type == kZIMHostQuarkXPress)
        relink->SetPictureOW(kMainPictRelinkQuark);
}

void CQuillmoorDlog::InitSplitter()
{
    struct Side {
        long item;
        long anchoring;
    };
    auto add = [&](long splitterItem, long side, std::initializer_list<Side> items) {
        auto* splitter = dynamic_cast<COS_DlogItem_Uni_Splitter*>(GetDlogItem(splitterItem));
        if (splitter == nullptr)
            return;
        for (const Side& s : items)
            if (COS_DlogItem_Uni* it = GetDlogItem(s.item))
                splitter->AddItem(it, side, s.anchoring);
    };
    // The progress text stretches with the rest of its group, so that the question and its
    // buttons, which follow the splitter, never come to lie over it.
    add(kMainItemSplitColumn, 1,
        {{11, 8}, {12, 40}, {7, 8}, {9, 40}, {8, 40}, {4, 40}, {5, 40}, {6, 40}, {3, 8}, {28, 8}, {10, 8}, {2, 8}});
    add(kMainItemSplitColumn, 2,
        {{15, 32}, {14, 32}, {16, 32}, {17, 32}, {27, 32}, {20, 32}, {21, 32}, {22, 32}, {25, 32}, {18, 40}});
    add(kMainItemSplitPreview, 1, {{15, 16}});
    // The set buttons share the popup's row, so they move down and up with it.
    add(kMainItemSplitPreview, 2, {{16, 80}, {17, 64}, {18, 80}, {19, 80}, {23, 80}, {24, 80}});
    add(kMainItemSplitList, 1, {{10, 16}});
    add(kMainItemSplitList, 2, {{11, 64}});
}

void CQuillmoorDlog::WAPFirstVisibleOW()
{
    InitSplitter();
    SayFolderFailures();
    if (mDlogControl != nullptr)
        mDlogControl->SetMode(kQMVVerifySearchFolderStart);
    mFirstShowDone = 1;
}

void CQuillmoorDlog::WAPUserActionOW(long item, short action)
{
    if (mDlogControl == nullptr)
        return;
    if (mTickDepth > 0) {
        // A stop pressed during the tick stops its work at once; the press itself is
        // handled when the tick is over, so the tick cannot overwrite the mode it sets.
        if (item == kMainItemSearch && mStopState != 0)
            mAbort = 1;
        mDeferredActions.emplace_back(item, action);
        return;
    }
    switch (item) {
        case kMainItemYes: mDlogControl->SetMode(kQMVPictureSwap); break;
        case kMainItemNo: mDlogControl->SetMode(kQMVNextPictureSwap); break;
        case kMainItemReassign: OnReassignPicturesBtn(); break;
        case kMainItemSearch: OnSearchBtn(); break;
        case kMainItemSetPopup: {
            auto* popup = dynamic_cast<COS_DlogItem_Uni_Popup*>(GetDlogItem(kMainItemSetPopup));
            CPrefSettings* settings = GetPrefSet();
            if (popup == nullptr || settings == nullptr || popup->GetCurItem() == mSelectedSet)
                break;
            mSelectedSet = popup->GetCurItem();
            settings->SelectCurrentSet(mSelectedSet);
            HandSettings();
            OnCfgSetChanged(kPrefResult_BoxScan);
            break;
        }
        case kMainItemEditSet: OnEditSet(); break;
        case kMainItemDeleteSet: OnDeleteSet(); break;
        case kMainItemNewSet: OnNewSet(0); break;
        case kMainItemCopySet: OnNewSet(1); break;
        default: break;
    }
}

void CQuillmoorDlog::WAPItemStateOW()
{
    if (mDlogControl == nullptr)
        return;
    QMVDlogMode phase = mDlogControl->GetPhase();
    if (mTreeList != nullptr)
        mTreeList->EnableOW(phase >= kQMVSwapPictureStart && phase <= kQMVAskPictureSwap ? 0 : 1);
    if (mClosed == 0)
        return;
    CPrefSettings* settings = GetPrefSet();
    const bool autoClose = mCloseAfterRelink != 0 || (settings != nullptr && settings->mAutoClose != 0);
    if (autoClose && mDlogControl->GetMode() != kQMVClose &&
        mTreeList != nullptr && mTreeList->CountRows(nullptr, kCountTopLevel) > 0)
        OS_CloseOK();
}

short CQuillmoorDlog::WAPQueryCloseOW()
{
    mAbort = 1;
    return 0;
}

void CQuillmoorDlog::WAPCloseOW(long how)
{
    (void)how;
    if (mDlogControl != nullptr)
        mDlogControl->SetMode(kQMVClose);
    mClosed = 1;
}

long CQuillmoorDlog::WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList* source, COS_DlogItem_Uni_TreeList*,
                                        PLItem* row, PLItem*, CString*, long* newValue, void* data)
{
    if (source != nullptr && source != mTreeList)
        return 0;
    switch (event) {
        case 1: {  // a picture's row was opened: the children show the picture's choice
            CPictureArray* picture = RowPicture(row);
            if (picture == nullptr || mTreeList == nullptr)
                return 0;
            mTreeList->SetupNextItems(row, kTLItems_Children);
            while (PLItem* child = mTreeList->NextItem())
                SetCheck(child, RowRecord(child) != nullptr && RowRecord(child) == picture->mCurUsedPic ? 1 : 0);
            return 0;
        }
        case 2: {  // a check mark was clicked: the list hands the new value, the data is the column
            if (newValue == nullptr)
                return 0;
            if (mDlogControl == nullptr || mDlogControl->GetMode() != kQMVIdle) {
                *newValue = *newValue == 0 ? 1 : 0;
                return 1;
            }
            OnMsgCheckBoxClick(row, static_cast<int16_t>(*newValue & 0xFFFF));
            return 0;
        }
        case 3:  // nothing is dragged out of the list
            if (data != nullptr)
                *static_cast<int32_t*>(data) = 0;
            return 0;
        default: return 0;
    }
}

long CQuillmoorDlog::WAPTreeListActionOW(long item, PLItem* row, long column, short action, long value)
{
    (void)column;
    (void)value;
    if (item != kMainItemTreeList || mDlogControl == nullptr)
        return -1;
    mDlogControl->ShowExtendedPictureInformation();
    if (action == 0 || row == nullptr)  // action: the double-click flag
        return 0;
    CPrefSettings* settings = GetPrefSet();
    if (settings != nullptr && settings->mAllOpenDocu != 0 && InXP_CountDocs() != 1) {
        ZIM_StrMessage(kMessageFlags, kMainTextsList, kMainTextOneDocument);
        return 0;
    }
    ShowPictureBox(row);
    return 0;
}

void CQuillmoorDlog::ShowPictureBox(PLItem* row)
{
    CPictureArray* picture = RowPicture(row);
    if (picture == nullptr || picture->mDocuId == -1)
        return;
    InXP_Owned<IOS_Document> documents = InXP_Make<IOS_Document>(kZIMObjDocument);
    if (documents == nullptr || documents->SetCurrentDoc(picture->mDocuId) != 0)
        return;
    InXP_Owned<IOS_LayoutHelpers> layout = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    if (layout != nullptr)
        layout->GotoBox(picture->mBoxId);
}

short CQuillmoorDlog::TreeListGetCellContentState(long item, PLItem*, long column, TLCellContentInfo*)
{
    // The check marks of the found files stay hidden until a disk search has finished.
    if (item == kMainItemTreeList && column == kMainColCheck && mDlogControl != nullptr &&
        mDlogControl->GetPhase() <= kQMVEndHDPicPreviewCreation)
        return 1;
    return 0;
}

void CQuillmoorDlog::WAPResizeGetMaxMinValue(long& minHeight, long&, long&, long& minWidth)
{
    if (mFirstShowDone == 0)
        return;
    COS_DlogItem_Uni* column = GetDlogItem(kMainItemSplitColumn);
    COS_DlogItem_Uni* preview = GetDlogItem(kMainItemSplitPreview);
    COS_DlogItem_Uni* list = GetDlogItem(kMainItemSplitList);
    if (column == nullptr || preview == nullptr || list == nullptr)
        return;
    Rect columnFrame, previewFrame, listFrame;
    column->GetFrameOW(columnFrame);
    preview->GetFrameOW(previewFrame);
    list->GetFrameOW(listFrame);
    minWidth = OS_GetWidth() - columnFrame.right + kMinLeftWidth;
    long a = previewFrame.top + kMinPreviewHeight;
    long b = OS_GetHeight() - listFrame.bottom + kMinBrowserHeight;
    minHeight = a > b ? a : b;
}

short CQuillmoorDlog::GetDlogResizeMinMax(long* minWidth, long* minHeight, long* maxWidth, long* maxHeight)
{
    if (minWidth != nullptr)
        *minWidth = 1;
    if (minHeight != nullptr)
        *minHeight = 1;
    if (maxWidth != nullptr)
        *maxWidth = 2000;
    if (maxHeight != nullptr)
        *maxHeight = 2000;
    return 0;
}

short CQuillmoorDlog::TreeListSortItem(long item, PLItem* a, PLItem* b, long column)
{
    if (item != kMainItemTreeList || a == nullptr || b == nullptr || mTreeList == nullptr || column < 0 ||
        column > kMainColStatus)
        return 0;
    // The settings are asked only by the columns that depend on them: a sort compares the
    // names of two rows many times for each row.
    auto information = [this] {
        CPrefSettings* settings = GetPrefSet();
        return settings != nullptr && settings->mShowPictureInformation != 0;
    };
    const bool topA = a->mParent == nullptr, topB = b->mParent == nullptr;
    switch (column) {
        case kMainColName:
        case kMainColFormat:
        case kMainColModel: {
            if (column != kMainColName && !information())
                return 0;
            // Where the list keeps the cells' units, texts without surrogates compare unit by
            // unit in place, as CompareWide does with its copies.
            const unsigned short *unitsA = nullptr, *unitsB = nullptr;
            long lengthA = 0, lengthB = 0;
            bool plainA = false, plainB = false;
            if (mTreeList->ColTextPlainUnitsOW(a, column, unitsA, lengthA, plainA) &&
                mTreeList->ColTextPlainUnitsOW(b, column, unitsB, lengthB, plainB) && plainA && plainB)
                return UnitsSortAfter(unitsA, lengthA, unitsB, lengthB);
            // A row without the column's cell leaves the text as it is: empty, as a new one would be.
            mSortTextA.SetNil();
            mSortTextB.SetNil();
            mTreeList->GetColText(mSortTextA, a, column);
            mTreeList->GetColText(mSortTextB, b, column);
            return static_cast<short>(CompareWide(mSortTextA, mSortTextB));
        }
        case kMainColDPI: {
            if (!information())
                return 0;
            if (topA && topB)
                return RowPicture(a)->mDPI < RowPicture(b)->mDPI ? 1 : 0;
            if (!topA && !topB)
                return RowRecord(a)->GetValue<long>(kDPI, 0) < RowRecord(b)->GetValue<long>(kDPI, 0) ? 1 : 0;
            return 0;
        }
        case kMainColPresent:
            if (topA && topB)
                return RowPicture(a)->mFileExist != 0 && RowPicture(b)->mFileExist == 0 ? 1 : 0;
            return 0;
        case kMainColStatus:
            if (topA && topB) {
                auto chosen = [&](PLItem* row) {
                    return RowPicture(row)->mCurUsedPic != nullptr || GetCheck(row) == 1;
                };
                return chosen(b) && !chosen(a) ? 1 : 0;
            }
            return 0;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Rows

CPictureArray* CQuillmoorDlog::RowPicture(PLItem* row)
{
    if (row == nullptr || mTreeList == nullptr)
        return nullptr;
    PLItem* top = row->mParent != nullptr ? row->mParent : row;
    long data = mTreeList->GetRowData(top);
    return data != 0 && data != -1 ? reinterpret_cast<CPictureArray*>(data) : nullptr;
}

CB_LLArray* CQuillmoorDlog::RowRecord(PLItem* row)
{
    if (row == nullptr || row->mParent == nullptr || mTreeList == nullptr)
        return nullptr;
    long data = mTreeList->GetRowData(row);
    return data != 0 && data != -1 ? reinterpret_cast<CB_LLArray*>(data) : nullptr;
}

PLItem* CQuillmoorDlog::RecordRow(CB_LLArray* record)
{
    if (record == nullptr)
        return nullptr;
    return mRecordRows.Find(record->GetValue<long>(kTreeListItem, 0));
}

void CQuillmoorDlog::SetCheck(PLItem* row, long value)
{
    if (mTreeList != nullptr && row != nullptr)
        mTreeList->SetColValue(value, row, kMainColCheck);
}

long CQuillmoorDlog::GetCheck(PLItem* row)
{
    return mTreeList != nullptr && row != nullptr ? mTreeList->GetColValue(row, kMainColCheck) : 0;
}

PLItem* CQuillmoorDlog::AddBoxPic(CPictureArray* picture)
{
    if (mTreeList == nullptr || picture == nullptr)
        return nullptr;
    // The row's cells reach the browser as one change.
    CTreeListHeldUpdates held(mTreeList);
    PLItem* row = mTreeList->AddRow(nullptr, kTLPos_Append, 1, nullptr);
    if (row == nullptr)
        return nullptr;
    mTreeList->SetRowData(row, reinterpret_cast<long>(picture));
    picture->mTreeRow = reinterpret_cast<long>(row);
    CWString& text = mRowText;
    WriteFileName(mTreeList, row, kMainColName, picture->mPicPath, text);
    WriteNumber(mTreeList, row, kMainColCount, 0);
    WriteSizeText(mTreeList, row, kMainColSize, picture->mHeight, picture->mWidth, text);
    WriteBytes(mTreeList, row, kMainColFormat, picture->mFormat, text);
    if (picture->mModel.Len() > 1)
        WriteBytes(mTreeList, row, kMainColModel, picture->mModel, text);
    if (picture->mDPI > 0)
        WriteNumber(mTreeList, row, kMainColDPI, picture->mDPI);
    if (picture->mPreviewPath.Len() != 0)
        mTreeList->SetPicture(row, kMainColPreview, -1, picture->mPreviewPath.Get(), -1);
    mTreeList->SetColText(PresenceText(picture->mFileExist != 0), row, kMainColPresent, 0);
    TreeListSetPictureStatePic(row);
    SetCheck(row, 0);
    return row;
}

CWString& CQuillmoorDlog::PresenceText(bool present)
{
    if (mPresenceTextsRead == 0) {
        SetWide(mPresenceTexts[1], FillNumber(kMainTextsList, kMainTextPresent, 0));
        SetWide(mPresenceTexts[0], FillNumber(kMainTextsList, kMainTextAbsent, 0));
        mPresenceTextsRead = 1;
    }
    return mPresenceTexts[present ? 1 : 0];
}

PLItem* CQuillmoorDlog::AddHDPic(PLItem* parent, CB_LLArray* record)
{
    if (mTreeList == nullptr || parent == nullptr || record == nullptr)
        return nullptr;
    // The row's cells and the parent's count reach the browser as one change each.
    CTreeListHeldUpdates held(mTreeList);
    PLItem* row = mTreeList->AddRow(parent, kTLPos_Append, 0, nullptr);
    if (row == nullptr)
        return nullptr;
    mTreeList->SetRowData(row, reinterpret_cast<long>(record));
    // The record keeps a number for its row: a row's address does not fit its 32-bit item.
    record->SetWithInt32(kTreeListItem, mRecordRows.Add(row));
    // The record's texts are read where the record keeps them; a text it lacks reads as empty.
    CWString& text = mRowText;
    text.SetNil();
    CWString& none = mRowTextB;
    none.SetNil();
    auto wide = [&](long id) -> CWString& {
        CWString* stored = record->GetAsCWString(id);
        return stored != nullptr ? *stored : none;
    };
    WriteFileName(mTreeList, row, kMainColName, wide(kFilePath), text);
    WriteNumber(mTreeList, row, kMainColCount, 1);
    WriteSizeText(mTreeList, row, kMainColSize, wide(kHeight), wide(kWidth), text);
    // The format is shown also while it is empty: a file whose information is not loaded yet.
    CString* format = record->GetAsCString(kFormat);
    if (format != nullptr)
        WriteBytes(mTreeList, row, kMainColFormat, *format, text);
    else
        mTreeList->SetColTextUnitsOW(nullptr, 0, row, kMainColFormat);
    CString* model = record->GetAsCString(kModel);
    if (model != nullptr && model->Len() > 1)
        WriteBytes(mTreeList, row, kMainColModel, *model, text);
    long dpi = record->GetValue<long>(kDPI, 0);
    if (dpi != 0)
        WriteNumber(mTreeList, row, kMainColDPI, dpi);
    CString* preview = record->GetAsCString(kPreviewPath);
    if (preview != nullptr && preview->Len() != 0)
        mTreeList->SetPicture(row, kMainColPreview, -1, preview->Get(), -1);
    SetCheck(row, 0);
    // One more found file for the parent: its count is read where the list keeps it.
    const unsigned short* units = nullptr;
    long length = 0;
    long count = 0;
    if (mTreeList->ColTextUnitsOW(parent, kMainColCount, units, length) && !HasSurrogate(units, length)) {
        count = LeadingNumber(units, length);
    } else {
        text.SetNil();
        mTreeList->GetColText(text, parent, kMainColCount);
        count = LeadingNumber(text);
    }
    WriteNumber(mTreeList, parent, kMainColCount, count + 1);
    return row;
}

void CQuillmoorDlog::UpdateUsedPicture(PLItem* parent, PLItem* used, short icon)
{
    if (mTreeList == nullptr || parent == nullptr)
        return;
    SetCheck(parent, 0);
    // A picture whose list holds one row of a found file, the used one, has no other row to
    // clear: its count answers that without a walk of the picture's rows.
    if (used != nullptr && used->mParent == parent && mTreeList->CountRows(parent, kTLItems_Children) == 1) {
        SetCheck(used, 1);
    } else {
        mTreeList->SetupNextItems(parent, kTLItems_Children);
        while (PLItem* child = mTreeList->NextItem())
            SetCheck(child, child == used ? 1 : 0);
    }
    if (icon != 0)
        TreeListSetPictureStatePic(parent);
}

void CQuillmoorDlog::TreeListSetPictureStatePic(PLItem* row)
{
    CPictureArray* picture = RowPicture(row);
    if (picture == nullptr || row->mParent != nullptr)
        return;
    const bool chosen = picture->mCurUsedPic != nullptr || GetCheck(row) == 1;
    mTreeList->SetPicture(row, kMainColStatus, chosen ? kMainPictChosen : kMainPictNotChosen, nullptr, -1);
}

void CQuillmoorDlog::ApplyPicStatusIcon()
{
    if (mTreeList == nullptr)
        return;
    CTreeListHeldUpdates held(mTreeList);
    mTreeList->SetupNextItems(nullptr, kTLItems_Children);
    while (PLItem* row = mTreeList->NextItem())
        TreeListSetPictureStatePic(row);
}

void CQuillmoorDlog::AssignPicture(short icons)
{
    CTreeListHeldUpdates held(mTreeList);
    mPicScanners.SetupNextPictureAssignment();
    CPictureArray* picture = nullptr;
    while (mPicScanners.NextPictureAssignment(&picture) != 0) {
        if (picture == nullptr || picture->mCurUsedPic == nullptr)
            continue;
        PLItem* used = RecordRow(picture->mCurUsedPic);
        if (used != nullptr)
            UpdateUsedPicture(used->mParent, used, icons);
    }
}

void CQuillmoorDlog::DeleteAllSubPic()
{
    if (mTreeList == nullptr)
        return;
    mTreeList->EnableWindowRedraw(0);
    mTreeList->UnSelAllRows();
    mTreeList->SetupNextItems(nullptr, kTLItems_Children);
    std::vector<PLItem*> tops;
    while (PLItem* row = mTreeList->NextItem())
        tops.push_back(row);
    CWString zero;
    SetWide(zero, "0");
    for (PLItem* row : tops) {
        mTreeList->SetColText(zero, row, kMainColCount, 0);
        SetCheck(row, 0);
        mTreeList->SetPictureOW(row, kMainColStatus, nullptr);
        mTreeList->SetupNextItems(row, kTLItems_Children);
        std::vector<PLItem*> children;
        while (PLItem* child = mTreeList->NextItem())
            children.push_back(child);
        for (PLItem* child : children)
            mTreeList->DeleteRow(child);
    }
    mRecordRows.clear();
    mFoundRows = 0;
    mTreeList->EnableWindowRedraw(1);
}

CQuillmoorDlog::PictureCounts CQuillmoorDlog::CountPictures()
{
    PictureCounts counts;
    if (mPicScanners.SetupNextPictureArray() != 0)
        return counts;
    while (CPictureArray* picture = mPicScanners.NextPictureArray()) {
        ++counts.total;
        if (picture->GetFile(0) == nullptr)
            ++counts.missing;
        if (picture->mCurUsedPic != nullptr)
            ++counts.assigned;
    }
    return counts;
}

long CQuillmoorDlog::CountMissingPic()
{
    return CountPictures().missing;
}

long CQuillmoorDlog::CountAssignedPicture(long& total)
{
    const PictureCounts counts = CountPictures();
    total = counts.total;
    return counts.assigned;
}

void CQuillmoorDlog::OnAssignYesBtn()
{
    if (mDlogControl != nullptr)
        mDlogControl->SetMode(kQMVPictureSwap);
}

void CQuillmoorDlog::OnAssignNoBtn()
{
    if (mDlogControl != nullptr)
        mDlogControl->SetMode(kQMVNextPictureSwap);
}

void CQuillmoorDlog::ClearSubPicList()
{
    if (mTreeList == nullptr)
        return;
    mTreeList->DeleteAllRows();
    mRecordRows.clear();
    mPicScanners.CleanupHDSearch();
    if (mPicScanners.SetupNextPictureArray() != 0)
        return;
    while (CPictureArray* picture = mPicScanners.NextPictureArray()) {
        picture->mCurUsedPic = nullptr;
        AddBoxPic(picture);
    }
}

void CQuillmoorDlog::OnMsgCheckBoxClick(PLItem* row, long value)
{
    if (mTreeList == nullptr || row == nullptr || GetCheck(row) == value)
        return;
    SetCheck(row, value);
    PLItem* parent = row->mParent != nullptr ? row->mParent : row;
    CB_LLArray* record = RowRecord(row);
    CPictureArray* picture = RowPicture(parent);
    if (picture == nullptr)
        return;
    if (row != parent)
        SetCheck(parent, 0);
    mTreeList->SetupNextItems(parent, kTLItems_Children);
    while (PLItem* child = mTreeList->NextItem())
        if (child != row)
            SetCheck(child, 0);
    picture->mCurUsedPic = record != nullptr && value != 0 ? record : nullptr;
    TreeListSetPictureStatePic(parent);
}

void CQuillmoorDlog::SelectFirstTreeListItem()
{
    if (mTreeList == nullptr)
        return;
    // The walk over the top-level rows finds the first one, when there is one.
    mTreeList->SetupNextItems(nullptr, kTLItems_Children);
    if (PLItem* first = mTreeList->NextItem())
        SelectAndShowTreeListeRow(first);
}

void CQuillmoorDlog::SelectAndShowTreeListeRow(PLItem* row)
{
    if (mTreeList == nullptr || row == nullptr)
        return;
    mTreeList->SelOnlyThisRow(row);
    mTreeList->EnsureVisible(row);
    if (mDlogControl != nullptr)
        mDlogControl->ShowExtendedPictureInformation();
}

void CQuillmoorDlog::MakeValidFileKeyFromPath(CWString& path, CWString& key, short suffix, short host)
{
    ZIM_ExtractUniFileNameW(path, &key, host);
    if (suffix != 1)
        return;
    std::string name = QM_WideUtf8(key);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        SetWide(key, name.substr(0, dot));
}

const std::string* CQuillmoorDlog::StaticTextFormat(long index)
{
    for (const auto& [kept, format] : mStaticTextFormats)
        if (kept == index)
            return &format;
    CString format;
    if (GetXSTRItem(format, kMainTextsList, index) != 0)
        return nullptr;
    mStaticTextFormats.emplace_back(index, format.Get() != nullptr ? format.Get() : "");
    return &mStaticTextFormats.back().second;
}

void CQuillmoorDlog::SetStaticTextInfoFromRes(long item, long index, long value)
{
    COS_DlogItem_Uni* it = GetDlogItem(item);
    if (it == nullptr)
        return;
    auto kept = std::find_if(mCountTexts.begin(), mCountTexts.end(),
                             [it](const auto& known) { return known.first == it; });
    if (kept == mCountTexts.end())
        kept = mCountTexts.emplace(mCountTexts.end(), it, dynamic_cast<COS_DlogItem_Uni_Text*>(it));
    COS_DlogItem_Uni_Text* text = kept->second;
    if (text == nullptr)
        return;
    // The list's text with its first "%ld" replaced by the number; nothing else of the text
    // is read as a format. The text is read once a window and filled in kept storage.
    std::string& shown = mStaticTextShown;
    shown.clear();
    if (const std::string* format = StaticTextFormat(index)) {
        const size_t at = format->find("%ld");
        shown.append(*format, 0, at);
        if (at != std::string::npos) {
            char digits[24];
            shown.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
            shown.append(*format, at + 3, std::string::npos);
        }
    }
    if (index == kMainTextPictures) {
        for (size_t at = shown.find("%_TAB_%"); at != std::string::npos; at = shown.find("%_TAB_%"))
            shown.replace(at, 7, "\t\t");
    }
    mStaticTextTitle.Set(const_cast<char*>(shown.c_str()));
    // The counts change with the ticks of the scan and the search: drawn with the window's
    // next display, not once for each tick.
    text->SetTitleForDisplay(mStaticTextTitle);
}

void CQuillmoorDlog::InitStaticTextInfo()
{
    for (long item : {kMainItemDocuments, kMainItemPages, kMainItemPictures})
        if (COS_DlogItem_Uni* it = GetDlogItem(item))
            it->VisibleOW(1);
    CPrefSettings* settings = GetPrefSet();
    long documents = settings != nullptr && settings->mAllOpenDocu != 0 ? InXP_CountDocs() : 1;
    SetStaticTextInfoFromRes(kMainItemDocuments, kMainTextDocuments, documents);
    SetStaticTextInfoFromRes(kMainItemPages, kMainTextPages, mPicScanners.CntOpenDocPages());
    SetStaticTextInfoFromRes(kMainItemPictures, kMainTextPictures, 0);
    SetStaticTextInfoFromRes(kMainItemFilesFound, kMainTextFiles, 0);
}

// ---------------------------------------------------------------------------------------
// Dropped files

void CQuillmoorDlog::WAPDragFileOW(long item, CWString& paths)
{
    (void)item;
    DropPaths(paths);
}

void CQuillmoorDlog::DropPaths(CWString& paths)
{
    std::string all = QM_WideUtf8(paths);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? all.size() + 1 : end + 1;
        if (line.empty())
            continue;
        CWString path;
        SetWide(path, line);
        // A folder or a missing path is refused and logged; the paths after it still count.
        short error = 0;
        if (ZIM_IsFolderTimeoutW(path, 1000, &error) != 0 || ZIM_FileExistTimeoutW(path, 1000, &error) == 0) {
            CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "dropped path",
                                 kZIMErr_NotFound);
            continue;
        }
        if (mTreeList == nullptr)
            return;
        mTreeList->SetupNextSelRow();
        PLItem* selected = mTreeList->NextSelRow();
        PLItem* parent = selected != nullptr && selected->mParent != nullptr ? selected->mParent : selected;
        CPictureArray* picture = RowPicture(parent);
        if (picture == nullptr)
            return;
        // A file that is no picture, or one the picture has already, is passed over without a
        // word (a drop of many files asks nothing of the user): the picture keeps its choice
        // and the next path follows.
        CB_LLArray* record = picture->AddDroppedPicture(path.Get());
        if (record == nullptr)
            continue;
        PLItem* row = AddHDPic(parent, record);
        UpdateUsedPicture(parent, row);
    }
}

// ---------------------------------------------------------------------------------------
// Settings sets

void CQuillmoorDlog::OnEditSet()
{
    int32_t result = 0;
    ZIM_GetDlogMgr()->OpenDlogf(kQuillmoorOpenFlags, kQuillmoorDlogSettings, reinterpret_cast<long>(&result), 0L);
    CPrefSettings* settings = GetPrefSet();
    if (settings != nullptr && settings->mShowPicturePreview == 0)
        ShowNoPreview();
    if (result == kPrefResult_NotSaved)
        return;
    if (mAbort != 0 && mBoxScanPending != 0)
        result = kPrefResult_BoxScan;
    mAbort = 0;
    OnCfgSetChanged(result);
}

void CQuillmoorDlog::OnDeleteSet()
{
    long answer = ZIM_StrMessage(kQuestionFlags, kMainTextsList, kMainTextDeleteSet);
    CPrefSettings* settings = GetPrefSet();
    if (answer != kAnswerYes || settings == nullptr || settings->mCurSet < 1)
        return;  // the manual set is never deleted
    long n = settings->mCurSet;
    if (settings->DeleteSet(n) != 0)
        return;
    settings->SelectCurrentSet(n - 1);
    UpdateSetList();
    mSelectedSet = n - 1;
    if (auto* popup = dynamic_cast<COS_DlogItem_Uni_Popup*>(GetDlogItem(kMainItemSetPopup)))
        popup->SetCurItem(mSelectedSet);
    OnCfgSetChanged(kPrefResult_BoxScan);
}

void CQuillmoorDlog::OnNewSet(short copy)
{
    CPrefSettings* settings = GetPrefSet();
    auto* popup = dynamic_cast<COS_DlogItem_Uni_Popup*>(GetDlogItem(kMainItemSetPopup));
    if (settings == nullptr || popup == nullptr)
        return;
    CString name;
    if (copy != 0) {
        popup->GetItem(name, -1);
        name.Add(const_cast<char*>(" Copy"));
    }
    if (ZIMX_StringInput(name, copy != 0 ? 2 : 1, kInputPromptList, copy != 0 ? 2 : 1, kMainTextsList,
                         kMainTextSetName) == 0 ||
        name.Len() == 0)
        return;
    settings->DumpToFile();
    long n = settings->AddSet(name);
    if (n == -1)
        return;
    settings->mSetName.Set(name);
    if (copy == 0)
        settings->SetDefaultValueToSet();
    settings->SaveToSet(n);
    settings->SelectCurrentSet(n);
    UpdateSetList();
    mSelectedSet = n;
    popup->SetCurItem(n);
    if (copy == 0)
        OnCfgSetChanged(kPrefResult_BoxScan);
}

void CQuillmoorDlog::OnCfgSetChanged(long kind)
{
    CPrefSettings* settings = GetPrefSet();
    if (settings != nullptr && settings->mShowPicturePreview != 0)
        ShowNoPreview();
    if (mDlogControl == nullptr)
        return;
    mDlogControl->ShowCfgBrowserInfo();
    HandSettings();
    mDlogControl->ShowExtendedPictureInformation();
    if (kind == kPrefResult_BoxScan) {
        mBoxScanPending = 1;
        mDlogControl->SetMode(kQMVVerifySearchFolderStart);
    } else if (kind == kPrefResult_DiskSearch) {
        DeleteAllSubPic();
        mDlogControl->SetMode(kQMVVerifySearchFolderStart);
        mBoxScanPending = 0;
    }
}
