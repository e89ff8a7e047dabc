// CoreServices.h — umbrella over the CoreServices part of the stand-in.
#pragma once
#include "MacTypes.h"
#include "CoreServices/MacMemory.h"
