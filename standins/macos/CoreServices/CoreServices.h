// CoreServices.h — umbrella over the CoreServices part of the stand-in.
#pragma once
#include "MacTypes.h"
#include "CoreServices/MacMemory.h"
#include "CoreServices/Resources.h"
#include "CoreServices/OSUtils.h"
#include "CoreServices/Files.h"
#include "CoreServices/Folders.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/TextUtils.h"
#include "CoreServices/LaunchServices.h"
