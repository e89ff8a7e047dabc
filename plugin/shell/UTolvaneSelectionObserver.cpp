// UTolvaneSelectionObserver.cpp — TolvaneSelectionObserver: a selection change reaches the
// dialog on the panel.
#include "TolvanePanels.h"

#include "IOS_Dlog.h"

void TolvaneSelectionObserver::SelectionChanged()
{
    TolvanePanelManager* manager = inPanelManager();
    TolvaneCustomView* view = manager != nullptr ? manager->FindPanelActiveInfobyIndex(mPanelIndex) : nullptr;
    IOS_Dlog* dialog = view != nullptr ? view->GetDlog() : nullptr;
    if (dialog == nullptr)
        return;
    dialog->WAPItemState();
    dialog->WAPItemStateEx(2, 0, 0);
}
