// UTolvaneControlView.cpp — TolvaneControlView: a panel stays within its dialog's size limits.
#include "TolvanePanels.h"

// Clamps a size the host proposes for a panel to the limits its view reports, the maximum tested
// first. A width of 500 against limits of 100 to 300 becomes 300. When no view has the widget's
// index, the size passes unchanged.
void TolvaneControlView::ConstrainDimensions(int32_t widgetID, int32_t& width, int32_t& height)
{
    TolvanePanelManager* manager = inPanelManager();
    TolvaneCustomView* view = manager != nullptr ? manager->FindPanelActiveInfobyIndex(widgetID - kPanelWidgetBase) : nullptr;
    if (view == nullptr)
        return;
    long minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    view->GetPanelDimensions(minWidth, minHeight, maxWidth, maxHeight);
    if (width > maxWidth)
        width = static_cast<int32_t>(maxWidth);
    else if (width < minWidth)
        width = static_cast<int32_t>(minWidth);
    if (height > maxHeight)
        height = static_cast<int32_t>(maxHeight);
    else if (height < minHeight)
        height = static_cast<int32_t>(minHeight);
}
