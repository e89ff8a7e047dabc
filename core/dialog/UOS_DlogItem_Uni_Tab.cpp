// UOS_DlogItem_Uni_Tab.cpp — COS_DlogItem_Uni_Tab: pages from the description, the owner's
// consent, change tracking and resizing of the pages.
#include "dialog/UOS_DlogItem_Uni_Tab.h"

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"

namespace {
constexpr const char* kUnit = "UOS_DlogItem_Uni_Tab";
// Open flags a page does not take over from its owner: host window, host palette, modal and
// "description from a container".
constexpr long kPageFlagMask = 0x1460;
}  // namespace

short COS_DlogItem_Uni_Tab::AddTabOW(long, long)
{
    NotImplemented(kUnit, __LINE__);
    return 0;
}

long COS_DlogItem_Uni_Tab::CountTabsOW()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Tab::SetCurTabOW(long)
{
    return NotImplemented(kUnit, __LINE__);
}

long COS_DlogItem_Uni_Tab::GetCurTabOW()
{
    return NotImplemented(kUnit, __LINE__);
}

COS_Dlog* COS_DlogItem_Uni_Tab::GetDlogOW(long)
{
    NotImplemented(kUnit, __LINE__);
    return nullptr;
}

template <class Fn>
void COS_DlogItem_Uni_Tab::ForEachPage(Fn fn)
{
    long count = CountTabsOW();
    for (long i = 0; i < count; ++i) {
        COS_Dlog* page = GetDlogOW(i);
        if (page != nullptr && fn(page))
            return;
    }
}

void COS_DlogItem_Uni_Tab::ReSizeOW(Rect& frame, short redraw)
{
    Rect old;
    GetFrameOW(old);
    long dw = (frame.right - frame.left) - (old.right - old.left);
    long dh = (frame.bottom - frame.top) - (old.bottom - old.top);
    ForEachPage([&](COS_Dlog* page) {
        long width = page->OS_GetWidth() + dw;
        long height = page->OS_GetHeight() + dh;
        page->OS_SizeDlog(height, width);
        page->WAPDlogReSizeOW(dw, dh, width, height);
        return false;
    });
    COS_DlogItem_Uni::ReSizeOW(frame, redraw);
}

void COS_DlogItem_Uni_Tab::CacheDirty()
{
    ForEachPage([](COS_Dlog* page) {
        page->ClearDirty();
        return false;
    });
}

short COS_DlogItem_Uni_Tab::IsDirty()
{
    short dirty = 0;
    ForEachPage([&](COS_Dlog* page) {
        dirty = page->IsDirty() == 1 ? 1 : 0;
        return dirty != 0;
    });
    return dirty;
}

void COS_DlogItem_Uni_Tab::WAPInitOW()
{
    CB_LLArray* options = FindOptions();
    if (options == nullptr)
        return;
    long flags = mDlog->GetOpenFlags() & ~kPageFlagMask;
    // The walk keeps its own cursor: a page's open may read this description too.
    CB_Array<long> pages(10);
    options->SetupNextItem();
    while (CB_LLArray* tab = options->NextCB_LLArray(kItemOpt_Extra, nullptr))
        pages.Add(tab->GetValue<long>(kItemOpt_PopupEntry, 0));
    for (long i = 0; i < pages.CountItems(); ++i)
        AddTab(pages.Get(i), flags);
    SetCurTabOW(0);
}

short COS_DlogItem_Uni_Tab::AddTab(long dlogId, long openFlags)
{
    // Both parameters are always delivered, also for page id 0, which a parameter list
    // ended by 0 would cut short.
    short ok = 1;
    CB_Array<long> params(2);
    params.Add(reinterpret_cast<long>(&ok));
    params.Add(dlogId);
    if (mDlog != nullptr)
        mDlog->WAPMsgHandler(kDlogMsg_AddTab, 0, &params);
    if (ok == 0)
        return 0;
    return AddTabOW(dlogId, openFlags);
}
