// IUNI_WStringReplaceWildHook.h — the caller's judge of each wildcard match of
// IUNI_WString::ReplaceWildHook: the matched text is written into mFound, then
// AskReplace(parameter) answers 1 to replace it by mReplacement (which AskReplace may change
// first) or anything else to leave it.
#pragma once
#include "foundation/IUNI_WString.h"

class IUNI_WStringReplaceWildHook {
public:
    virtual ~IUNI_WStringReplaceWildHook() = default;
    virtual short AskReplace(long parameter) = 0;

    IUNI_WString mFound;
    IUNI_WString mReplacement;
};
