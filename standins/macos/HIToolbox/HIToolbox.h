// HIToolbox.h — umbrella over the HIToolbox part of the stand-in: windows, events, controls,
// menus, dialogs' alerts, scrap and choosers.
#pragma once
#include "HIToolbox/Appearance.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/Dialogs.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/HITextViews.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacHelp.h"
#include "HIToolbox/MacTextEditor.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/Scrap.h"
