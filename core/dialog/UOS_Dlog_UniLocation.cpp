// UOS_Dlog_UniLocation.cpp — COS_Dlog_Uni's window-location memory: one rectangle (top, left,
// width, height) per dialog id in the preferences' sub-array -100, saved when a window closes
// and applied when it opens again.
#include "dialog/UOS_Dlog_Uni.h"

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"
#include "platform/UOS_ZIMMain.h"

namespace {
// Null stands both for a missing main object and for a missing host, so callers need a single
// test.
IOS_Application* FirstHost()
{
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) : nullptr;
}

// Without a dialog or a description the answer is 0, the same as "remembered", so such a window
// still takes part in the location memory.
long Placement(COS_Dlog* dialog)
{
    long placement = 0;
    if (dialog != nullptr && dialog->GetDlogResource() != nullptr)
        dialog->GetDlogResource()->GetDLOG_INFO(kDlogInfo_Placement, placement);
    return placement;
}

// The upper limit is tested last and therefore wins when the limits cross: Clamp(50, 100, 80)
// first rises to 100 and then returns 80.
long Clamp(long value, long low, long high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return value;
}
}  // namespace

void COS_Dlog_Uni::SaveWindowLocation()
{
    IOS_Application* host = FirstHost();
    const long flags = mOwner != nullptr ? mOwner->GetOpenFlags() : 0;
    if (host != nullptr && host->AppGetType() == kZIMHostInDesign && (flags & kDlogOpen_HostPalette) != 0 &&
        host->AppGetControlWindow(mResID, nullptr) == nullptr)
        return;
    // RememberWindowLocation reads the stored rectangle only for placement 0, so saving one for a
    // centred or alert dialog would have no use.
    if (Placement(mOwner) != 0)
        return;
    CB_LLArray* prefs = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetPreferences() : nullptr;
    CB_LLArray* locations = prefs != nullptr ? prefs->GetArray(kDlogPrefs_WindowLocations) : nullptr;
    if (locations == nullptr)
        return;
    // The rectangle's bottom and right slots carry the width and the height.
    locations->SetXRect32(mResID, OS_GetLocationTopOW(), OS_GetLocationLeftOW(), OS_GetWidthOW(),
                          OS_GetHeightOW());
}

// Ends in one of three ways: a host palette gets at most its size back, another window its stored
// top and left, and a window with nothing stored or with a fixed placement is placed by rule. The
// stored size is applied to palettes only.
void COS_Dlog_Uni::RememberWindowLocation()
{
    IOS_Application* host = FirstHost();
    if (host == nullptr || mOwner == nullptr)
        return;
    long minW = 0, minH = 0, maxW = 0, maxH = 0;
    mOwner->GetDlogResizeMinMax(&minW, &minH, &maxW, &maxH);
    long placement = Placement(mOwner);
    if (placement == 0) {
        CB_LLArray* prefs = gOS_ZIMMainPtr->GetPreferences();
        CB_LLArray* locations = prefs != nullptr ? prefs->GetAsArray(kDlogPrefs_WindowLocations) : nullptr;
        long top = 0, left = 0, width = 0, height = 0;
        // When nothing is stored the four values are never used, since both branches below test
        // stored first.
        bool stored = locations != nullptr && locations->GetXRect32(mResID, top, left, width, height);
        if (mOwner->GetOpenFlags() & kDlogOpen_HostPalette) {
            // A palette's place belongs to its host; only a resizable one gets its size back.
            if (!stored || mOwner->IsDialogResizeable() != 1)
                return;
            width = Clamp(width, minW, maxW);
            height = Clamp(height, minH, maxH);
            long currentW = OS_GetWidthOW(), currentH = OS_GetHeightOW();
            // Under InDesign the minimum size, not the measured one, is the base for the
            // comparison and the differences. With a minimum of 200 by 100 and a stored 300 by
            // 150, the resize hook receives 100 and 50, then 300 and 150.
            if (host->AppGetType() == kZIMHostInDesign) {
                currentW = minW;
                currentH = minH;
            }
            if (width == currentW && height == currentH)
                return;
            OS_SizeDlogOW(height, width);
            // The window is resized first, then the dialog is told. The hook takes width before
            // height, unlike OS_SizeDlogOW.
            mOwner->WAPDlogReSizeOW(width - currentW, height - currentH, width, height);
            return;
        }
        if (stored) {
            OS_SetLocationOW(top, left);
            return;
        }
        // With no stored rectangle, as on a first opening, the window is centred.
        placement = 1;
    }
    OS_SetWindowPlacementOW(placement);
}
