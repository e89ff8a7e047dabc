// UCfgTab.cpp — CCfgTab: the loading of a settings page and the settings it may change.
#include "tracker/UCfgTab.h"

#include "tracker/UPrefWap.h"

void CCfgTab::WAPLoadItemDataOW()
{
    UpdateDialog();
    CacheDirtyDlog();
}

CPrefSettings* CCfgTab::Settings()
{
    CPrefSettings* settings = QM_ProductSettings();
    return mInitResult != 0 ? nullptr : settings;
}
