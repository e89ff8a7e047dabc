// UDAZErrorStringService.cpp — DAZErrorStringService: the texts of the plug-in's error codes.
#include "DAZScriptProvider.h"

void DAZErrorStringService::Register()
{
    lh::RegisterErrorString(kTolvaneScriptError, "The Quillmoor data of the object could not be read or set.");
}
