// CoreFoundation.h — umbrella over the CoreFoundation part of the stand-in.
#pragma once
#include "CoreFoundation/CFBase.h"
