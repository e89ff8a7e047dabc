// UDAZPrefsScriptProvider.cpp — DAZPrefsScriptProvider: 'ZMda' on the preferences fails.
#include "DAZScriptProvider.h"

lh::ErrorCode DAZPrefsScriptProvider::AccessProperty(lh::ScriptID property, lh::ScriptRequest&)
{
    return property == kZMdaProperty ? kTolvaneScriptError : lh::kScriptUnknownProperty;
}
