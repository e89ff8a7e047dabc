// CFURLPercentEscapes.h — the platform's URL escaping of strings: adding percent escapes
// for the characters a URL may not hold, and replacing escapes by their characters.
#pragma once
#include "CoreFoundation/CFString.h"

// A copy of originalString in which every character that is not a legal URL character is
// written as percent escapes of its bytes in `encoding` ("%" and two upper-case hex digits).
// Legal, and so kept as they are: letters, digits and - . _ ~ ! * ' ( ) ; / ? : @ & = + $ , # [ ]
// Characters in legalURLCharactersToBeEscaped are escaped as well; characters in
// charactersToLeaveUnescaped are kept. Either set may be null (empty).
// Null when a character has no form in the encoding or the encoding is unknown.
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding);

// A copy of origString in which each run of percent escapes is replaced by the characters
// its bytes form in `encoding`. An escape that stands for one of charactersToLeaveEscaped
// stays as it is; null for that set replaces nothing, the empty string replaces every escape.
// Null when an escape is malformed ("%" not followed by two hex digits) or the bytes are
// not valid in the encoding.
CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef allocator,
                                                                    CFStringRef origString,
                                                                    CFStringRef charactersToLeaveEscaped,
                                                                    CFStringEncoding encoding);
