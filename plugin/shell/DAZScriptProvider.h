// DAZScriptProvider.h — the script property 'ZMda': a script reads and writes the whole slot
// store of page items, pages and documents as upper-case hexadecimal text of its persistent
// form. The property fails on the preferences; failures report the plug-in's error code,
// whose text the error-string service gives the host.
#pragma once
#include <cstdint>

#include "layouthost/LHScript.h"

constexpr lh::ScriptID kZMdaProperty = 0x5A4D6461;  // 'ZMda'
constexpr lh::ErrorCode kTolvaneScriptError = 0xA7100;

class DAZScriptProvider final : public lh::ScriptProvider {
public:
    // A result of 1 (nothing answered or set) becomes the plug-in's error code.
    lh::ErrorCode AccessProperty(lh::ScriptID property, lh::ScriptRequest& request) override;

    // 0 and the whole store on each target in order; 1 when no target gave anything,
    // kScriptTargetLacksInterface for a target without a store (the rest skipped), or the
    // parameter error of a set without its value.
    lh::ErrorCode AccessDAZDataProperty(lh::ScriptID property, lh::ScriptRequest& request);

    // The request's string parameter; 1 when it has none, and with `required` the host's
    // record of the missing parameter and its code.
    static lh::ErrorCode GetPMString(lh::HostString& out, lh::ScriptID property, lh::ScriptRequest& request, short required);
};

class DAZPrefsScriptProvider final : public lh::ScriptProvider {
public:
    // 'ZMda' has no meaning on the preferences: always the plug-in's error code.
    lh::ErrorCode AccessProperty(lh::ScriptID property, lh::ScriptRequest& request) override;
};

class DAZErrorStringService {
public:
    // Gives the host the texts of the plug-in's error codes.
    static void Register();
};

// The providers and texts join the host at plug-in load and leave it at unload.
void inRegisterScriptProviders();
void inUnregisterScriptProviders();
