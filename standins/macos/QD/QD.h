// QD.h — umbrella over the QuickDraw part of the stand-in (text measurement).
#pragma once
#include "QD/QuickdrawText.h"
