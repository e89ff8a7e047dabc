// UOS_DlogItem_Uni.cpp — COS_DlogItem_Uni: creation, the frame and its adjustment on a dialog
// resize, writing the frame back into the description, and change marking.
#include "dialog/UOS_DlogItem_Uni.h"

#include <Carbon/Carbon.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "foundation/UB_LLArray.h"
#include "foundation/URectangle.h"
#include "foundation/UString.h"
#include "platform/UOS_ZIMMain.h"
#include "foundation/ZIM_globale.h"

namespace {
constexpr const char* kSourceFile = "UOS_DlogItem_Uni";

// Frame edges are 16-bit: an edge moved or scaled beyond that range stops at its end
// instead of wrapping to the other side of the window.
short ToShort(long value)
{
    // An edge at 32760 moved by 20 stops at 32767. The excess is lost, so moving it back by 20
    // gives 32747, not 32760.
    return static_cast<short>(std::clamp<long>(value, SHRT_MIN, SHRT_MAX));
}

short TruncToShort(double value)
{
    // NaN passes through std::clamp unchanged, and converting it to short is undefined, so it
    // becomes 0 here.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the cast because converting an out-of-range double to short is
    // undefined. Truncation goes toward zero: 16.5 gives 16 and -3.7 gives -3.
    return static_cast<short>(std::clamp(std::trunc(value), static_cast<double>(SHRT_MIN),
                                         static_cast<double>(SHRT_MAX)));
}
}  // namespace

// Returns how many bytes of text fit behind the single length byte of a Pascal string, at most
// 255, without splitting a UTF-8 character. Null counts as empty.
long ZIM_ShortStringLength(const char* text)
{
    if (text == nullptr)
        return 0;
    long length = static_cast<long>(std::strlen(text));
    if (length <= 255)
        return length;
    long cut = 255;
    // Step back over continuation bytes to the start of the sequence the cut falls in; keep
    // that sequence only when it ends exactly at the cut.
    long start = cut;
    // text[255] is the first byte left out. If it starts a character, the cut is clean and 255 is
    // returned. If a three-byte character starts at 254, text[255] is a continuation byte, the
    // loop steps back once and 254 is returned, dropping the whole character.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

// Each anchoring bit moves one edge independently, so the combination decides between stretching
// and shifting. With left 10, right 110 and dx 20, bit 8 alone stretches the frame to 10..130,
// bits 8 and 32 together shift it to 30..130, and neither leaves it in place.
void ZIM_MoveFrameEdges(Rect& frame, long dx, long dy, long anchoring)
{
    if (anchoring & 8)
        frame.right = ToShort(frame.right + dx);
    if (anchoring & 32)
        frame.left = ToShort(frame.left + dx);
    if (anchoring & 16)
        frame.bottom = ToShort(frame.bottom + dy);
    if (anchoring & 64)
        frame.top = ToShort(frame.top + dy);
}

// Only records the dialog and the number. The control comes from Create, and joining the dialog's
// items is a separate step; ZIM_MakeDlogItem does both in order.
COS_DlogItem_Uni::COS_DlogItem_Uni(COS_Dlog* dialog, long itemNo) : mDlog(dialog), mItemNo(itemNo) {}

COS_DlogItem_Uni::~COS_DlogItem_Uni()
{
    if (mControl != nullptr) {
        HideControl(mControl);
        COS_DlogItem_Uni* none = nullptr;
        // The property holds a raw pointer to this item. It is overwritten with null before the
        // control is disposed, so that FromControl gives null for a control that outlives the item
        // instead of a dangling pointer.
        SetControlProperty(mControl, kDlogItem_ClassProperty, kDlogItem_ClassProperty, sizeof(none), &none);
        DisposeControl(mControl);
        mControl = nullptr;
    }
}

void COS_DlogItem_Uni::EnableOW(short enable)
{
    if (mControl == nullptr)
        return;
    if (enable != 0)
        ActivateControl(mControl);
    else
        DeactivateControl(mControl);
}

void COS_DlogItem_Uni::VisibleOW(short visible)
{
    if (mControl != nullptr)
        SetControlVisibility(mControl, visible != 0, true);
}

short COS_DlogItem_Uni::IsVisibleOW()
{
    return mControl != nullptr && IsControlVisible(mControl) ? 1 : 0;
}

void COS_DlogItem_Uni::InvalOW()
{
    if (mControl != nullptr)
        HIViewSetNeedsDisplay(mControl, true);
}

short COS_DlogItem_Uni::Create(char* title, long anchoring, long style, long top, long left, long bottom,
                               long right)
{
    // Stored before CreateOW so that an override can already read both members; they keep these
    // values even when CreateOW fails.
    mAnchoring = anchoring;
    mStyle = style;
    return CreateOW(title, anchoring, style, top, left, bottom, right);
}

// An item class that does not override this cannot be created through ZIM_MakeDlogItem: the error
// comes back with no control made, and the item is deleted.
short COS_DlogItem_Uni::CreateOW(char*, long, long, long, long, long, long)
{
    DEBUGSTR("zim3/Zim/XDialog/UOS_DlogItem_Uni", __LINE__, "Not Implemted");
    return kZIMErr_NotImplemented;
}

// Once a control exists its bounds are the frame and mFrame is no longer consulted. ReSizeOW
// writes by the same rule, so mFrame can be stale while there is a control.
void COS_DlogItem_Uni::GetFrameOW(Rect& frame)
{
    if (mControl != nullptr)
        GetControlBounds(mControl, &frame);
    else
        frame = mFrame;
}

void COS_DlogItem_Uni::ReSizeOW(Rect& frame, short redraw)
{
    Rect old;
    GetFrameOW(old);
    WindowRef window = GetWindowRef();
    bool redrawing = redraw != 0 && window != nullptr;
    bool hidden = false;
    // Only an item that is visible now is hidden for the change, and the flag remembers it, so
    // resizing never reveals an item that was hidden before.
    if (redrawing && IsVisibleOW() != 0) {
        VisibleOW(0);
        hidden = true;
    }
    if (mControl != nullptr)
        SetControlBounds(mControl, &frame);
    else
        mFrame = frame;
    if (redrawing) {
        Rect area;
        // Both places need repainting: the old one to uncover what lay beneath, the new one to
        // show the item. Moving from 10..110 to 30..130 invalidates 10..130.
        UnionRect(&frame, &old, &area);
        if (hidden)
            VisibleOW(1);
        InvalWindowRect(window, &area);
    }
}

// Edges are limited one by one, so an item pushed against the 16-bit range shrinks: left 32700 and
// right 32760 moved by 100 both end at 32767.
void COS_DlogItem_Uni::MoveOW(Point& delta, short redraw)
{
    Rect frame;
    GetFrameOW(frame);
    frame.top = ToShort(frame.top + delta.v);
    frame.bottom = ToShort(frame.bottom + delta.v);
    frame.left = ToShort(frame.left + delta.h);
    frame.right = ToShort(frame.right + delta.h);
    ReSizeOW(frame, redraw);
}

// Two ways to follow a dialog resize: scaling from the description, which ignores dx and dy, or
// moving the anchored edges of the current frame by dx and dy.
void COS_DlogItem_Uni::WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long, long)
{
    Rect frame;
    COS_DlogResource* description = mDlog != nullptr ? mDlog->GetDlogResource() : nullptr;
    long mode = 0;
    if (description != nullptr)
        description->GetDLOG_INFO(kDlogInfo_ResizeMode, mode);
    long width = 0, height = 0;
    // Scaling needs a positive described size, which also keeps the divisions below from dividing
    // by zero. Otherwise the item falls back to anchoring.
    if ((mode & 4) != 0 && description != nullptr && description->Get_DLOG_Width(width) == 0 &&
        description->Get_DLOG_Heigth(height) == 0 && width > 0 && height > 0) {
        // Scaling dialogs lay every item out again from its described frame.
        double sx = static_cast<double>(mDlog->OS_GetWidth()) / static_cast<double>(width);
        // Starting from the described frame rather than the current one keeps rounding from adding
        // up over many resizes. With a described width of 400 and a current width of 600, sx is
        // 1.5 and a left edge of 11 lands at 16.
        double sy = static_cast<double>(mDlog->OS_GetHeight()) / static_cast<double>(height);
        long top = 0, left = 0, bottom = 0, right = 0;
        description->Get_Item_Top(mItemNo, top, 1);
        description->Get_Item_Left(mItemNo, left, 1);
        description->Get_Item_Bottom(mItemNo, bottom, 1);
        description->Get_Item_Right(mItemNo, right, 1);
        frame.top = TruncToShort(top * sy);
        frame.bottom = TruncToShort(bottom * sy);
        frame.left = TruncToShort(left * sx);
        frame.right = TruncToShort(right * sx);
    } else {
        GetFrameOW(frame);
        ZIM_MoveFrameEdges(frame, dx, dy, mAnchoring);
    }
    ReSizeOW(frame, 1);
}

long COS_DlogItem_Uni::HandleEvent(OpaqueEventHandlerCallRef*, OpaqueEventRef*, unsigned short)
{
    return -9874;  // event not handled
}

// Stops at the first error and returns it; values written before that stay in the description.
short COS_DlogItem_Uni::UpdateDialogResource(COS_DlogResource& description)
{
    Rect frame;
    GetFrameOW(frame);
    short err = description.SetITEM_INFO(mItemNo, kItemKey_Type, mType);
    if (err == 0)
        err = description.Set_Item_Top(mItemNo, frame.top, 1);
    if (err == 0)
        err = description.Set_Item_Left(mItemNo, frame.left, 1);
    if (err == 0)
        err = description.Set_Item_Bottom(mItemNo, frame.bottom, 1);
    if (err == 0)
        err = description.Set_Item_Right(mItemNo, frame.right, 1);
    return err;
}

// The change mark belongs to the dialog, so it does not tell which item changed. An item without a
// dialog marks nothing.
void COS_DlogItem_Uni::Dirty()
{
    if (mDlog != nullptr)
        mDlog->SetChanged();
}

// 0x2000 is kDlogOpen_Unicode, so the answer follows the flags the dialog was opened with.
short COS_DlogItem_Uni::IsUnicode()
{
    return mDlog != nullptr && (mDlog->GetOpenFlags() & 0x2000) != 0 ? 1 : 0;
}

void COS_DlogItem_Uni::GetFrame(CRectangle<Rect, short>& frame)
{
    Rect bounds;
    GetFrameOW(bounds);
    frame = bounds;
}

// All four edges count as inside, so a point on an edge shared by two adjoining items hits both.
// The point must use the same coordinates as GetFrameOW.
short COS_DlogItem_Uni::IsPtIn(Point& point)
{
    Rect frame;
    GetFrameOW(frame);
    return point.h >= frame.left && point.h <= frame.right && point.v >= frame.top && point.v <= frame.bottom
               ? 1
               : 0;
}

long COS_DlogItem_Uni::GetControlID()
{
    ControlID id = {0, 0};
    // A zero signature is taken as no ID assigned, which keeps -1 distinct from a real ID of 0.
    // The :: prefix is needed because the member of the same name hides the Carbon function.
    if (mControl == nullptr || ::GetControlID(mControl, &id) != noErr || id.signature == 0)
        return -1;
    return id.id;
}

// Besides the ID, this stores the item's pointer on the control, which FromControl relies on:
// until it has succeeded, the item cannot be found from its control. If only the second step
// fails, the ID stays set.
short COS_DlogItem_Uni::SetControlID(long id)
{
    if (mControl == nullptr)
        return controlHandleInvalidErr;
    ControlID controlId = {kDlogItem_ControlSignature, static_cast<SInt32>(id)};
    OSStatus err = ::SetControlID(mControl, &controlId);
    if (err == noErr) {
        COS_DlogItem_Uni* self = this;
        err = SetControlProperty(mControl, kDlogItem_ClassProperty, kDlogItem_ClassProperty, sizeof(self), &self);
    }
    return static_cast<short>(err);
}

COS_DlogItem_Uni* COS_DlogItem_Uni::FromControl(OpaqueControlRef* control)
{
    COS_DlogItem_Uni* item = nullptr;
    UInt32 size = 0;
    // The size check rejects a property that does not hold exactly one pointer.
    if (control == nullptr ||
        GetControlProperty(control, kDlogItem_ClassProperty, kDlogItem_ClassProperty, sizeof(item), &size, &item) !=
            noErr ||
        size != sizeof(item))
        return nullptr;
    return item;
}

short COS_DlogItem_Uni::IsControlActive()
{
    return mControl != nullptr && IsControlVisible(mControl) && ::IsControlActive(mControl) ? 1 : 0;
}

void COS_DlogItem_Uni::GetToolTipText(CString& text)
{
    text.SetNil();
    COS_DlogResource* description = mDlog != nullptr ? mDlog->GetDlogResource() : nullptr;
    if (description != nullptr)
        description->Get_Item_ToolTip(mItemNo, text, 1);
}

OpaqueWindowPtr* COS_DlogItem_Uni::GetWindowRef()
{
    COS_Dlog_Uni* platform = mDlog != nullptr ? mDlog->GetOS_Dlog() : nullptr;
    return platform != nullptr ? platform->GetWindowRef() : nullptr;
}

short COS_DlogItem_Uni::IsCompositingWindow()
{
    WindowRef window = GetWindowRef();
    WindowAttributes attributes = 0;
    if (window == nullptr || GetWindowAttributes(window, &attributes) != noErr)
        return 0;
    return (attributes & kWindowCompositingAttribute) != 0 ? 1 : 0;
}

void COS_DlogItem_Uni::SetItemText(char* text)
{
    if (mControl == nullptr)
        return;
    Str255 pascal;
    // The limit of 255 bytes plus the length byte exactly fills a Str255. "abc" is stored as 3, a,
    // b, c; null gives an empty title, and the length check keeps memcpy away from the null
    // pointer.
    long length = ZIM_ShortStringLength(text);
    pascal[0] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(pascal + 1, text, static_cast<size_t>(length));
    SetControlTitle(mControl, pascal);
}

void COS_DlogItem_Uni::GetItemText(CString& text)
{
    // Emptied first, so a missing control or title yields empty text rather than the caller's old
    // contents.
    text.SetNil();
    CFStringRef title = nullptr;
    if (mControl == nullptr || CopyControlTitleAsCFString(mControl, &title) != noErr || title == nullptr)
        return;
    CString copy(title, 1);
    text.Set(copy.Get());
}

short COS_DlogItem_Uni::NotImplemented(const char* unit, long line)
{
    CString source(const_cast<char*>("zim3/Zim/XDialog/"));
    source.Add(const_cast<char*>(unit));
    DEBUGSTR(source.Get(), line, "Not Implemted");
    return kZIMErr_NotImplemented;
}

// A dialog without a description is not an error: the title is empty and the result 0. Only a
// failed read is traced and returned.
short COS_DlogItem_Uni::ReadTitle(CString& title)
{
    title.SetNil();
    COS_DlogResource* description = mDlog != nullptr ? mDlog->GetDlogResource() : nullptr;
    if (description == nullptr)
        return 0;
    short err = description->Get_Item_Title(mItemNo, title, 1);
    if (err != 0)
        return ZIM_TRACE_FAIL(err);
    return 0;
}

short COS_DlogItem_Uni::TranslatePictureName(char* name)
{
    if (gOS_ZIMMainPtr == nullptr || name == nullptr)
        return 0;
    return gOS_ZIMMainPtr->OnResourceTranslate(name, QMFourChar("PICT"));
}

// Null when there is no description, no record for this item number, or no options in the record,
// so callers must check.
CB_LLArray* COS_DlogItem_Uni::FindOptions()
{
    COS_DlogResource* description = mDlog != nullptr ? mDlog->GetDlogResource() : nullptr;
    CB_LLArray* record = description != nullptr ? description->GetDlogItemArray(mItemNo) : nullptr;
    return record != nullptr ? record->GetAsArray(kItemKey_Options) : nullptr;
}

// Makes an item of the given type and returns it loaded and added to the dialog, or null. The type
// indexes the maker table, so it is range-checked first; kDlogItem_SelControl is refused even if
// it has a maker.
COS_DlogItem_Uni* ZIM_MakeDlogItem(const ZIM_DlogItemMaker makers[kDlogItem_MakerCount], COS_Dlog* dialog, long type,
                                   long itemNo, long top, long left, long bottom, long right, char* title,
                                   long anchoring, long style)
{
    if (makers == nullptr || dialog == nullptr || type < 0 || type >= kDlogItem_MakerCount ||
        type == kDlogItem_SelControl || makers[type] == nullptr)
        return nullptr;
    COS_DlogItem_Uni* item = makers[type](dialog, itemNo);
    if (item == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    short err = item->Create(title, anchoring, style, top, left, bottom, right);
    // An error is fatal only when no control was made; an item that has its control is kept
    // despite the error. Deleting is possible here because the item has not been added to the
    // dialog yet.
    if (err != 0 && item->GetControl() == nullptr) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        delete item;
        return nullptr;
    }
    item->SetType(type);
    dialog->AddDlogItem(item);
    // COS_Dlog::WAPLoadItemData calls this same hook on the dialog's items, so an override must
    // cope with running more than once.
    item->WAPLoadItemDataOW();
    return item;
}
