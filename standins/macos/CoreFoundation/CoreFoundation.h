// CoreFoundation.h — umbrella over the CoreFoundation part of the stand-in.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURLPercentEscapes.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
