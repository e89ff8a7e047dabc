// PlugIn.h — MyPlugIn, the object the host gets from GetPlugIn: it registers the plug-in's
// services, creates the main object (which binds the core) and takes it all down again.
#pragma once
#include <memory>

#include "ActionRouting.h"
#include "InDrawEventService.h"
#include "PluginCommunicate.h"
#include "PrtPrintInsertPsProcProvider.h"
#include "ShellServices.h"
#include "TolvanePrintSetupProvider.h"
#include "TolvaneTextPreProcess.h"
#include "layouthost/LHPlugIn.h"

class CIndesignMain;
class CSFile;

class MyPlugIn final : public lh::PlugIn {
public:
    int16_t Load(lh::Application* app) override;
    int16_t Unload() override;
    int32_t GetPluginID() const override;

private:
    TolvaneStartupShutdown mStartup;
    TolvanePalMgrService mPalettes;
    TolvaneIdleTask mIdleTask;
    TolvaneDocResponder mResponder;
    TolvaneActionComponent mActions;
    TolvaneActionFilter mActionFilter;
    TolvaneActionSaveList mActionSaveList;
    TolvanePluginCommunicate mCommunicate;
    TolvaneTextPreProcess mTextPreProcess;
    InDrawEventService mDrawEvents;
    PrtPrintInsertPsProcProvider mPrintInsertPS;
    TolvanePrintSetupProvider mPrintSetup;
};

// What the exported GetPlugIn does: writes its trace and answers the one plug-in object.
lh::PlugIn* QM_GetPlugIn();

extern CSFile* gAppModule;
extern CIndesignMain* gInMain;
