// TextUtils.h — text utilities of CarbonCore: strings from 'STR#' string-list resources.
#pragma once
#include "MacTypes.h"

// String index (from 1) of the 'STR#' resource strListID, found in the current resource file
// or the files below it, into theString as a length-prefixed string. An empty string when
// the resource or the item is missing or the list is damaged.
void GetIndString(Str255 theString, short strListID, short index);
