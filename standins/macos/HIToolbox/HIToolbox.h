// HIToolbox.h — umbrella over the HIToolbox part of the stand-in (windows and, later, controls).
#pragma once
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Scrap.h"
#include "HIToolbox/Dialogs.h"
