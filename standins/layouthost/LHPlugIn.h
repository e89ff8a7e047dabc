// LHPlugIn.h — what a plug-in bundle gives the host. Its executable exports
// `GetPlugIn`, which answers the plug-in object; the host loads it, lets it register its
// services on the application, and unloads it at the end.
#pragma once
#include <cstdint>

namespace lh {

class Application;

class PlugIn {
public:
    virtual ~PlugIn() = default;
    // Answers 1 to stay loaded.
    virtual int16_t Load(Application* app) = 0;
    virtual int16_t Unload() = 0;
    // The id the host's plug-in list keeps the plug-in's bundle under (0: not listed).
    virtual int32_t GetPluginID() const { return 0; }
};

typedef PlugIn* (*GetPlugInProc)();

}  // namespace lh
