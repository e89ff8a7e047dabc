// Carbon.h — umbrella over every framework of the stand-in, as the system's code includes it.
#pragma once
#include "CoreFoundation/CoreFoundation.h"
#include "CoreServices/CoreServices.h"
#include "HIToolbox/HIToolbox.h"
#include "QD/QD.h"
