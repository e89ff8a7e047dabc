// ZIM_GlobalHelpers.h — plain C helper functions of the framework's global unit: the element
// finder that the cell table of CString stands on.
#pragma once

// Offset of element `index` (from 1) of text, where elements are separated by the byte sep
// and the text ends at the byte end or at its terminator; the element's length goes to len.
// -1 (len -1) when the text holds fewer elements, for an index below 1 and for a null text.
// The length always covers the whole element, however long it is.
long GetElementFromString(long& len, char* text, long index, char sep, char end);
