// Foundation.h — umbrella over the Cocoa Foundation part of the stand-in, as Cocoa code
// includes it.
#pragma once
#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSXMLDocument.h"
