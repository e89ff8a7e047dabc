// PluginCommunicate.h — how product plug-ins reach each other's main object: each publishes
// an IPluginCommunicate on the session's workspace under its own interface id.
#pragma once

class IOS_Application;

class IPluginCommunicate {
public:
    virtual IOS_Application* GetApplicationObject(long selector) = 0;

protected:
    ~IPluginCommunicate() = default;
};

// This plug-in's: the main object for every selector below 2, else null.
class TolvanePluginCommunicate final : public IPluginCommunicate {
public:
    IOS_Application* GetApplicationObject(long selector) override;
};
