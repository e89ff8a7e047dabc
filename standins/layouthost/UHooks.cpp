// UHooks.cpp — forgets every plug-in hook of the host at once.
#include "layouthost/LHHooks.h"

#include "layouthost/LHDrawEvents.h"
#include "layouthost/LHPrinting.h"
#include "layouthost/LHSelectionSuites.h"
#include "layouthost/LHTextPreProcess.h"

namespace lh {

void ResetPlugInHooks()
{
    ResetTextPreProcesses();
    ResetSelectionExtensions();
    ResetDrawEvents();
    ResetPrintProviders();
}

}  // namespace lh
