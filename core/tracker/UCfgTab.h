// UCfgTab.h — CCfgTab, what the pages of the settings window share: loading shows the
// product's settings and remembers them for the dirty checks, a page never refuses to close,
// and a page whose items were not all found leaves the settings alone.
#pragma once
#include "dialog/UOS_Dlog.h"

class CPrefSettings;

class CCfgTab : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;

    // UpdateDialog, then CacheDirtyDlog.
    void WAPLoadItemDataOW() override;
    // 0: the page's values went into the settings as they changed.
    short WAPQueryCloseOW() override { return 0; }

    // The settings' values into the items.
    virtual void UpdateDialog() = 0;
    // The items remember their state for the page's dirty checks; a page without them does nothing.
    virtual void CacheDirtyDlog() {}

protected:
    // The product's settings; null without them or when WAPInitOW did not find every item.
    CPrefSettings* Settings();

    long mInitResult = 0;  // WAPInitOW's report of missing items: 0 when all were found
};
