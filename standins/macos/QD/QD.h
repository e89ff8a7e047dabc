// QD.h — umbrella over the QuickDraw part of the stand-in (ports, regions, rectangles, offscreen
// worlds and picture recording, and text measurement).
#pragma once
#include "QD/Quickdraw.h"
#include "QD/QDOffscreen.h"
#include "QD/QuickdrawText.h"
