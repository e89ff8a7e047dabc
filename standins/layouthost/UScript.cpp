// UScript.cpp — the host's script property providers and plug-in error texts.
#include "layouthost/LHScript.h"

#include <map>
#include <utility>

namespace lh {

namespace {

// Looks up script property providers and error texts in one shared state. A provider is found by
// property ID together with the preferences flag, so one ID can have two providers; registering
// the same pair again replaces the earlier one. The providers are not owned and must be
// unregistered before they end.
struct ScriptState {
    std::map<std::pair<ScriptID, bool>, ScriptProvider*> providers;
    std::map<ErrorCode, std::string> errorTexts;
};

ScriptState& State()
{
    static ScriptState state;
    return state;
}

std::string CodeText(ScriptID id)
{
    std::string out;
    // Takes the highest byte first, so 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    return out;
}

}  // namespace

void RegisterScriptProvider(ScriptID property, bool preferences, ScriptProvider* provider)
{
    if (provider != nullptr)
        State().providers[{property, preferences}] = provider;
}

void UnregisterScriptProvider(ScriptProvider* provider)
{
    auto& providers = State().providers;
    // A provider may serve several properties, so the whole map is searched; erase answers the
    // next valid place to go on from.
    for (auto it = providers.begin(); it != providers.end();)
        it = it->second == provider ? providers.erase(it) : std::next(it);
}

ErrorCode AccessScriptProperty(ScriptID property, ScriptRequest& request)
{
    auto& providers = State().providers;
    auto it = providers.find({property, request.preferences});
    if (it == providers.end())
        return kScriptUnknownProperty;
    return it->second->AccessProperty(property, request);
}

ErrorCode RecordMissingParameter(ScriptRequest& request, ScriptID property)
{
    request.error = "missing value for property '" + CodeText(property) + "'";
    return kScriptMissingParameter;
}

void RegisterErrorString(ErrorCode code, const std::string& text)
{
    State().errorTexts[code] = text;
}

std::string ErrorStringOf(ErrorCode code)
{
    auto& texts = State().errorTexts;
    auto it = texts.find(code);
    // An unregistered code gives an empty text.
    return it == texts.end() ? std::string() : it->second;
}

void ResetScripting()
{
    State().providers.clear();
    State().errorTexts.clear();
}

}  // namespace lh
