// UHooks.cpp — forgets every plug-in hook of the host at once.
#include "layouthost/LHHooks.h"

#include "layouthost/LHSelectionSuites.h"
#include "layouthost/LHTextPreProcess.h"

namespace lh {

void ResetPlugInHooks()
{
    ResetTextPreProcesses();
    ResetSelectionExtensions();
}

}  // namespace lh
