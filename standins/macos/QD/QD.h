// QD.h — umbrella over the QuickDraw part of the stand-in (ports, regions, rectangles and text measurement).
#pragma once
#include "QD/Quickdraw.h"
#include "QD/QuickdrawText.h"
