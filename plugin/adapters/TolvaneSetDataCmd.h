// TolvaneSetDataCmd.h — the plug-in's set-data command: replaces the slot store of the first
// item of its list with the store it carries, as one command of the host, so that the change
// joins the host's journal and is rolled back with a failed sequence.
#pragma once
#include <memory>

#include "ZMData.h"
#include "layouthost/LHCommands.h"

enum : lh::ClassID {
    kTolvaneSetDataCmdClass = 684295,
    kTolvaneSetDataProtocol = 684290,  // the protocol observers of the plug-in's data listen on
};

class TolvaneSetDataCmd final : public lh::Command {
public:
    TolvaneSetDataCmd() : lh::Command(kTolvaneSetDataCmdClass, "Verbindung Rahmen") {}
    static std::unique_ptr<lh::Command> Make() { return std::make_unique<TolvaneSetDataCmd>(); }

    // The store the caller fills with the target's new slots.
    IZMData* GetData() { return &mData; }

    lh::ErrorCode Do() override;
    void DoNotify() override;
    bool LowMemIsOK() const override { return true; }

private:
    ZMData mData;
};

// The command class joins the host's registry (at plug-in load) and leaves it again.
void inRegisterSetDataCommand();
void inUnregisterSetDataCommand();
