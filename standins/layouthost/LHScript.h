// LHScript.h — scripting of the host: a script gets or sets a property, named by its
// four-character code, on the objects it names or on the application's preferences. Plug-ins
// answer their own properties through script providers and give texts for their error codes
// through error-string services.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "layouthost/LHHostString.h"
#include "layouthost/LHTypes.h"

namespace lh {

typedef int32_t ScriptID;

// Codes of the host's script layer.
enum : ErrorCode {
    kScriptUnknownProperty = 30600,   // no provider answers the property
    kScriptMissingParameter = 30601,  // a set request came without its value
    kScriptTargetLacksInterface = 30614,  // a target does not carry what the property reads
};

struct ScriptRequest {
    bool set = false;          // false: get
    bool preferences = false;  // the request is about the application's preferences
    UIDList targets;           // the objects the script names
    bool hasValue = false;     // set: the string parameter, when the script gave one
    HostString value;
    std::vector<HostString> answers;  // get: what the targets answered, in order
    std::string error;                // the text of a recorded parameter error
};

class ScriptProvider {
public:
    virtual ~ScriptProvider() = default;
    virtual ErrorCode AccessProperty(ScriptID property, ScriptRequest& request) = 0;
};

// A provider answers a property on objects or, with `preferences`, on the preferences; a
// later registration of the same property and kind takes its place.
void RegisterScriptProvider(ScriptID property, bool preferences, ScriptProvider* provider);
void UnregisterScriptProvider(ScriptProvider* provider);
// Runs a request through the provider of its property and kind.
ErrorCode AccessScriptProperty(ScriptID property, ScriptRequest& request);

// The host's script error utilities: records that the request lacks its parameter for the
// property and answers kScriptMissingParameter.
ErrorCode RecordMissingParameter(ScriptRequest& request, ScriptID property);

// Error texts of plug-ins by code; the empty string for a code without one.
void RegisterErrorString(ErrorCode code, const std::string& text);
std::string ErrorStringOf(ErrorCode code);

// Forgets every provider and error text (a fresh host).
void ResetScripting();

}  // namespace lh
