// UOS_Dlog.cpp — COS_Dlog: construction and destruction, the items, the description, the
// platform forwarders and the host-panel operations.
#include "dialog/UOS_Dlog.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {
// Keeps a dialog's state and passes window work on to a platform object. Items hang in the
// inherited list, the description sits in mDlogResource, and the window side is mOS_Dlog. Item
// queries walk the list, while type, title and size limits are read from the description, which
// the load methods replace through NewDescription. The OS_ methods go to mOS_Dlog and mostly
// answer kZIMErr_NotImplemented when there is none. Parameters, description and platform object
// belong to the dialog and end with it.
const char kSourceFile[] = "zim3/Zim/XDialog/UOS_Dlog";
unsigned long gNextSerial = 0;

// Lets 0 through without a trace, so a method can wrap its final result whether or not it failed;
// line is the caller's, so the trace points there.
short Logged(short err, long line)
{
    return err != 0 ? ZIM_TraceFail(err, kSourceFile, line) : err;
}
}  // namespace

COS_Dlog::COS_Dlog(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : CB_LLItem(ZIM_GetDlogMgr(), 1), mOpenFlags(openFlags), mParent(parent), mResID(resID)
{
    // The counter starts at 0 and is raised first, so the first dialog gets serial 1.
    mSerial = ++gNextSerial;
    // Takes the array over: the destructor frees and deletes it, so the opener must not.
    mParams = params;
    mOS_Dlog = ZIM_NewPlatformDialog(resID, this);
    // Tab pages and dialogs opened with kDlogOpen_ModuleFile do not refresh the application's menu
    // items; either flag is enough to skip it.
    if (gOS_ZIMMainPtr != nullptr && (openFlags & (kDlogOpen_TabPage | kDlogOpen_ModuleFile)) == 0)
        gOS_ZIMMainPtr->AppUpdatemenuitems(nullptr);
}

COS_Dlog::~COS_Dlog()
{
    // Set before anything is torn down: a DlogDetach that arrives while the platform object is
    // being deleted then returns at once instead of calling the close hooks.
    mDestroying = 1;
    if (mParams != nullptr) {
        mParams->Free();
        delete mParams;
        mParams = nullptr;
    }
    delete mDlogResource;
    mDlogResource = nullptr;
    delete mOS_Dlog;
    mOS_Dlog = nullptr;
    // Children (tab pages, child dialogs) that outlive this dialog must not reach it through
    // their parent pointer any more.
    if (CB_LLMgr* manager = GetOwner()) {
        for (CB_LLItem* it = manager->GetFirst(); it != nullptr; it = it->GetNext()) {
            // The cast relies on the manager's list holding nothing but dialogs.
            auto* other = static_cast<COS_Dlog*>(it);
            if (other->mParent == this)
                other->mParent = nullptr;
        }
    }
    // The items go with the list base, then the list entry leaves the manager.
}

// ---------------------------------------------------------------------------------------
// Slots answered from the state

long COS_Dlog::GetResID()
{
    return mResID;
}

long COS_Dlog::GetOpenFlags()
{
    return mOpenFlags;
}

long COS_Dlog::GetDialogType()
{
    long type = 0;
    if (mDlogResource != nullptr)
        mDlogResource->GetDLOG_INFO(kDlogInfo_Type, type);
    return type;
}

short COS_Dlog::IsDialogResizeable()
{
    if (mDlogResource == nullptr)
        return 0;
    long value = 0;
    // Either direction is enough: height is asked only when width answered 0, so a dialog that is
    // fixed in width but flexible in height still counts as resizable.
    mDlogResource->GetDLOG_INFO(kDlogInfo_WidthResizable, value);
    if (value == 0)
        mDlogResource->GetDLOG_INFO(kDlogInfo_HeightResizable, value);
    return static_cast<short>(value);
}

char* COS_Dlog::GetDialogResTitle()
{
    if (mDlogResource == nullptr)
        return nullptr;
    // The text is copied out into mTitle, so the returned pointer should not be kept past the next
    // call or the dialog's end.
    mDlogResource->Get_DLOG_Title(mTitle, 1);
    return mTitle.Get();
}

short COS_Dlog::IsSmallFont()
{
    long flags = 0;
    if (mDlogResource != nullptr)
        mDlogResource->GetDLOG_INFO(kDlogInfo_FontFlags, flags);
    // Only the lowest bit counts: flags of 3 give 1, flags of 2 give 0.
    return static_cast<short>(flags & 1);
}

long COS_Dlog::GetParam(long index)
{
    // Indexes start at 0. An index out of range answers 0, just like a stored 0; CountParams tells
    // the two apart.
    if (mParams == nullptr || index < 0 || index >= mParams->CountItems())
        return 0;
    return mParams->Get(index);
}

long COS_Dlog::CountParams()
{
    return mParams != nullptr ? mParams->CountItems() : 0;
}

// ---------------------------------------------------------------------------------------
// Items

short COS_Dlog::AddDlogItem(COS_DlogItem_Uni* item)
{
    // A null item is ignored and still answers 0, so the result does not show that something was
    // added.
    if (item != nullptr)
        item->AddThisAsLastItem(this);
    return 0;
}

COS_DlogItem_Uni* COS_Dlog::GetDlogItem(long item)
{
    // With duplicate item numbers the first in list order wins.
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext()) {
        auto* candidate = static_cast<COS_DlogItem_Uni*>(it);
        if (candidate->GetItemNo() == item)
            return candidate;
    }
    return nullptr;
}

COS_DlogItem_Uni* COS_Dlog::GetItemOfType(long item, long type)
{
    COS_DlogItem_Uni* found = GetDlogItem(item);
    // The type test is what lets callers cast the result to the item's own class, as the login
    // dialogs do with their edit fields.
    return found != nullptr && found->GetType() == type ? found : nullptr;
}

long COS_Dlog::GetItemTabPos(long item)
{
    // Positions count from 1 in list order: the third item answers 3, and an unknown item number
    // answers -1.
    long position = 1;
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext(), ++position)
        if (static_cast<COS_DlogItem_Uni*>(it)->GetItemNo() == item)
            return position;
    return -1;
}

short COS_Dlog::IsDirty()
{
    // Only an answer of exactly 1 counts as dirty, and the walk ends at the first such item.
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        if (static_cast<COS_DlogItem_Uni*>(it)->IsDirty() == 1)
            return 1;
    return 0;
}

void COS_Dlog::ClearDirty()
{
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        static_cast<COS_DlogItem_Uni*>(it)->CacheDirty();
}

// ---------------------------------------------------------------------------------------
// The description

COS_DlogResource* COS_Dlog::NewDescription()
{
    auto* description = new (std::nothrow) COS_DlogResource();
    // The new description is checked before the old one is deleted, so a failed creation leaves
    // the old one in use. Once this method succeeds the old one is gone, even if the load that
    // follows fails.
    if (description == nullptr || description->IsConstructFailed()) {
        delete description;
        ZIM_TraceErr(kZIMErr_Missing, kSourceFile, __LINE__);
        return nullptr;
    }
    delete mDlogResource;
    mDlogResource = description;
    return description;
}

short COS_Dlog::GetZIMResourceFromResource(long id)
{
    COS_DlogResource* description = NewDescription();
    // NewDescription has already traced this failure, so the code is returned without Logged; a
    // second trace would report it twice.
    if (description == nullptr)
        return kZIMErr_Missing;
    return Logged(description->LoadFromResource(id), __LINE__);
}

short COS_Dlog::GetZIMResourceFromFile(long id)
{
    COS_DlogResource* description = NewDescription();
    if (description == nullptr)
        return kZIMErr_Missing;
    return Logged(description->JUXLoadFromFile(id), __LINE__);
}

short COS_Dlog::GetJUXResourceFromFile(long id)
{
    return GetZIMResourceFromFile(id);
}

short COS_Dlog::GetZIMResourceFromObj(CB_LLArray* array)
{
    // Tested before NewDescription, so a null array leaves the present description untouched.
    if (array == nullptr)
        return Logged(kZIMErr_Missing, __LINE__);
    COS_DlogResource* description = NewDescription();
    if (description == nullptr)
        return kZIMErr_Missing;
    return Logged(description->LoadFromArray(array), __LINE__);
}

short COS_Dlog::UpdateDialogResource(COS_DlogResource& description)
{
    if (mOS_Dlog == nullptr)
        return Logged(kZIMErr_NotImplemented, __LINE__);
    // Each step runs only while err is 0. A failure part way leaves the earlier values written, so
    // the caller should not use the description after an error.
    short err = description.Set_DLOG_Width(mOS_Dlog->OS_GetResourceWidthOW());
    if (err == 0)
        err = description.Set_DLOG_Heigth(mOS_Dlog->OS_GetResourceHeightOW());
    if (err == 0)
        err = description.SetDLOG_INFO(kDlogInfo_Top, mOS_Dlog->OS_GetLocationTopOW());
    if (err == 0)
        err = description.SetDLOG_INFO(kDlogInfo_Left, mOS_Dlog->OS_GetLocationLeftOW());
    for (CB_LLItem* it = mFirst; err == 0 && it != nullptr; it = it->GetNext()) {
        auto* item = static_cast<COS_DlogItem_Uni*>(it);
        // Selection controls are passed over, so they leave no trace in the description.
        if (item->GetType() != kDlogItem_SelControl)
            err = item->UpdateDialogResource(description);
    }
    return Logged(err, __LINE__);
}

// ---------------------------------------------------------------------------------------
// Resizing and the host panel

void COS_Dlog::WAPDlogReSizeOW(long dx, long dy, long width, long height)
{
    // A tab page is let through even when its own description is not resizable.
    if (IsDialogResizeable() == 0 && (mOpenFlags & kDlogOpen_TabPage) == 0)
        return;
    if (mOS_Dlog != nullptr && mOS_Dlog->IsPaletteResizing())
        return;
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        static_cast<COS_DlogItem_Uni*>(it)->WAPDlogReSizeAdjustItemSizeOW(dx, dy, width, height);
}

short COS_Dlog::DlogResize(long dy, long dx, void*)
{
    // Counts every call, skipped ones included, so only the second call is ever dropped; the third
    // and later ones resize again.
    ++mResizeCount;
    // Hosts send the panel's first size twice; only a host window takes the repeat.
    if (mResizeCount == 2 && (mOpenFlags & kDlogOpen_HostWindow) == 0)
        return 0;
    // The order changes here: this method receives dy first, while WAPDlogReSizeOW takes dx first.
    WAPDlogReSizeOW(dx, dy, 0, 0);
    return 0;
}

short COS_Dlog::DlogRedraw(void*)
{
    OS_StartTimer(250, kDlogRedrawTimerID);
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        static_cast<COS_DlogItem_Uni*>(it)->InvalOW();
    return mOS_Dlog != nullptr ? mOS_Dlog->OS_RedrawDlogOW() : static_cast<short>(kZIMErr_NotImplemented);
}

short COS_Dlog::DlogDetach(void* host)
{
    if (mDestroying || mOS_Dlog == nullptr)
        return 0;
    // The query's answer does not stop the detach; it only becomes the argument of WAPCloseOW. A
    // login dialog answers 0, the same value OS_CloseCancel passes.
    WAPCloseOW(WAPQueryCloseOW());
    return mOS_Dlog->DlogDetach(host);
}

short COS_Dlog::GetDlogResizeMinMax(long* minWidth, long* minHeight, long* maxWidth, long* maxHeight)
{
    // Everything starts at 0, so without a description all the limits come out as 0.
    long width = 0, height = 0, maxW = 0, maxH = 0, wOn = 0, hOn = 0;
    if (mDlogResource != nullptr) {
        mDlogResource->Get_DLOG_Width(width);
        mDlogResource->Get_DLOG_Heigth(height);
        mDlogResource->GetDLOG_INFO(kDlogInfo_WidthResizable, wOn);
        mDlogResource->GetDLOG_INFO(kDlogInfo_HeightResizable, hOn);
        mDlogResource->Get_DLOG_Max_Width(maxW);
        mDlogResource->Get_DLOG_Max_Heigth(maxH);
    }
    if (minWidth != nullptr)
        *minWidth = width;
    if (minHeight != nullptr)
        *minHeight = height;
    // A direction that cannot be resized gets its minimum as maximum too. With width 400 and a
    // maximum of 900, the range is 400 to 900 when wOn is set and 400 to 400 when it is not.
    if (maxWidth != nullptr)
        *maxWidth = wOn != 0 ? maxW : width;
    if (maxHeight != nullptr)
        *maxHeight = hOn != 0 ? maxH : height;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Platform forwarders

#define QM_FORWARD(call) (mOS_Dlog != nullptr ? mOS_Dlog->call : static_cast<short>(kZIMErr_NotImplemented))

short COS_Dlog::OS_OpenDlog(long resID, long flags, COS_DlogItem_Uni* tab)
{
    // Read before the call, because after a modal open the members may no longer exist.
    const bool modal = (mOpenFlags & kDlogOpen_Modal) != 0;
    ++mBusy;
    short err = QM_FORWARD(OS_OpenDlogOW(resID, flags, tab));
    if (err != 0)
        ZIM_TraceErr(err, kSourceFile, __LINE__);
    // A modal window has closed by now and its dialog may be gone: it is not touched.
    if (!modal)
        --mBusy;
    return err;
}

short COS_Dlog::OS_CloseOK()
{
    // The hook runs while the window still exists; its argument is 1 for OK and 0 for Cancel.
    WAPCloseOW(1);
    return OS_CloseDlog();
}

short COS_Dlog::OS_CloseCancel()
{
    WAPCloseOW(0);
    return OS_CloseDlog();
}

short COS_Dlog::OS_ShowDlog()
{
    return QM_FORWARD(OS_ShowDlogOW());
}
short COS_Dlog::OS_SelectDlog()
{
    return QM_FORWARD(OS_SelectDlogOW());
}
short COS_Dlog::OS_HideDlog()
{
    return QM_FORWARD(OS_HideDlogOW());
}
short COS_Dlog::OS_RedrawDlog()
{
    return QM_FORWARD(OS_RedrawDlogOW());
}
short COS_Dlog::OS_SetLocation(long top, long left)
{
    return QM_FORWARD(OS_SetLocationOW(top, left));
}
long COS_Dlog::OS_GetLocationTop()
{
    // Without a platform object the number returned is the error code and not a coordinate; the
    // same holds for the size getters below.
    return QM_FORWARD(OS_GetLocationTopOW());
}
long COS_Dlog::OS_GetLocationLeft()
{
    return QM_FORWARD(OS_GetLocationLeftOW());
}
short COS_Dlog::OS_SizeDlog(long height, long width)
{
    return QM_FORWARD(OS_SizeDlogOW(height, width));
}
long COS_Dlog::OS_GetWidth()
{
    return QM_FORWARD(OS_GetWidthOW());
}
long COS_Dlog::OS_GetHeight()
{
    return QM_FORWARD(OS_GetHeightOW());
}
long COS_Dlog::OS_GetResourceWidth()
{
    return QM_FORWARD(OS_GetResourceWidthOW());
}
long COS_Dlog::OS_GetResourceHeight()
{
    return QM_FORWARD(OS_GetResourceHeightOW());
}

__EventLoopTimer* COS_Dlog::OS_StartTimer(unsigned long ms, long id)
{
    // The hook below is called even when no timer could be started, and then gets 0.
    __EventLoopTimer* handle = mOS_Dlog != nullptr ? mOS_Dlog->OS_StartTimerOW(ms, id) : nullptr;
    // The item-state hook sees the handle as a number: the address, never cut down.
    WAPItemStateEx(4, reinterpret_cast<long>(handle), nullptr);
    return handle;
}

short COS_Dlog::OS_StopTimer(__EventLoopTimer*& handle)
{
    // The handle goes in by reference and the hook runs afterwards, so the hook sees whatever the
    // stop has left in it.
    short err = QM_FORWARD(OS_StopTimerOW(handle));
    WAPItemStateEx(5, reinterpret_cast<long>(handle), nullptr);
    return err;
}

short COS_Dlog::OS_SetTitle(char* title)
{
    return QM_FORWARD(OS_SetTitleOW(title));
}
short COS_Dlog::OS_SetTitle(CString& title)
{
    return OS_SetTitle(title.Get());
}
short COS_Dlog::OS_SetTitleW(CWString& title)
{
    return QM_FORWARD(OS_SetTitleWOW(title));
}
short COS_Dlog::OS_GetTitle(CString& title)
{
    return QM_FORWARD(OS_GetTitleOW(title));
}
short COS_Dlog::OS_GetTitleW(CWString& title)
{
    return QM_FORWARD(OS_GetTitleWOW(title));
}
long COS_Dlog::OS_GetFocusItem()
{
    return QM_FORWARD(OS_GetFocusItemOW());
}
short COS_Dlog::OS_SetFocusItem(long item)
{
    return QM_FORWARD(OS_SetFocusItemOW(item));
}
long COS_Dlog::OS_GetLastFocusItem()
{
    return QM_FORWARD(OS_GetLastFocusItemOW());
}
short COS_Dlog::OS_RunModalLoop()
{
    return QM_FORWARD(OS_RunModalLoopOW());
}

COS_DlogItem_Uni* COS_Dlog::OS_CreateControl(COS_Dlog* dialog, long type, long item, long top, long left,
                                            long bottom, long right, char* title, long anchoring)
{
    // A pointer is returned here, so a missing platform object shows as null rather than as an
    // error code.
    if (mOS_Dlog == nullptr)
        return nullptr;
    return mOS_Dlog->OS_CreateControlOW(dialog, type, item, top, left, bottom, right, title, anchoring, 0);
}

short COS_Dlog::OS_DestroyControl(COS_DlogItem_Uni* item)
{
    return QM_FORWARD(OS_DestroyControlOW(item));
}

short COS_Dlog::CreateSelControl(COS_Dlog* dialog, COS_DlogItem_Uni* item, long flags)
{
    // Unlike the plain forwarders, this one also traces a failure, including the one for a missing
    // platform object.
    return Logged(QM_FORWARD(OS_CreateSelControlOW(dialog, item, flags)), __LINE__);
}

short COS_Dlog::CreateSelControl(COS_Dlog* dialog, Rect& frame, long flags)
{
    return Logged(QM_FORWARD(OS_CreateSelControlOW(dialog, frame, flags)), __LINE__);
}

OpaqueWindowPtr** COS_Dlog::Get_OS_ID()
{
    // The address is that of the reference the platform object hands out, so it must not be used
    // once the dialog is deleted.
    return mOS_Dlog != nullptr ? &mOS_Dlog->GetWindowRef() : nullptr;
}

#undef QM_FORWARD
