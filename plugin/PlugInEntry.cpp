// PlugInEntry.cpp — the plug-in bundle's one exported entry, which the layout host looks up
// by name: GetPlugIn() answers the plug-in object.
#include "PlugIn.h"

extern "C" __attribute__((visibility("default"))) lh::PlugIn* GetPlugIn()
{
    return QM_GetPlugIn();
}
