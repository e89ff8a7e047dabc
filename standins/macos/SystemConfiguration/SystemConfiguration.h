// SystemConfiguration.h — umbrella over the SystemConfiguration part of the stand-in.
#pragma once
#include "SystemConfiguration/SCDynamicStoreCopySpecific.h"
