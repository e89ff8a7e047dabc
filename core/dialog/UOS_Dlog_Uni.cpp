// UOS_Dlog_Uni.cpp — COS_Dlog_Uni: the defaults of the platform operations and the steps of
// the platform open that every window system shares.
#include "dialog/UOS_Dlog_Uni.h"

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {
const char kSourceFile[] = "zim3/Zim/XDialog/UOS_Dlog_Uni";
}

// The owner is kept as a plain pointer and the defaulted destructor does not delete it, so it must
// outlive this object. It may be null: OpenFlags and OpenReadDescription test for that, while
// OpenApplyDescription, OpenCreateItems and OpenItemsReady use it untested and need a real dialog.
COS_Dlog_Uni::COS_Dlog_Uni(long resID, COS_Dlog* owner) : mOwner(owner), mResID(resID) {}

COS_Dlog_Uni::~COS_Dlog_Uni() = default;

// Each default passes its own __LINE__, so the logged line tells which operation the platform
// layer has not overridden. The code is returned so that a default can log and answer in one
// statement.
short COS_Dlog_Uni::NotImplemented(long line)
{
    DEBUGSTR(kSourceFile, line, "Not Implemted");
    return kZIMErr_NotImplemented;
}

short COS_Dlog_Uni::OS_OpenDlogOW(long, long, COS_DlogItem_Uni*)
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_CloseDlogOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_ShowDlogOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SelectDlogOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_HideDlogOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_RedrawDlogOW()
{
    return NotImplemented(__LINE__);
}
// This result has no separate error channel: the default's 29015 reaches the caller as if it were
// a coordinate. SaveWindowLocation stores the top, left, width and height results without checking
// them, so a platform layer has to override all four getters together.
long COS_Dlog_Uni::OS_GetLocationTopOW()
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetLocationLeftOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SetLocationOW(long, long)
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetWidthOW()
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetHeightOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SizeDlogOW(long, long)
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetResourceWidthOW()
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetResourceHeightOW()
{
    return NotImplemented(__LINE__);
}
// A pointer result cannot carry the error code, so the code is dropped after logging and the
// caller only sees null.
__EventLoopTimer* COS_Dlog_Uni::OS_StartTimerOW(unsigned long, long)
{
    NotImplemented(__LINE__);
    return nullptr;
}
short COS_Dlog_Uni::OS_StopTimerOW(__EventLoopTimer*)
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SetTitleOW(char*)
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SetTitleOW(CString&)
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_GetTitleOW(CString&)
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetFocusItemOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SetFocusItemOW(long)
{
    return NotImplemented(__LINE__);
}
long COS_Dlog_Uni::OS_GetLastFocusItemOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_CloseOKOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_CloseCancelOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_CloseOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_CreateSelControlOW(COS_Dlog*, COS_DlogItem_Uni*, long)
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_CreateSelControlOW(COS_Dlog*, Rect&, long)
{
    return NotImplemented(__LINE__);
}
COS_DlogItem_Uni* COS_Dlog_Uni::OS_CreateControlOW(COS_Dlog*, long, long, long, long, long, long, char*, long,
                                                   long)
{
    NotImplemented(__LINE__);
    return nullptr;
}
short COS_Dlog_Uni::OS_DestroyControlOW(COS_DlogItem_Uni*)
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_RunModalLoopOW()
{
    return NotImplemented(__LINE__);
}
short COS_Dlog_Uni::OS_SetWindowPlacementOW(long)
{
    return NotImplemented(__LINE__);
}

// ---------------------------------------------------------------------------------------
// Steps of the platform open

long COS_Dlog_Uni::OpenFlags(long flags)
{
    // The union can only add bits: a flag already stored in the dialog cannot be switched off by
    // leaving it out of the argument. Without an owner the argument is the whole answer.
    return mOwner != nullptr ? (mOwner->mOpenFlags | flags) : flags;
}

// The tests run in a fixed order and the first matching source wins, so with both
// kDlogOpen_FromFile and kDlogOpen_FromResource set only the file is read. A source that fails is
// not followed by an attempt at the next one; its code is returned as it is.
short COS_Dlog_Uni::OpenReadDescription(long resID, long& flags, COS_DlogItem_Uni* tab)
{
    if (mOwner == nullptr)
        return kZIMErr_Missing;
    // These flags take the first open parameter as an object: a call that passed none
    // fails here instead of reading a null container or control.
    if ((flags & (kDlogOpen_FromObjTab | kDlogOpen_FromObj | kDlogOpen_HostWindow)) != 0 &&
        mOwner->GetParam(0) == 0) {
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    // The open parameter is a plain value that carries the container's address, hence the cast;
    // the check above has already ruled out zero.
    if ((flags & (kDlogOpen_FromObjTab | kDlogOpen_FromObj)) != 0) {
        // Since flags is a reference, the added bit reaches the caller, and OpenApplyDescription
        // stores it if it is given the same variable. The bit is added before loading, so it stays
        // set even when the load fails.
        if (flags & kDlogOpen_FromObjTab)
            flags |= kDlogOpen_FromObjSet;
        return mOwner->GetZIMResourceFromObj(reinterpret_cast<CB_LLArray*>(mOwner->GetParam(0)));
    }
    if (flags & kDlogOpen_FromFile)
        return mOwner->GetZIMResourceFromFile(resID);
    if (flags & kDlogOpen_FromResource)
        return mOwner->GetZIMResourceFromResource(resID);
    if (flags & kDlogOpen_ModuleFile)
        return mOwner->GetJUXResourceFromFile(resID);
    // A tab control opened without any source flag falls back to the resource with the dialog's
    // id. With neither flag nor tab there is nothing to read from.
    if (tab != nullptr)
        return mOwner->GetZIMResourceFromResource(resID);
    return kZIMErr_NotImplemented;
}

// Needs the description that OpenReadDescription loaded; without one it ends with 29002 before the
// dialog's flags, title or size are touched.
short COS_Dlog_Uni::OpenApplyDescription(long& flags)
{
    COS_DlogResource* description = mOwner->GetDlogResource();
    if (description == nullptr)
        return kZIMErr_Missing;
    long fontFlags = 0;
    description->GetDLOG_INFO(kDlogInfo_FontFlags, fontFlags);
    if (fontFlags == 1)
        flags |= kDlogOpen_SmallFont;
    // Stored only after the small-font bit was added, so the dialog's copy and the caller's
    // variable agree from here on.
    mOwner->mOpenFlags = flags;
    CString title;
    description->Get_DLOG_Title(title, 1);
    // The results of reading and setting the title are ignored, so a dialog without a usable title
    // still opens; only the size can end this step early.
    OS_SetTitleOW(title.Get());
    // A description whose size cannot be read ends the opening with that error.
    long width = 0, height = 0;
    if (short err = description->Get_DLOG_Width(width); err != 0)
        return err;
    if (short err = description->Get_DLOG_Heigth(height); err != 0)
        return err;
    // The height goes first here, the reverse of the order in which the two were read; both are
    // long, so the compiler would not notice a swap.
    return OS_SizeDlogOW(height, width);
}

// Works in two passes, first collecting numbers and then creating controls. The result is 29002
// without a description and otherwise 0: the pointer from OS_CreateControlOW is not examined, so
// one item that cannot be created does not stop the others.
short COS_Dlog_Uni::OpenCreateItems(long flags, long offsetTop, long offsetLeft)
{
    COS_DlogResource* description = mOwner->GetDlogResource();
    if (description == nullptr)
        return kZIMErr_Missing;
    // The numbers first: creating an item reads its record through the item cache, which
    // must not disturb the walk over the records.
    CB_Array<long> numbers(10);
    description->SetupNextDlogItem();
    while (CB_LLArray* record = description->NextDlogItem()) {
        long number = record->GetValue<long>(kItemKey_No, 0);
        if (number >= 1 && number <= 9999)
            numbers.Add(number);
    }
    for (long i = 0; i < numbers.CountItems(); ++i) {
        long number = numbers.Get(i);
        long type = 0, top = 0, left = 0, bottom = 0, right = 0, anchoring = 0, style = 0;
        // Each number was taken from an existing record. That matters because these accessors add
        // an empty record for a number the description lacks, which would change the description
        // while it is being opened.
        description->GetITEM_INFO(number, kItemKey_Type, type);
        description->Get_Item_Top(number, top, 1);
        description->Get_Item_Left(number, left, 1);
        description->Get_Item_Bottom(number, bottom, 1);
        description->Get_Item_Right(number, right, 1);
        description->GetITEM_INFO(number, kItemKey_Anchoring, anchoring);
        description->GetITEM_INFO(number, kItemKey_Style, style);
        // Only the local copy changes, for example style 5 becomes 4; the description keeps its
        // own value.
        if (flags & kDlogOpen_FromObjTab)
            style &= ~1L;
        CString title;
        description->Get_Item_Title(number, title, 1);
        // Opposite edges get the same offset, so the item moves without changing size: top 10 and
        // bottom 30 with offsetTop 50 become 60 and 80, still 20 high.
        OS_CreateControlOW(mOwner, type, number, top + offsetTop, left + offsetLeft, bottom + offsetTop,
                           right + offsetLeft, title.Get(), anchoring, style);
    }
    numbers.Free();
    return 0;
}

// The order is the contract with the dialog's hooks: WAPInit and WAPLoadItemData run before
// mItemsReady is set here, and both state hooks run after it, when the data they may depend on has
// been loaded. Call this only once the controls have been created.
void COS_Dlog_Uni::OpenItemsReady()
{
    mOwner->WAPInit();
    mOwner->WAPLoadItemData();
    mOwner->mItemsReady = 1;
    mOwner->WAPItemState();
    mOwner->WAPItemStateEx(0, 0, nullptr);
}

void COS_Dlog_Uni::OpenRememberLocation(long flags)
{
    if ((flags & (kDlogOpen_HostPalette | kDlogOpen_HostWindow)) != 0 && gOS_ZIMMainPtr != nullptr) {
        IOS_Application* host = gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr);
        if (host != nullptr && host->AppGetType() == kZIMHostQuarkXPress) {
            // Starts as "none" so that a version query that leaves it untouched does not match
            // either host below, and the location is restored as usual.
            long code = kZIMHostCodeNone;
            host->AppGetLoaderVersion(nullptr, nullptr, &code);
            // The palette groups of these hosts place their palettes themselves.
            if (code == kZIMHostCodeQuarkXPress7 || code == kZIMHostCodeQuarkXPress8)
                return;
        }
    }
    RememberWindowLocation();
}
