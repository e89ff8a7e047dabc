// LHSessionFacts.h — more of the running host's session: the plug-in list (each loaded
// plug-in's id and bundle), the user-interface language of the preferences, interfaces that
// plug-ins publish on the session's workspace for each other, and the modal-dialog state.
#pragma once
#include <CoreFoundation/CFBundle.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lh {

typedef int32_t PluginID;
typedef int32_t InterfaceID;

// Language ids of the preferences' language list (the low byte is the primary language).
enum : int32_t {
    kLanguageNone = 0,
    kLanguageEnglishUS = 0x0101,
    kLanguageFrench = 18,
    kLanguageGerman = 19,
};

// --- plug-in list ---
// The host notes each plug-in it loads under the plug-in's id.
void RegisterPlugIn(PluginID id, const std::string& bundlePath);
// The bundle of a loaded plug-in (owned by the list), or null for an unknown id.
CFBundleRef GetPlugInBundle(PluginID id);

// --- preferences ---
// The first language of the language list; kLanguageNone empties the list.
void SetUILanguage(int32_t languageID);
int32_t GetUILanguage();  // kLanguageNone when the list is empty

// --- workspace ---
// A plug-in publishes an interface object under its id (null withdraws it).
void SetWorkspaceInterface(InterfaceID iid, void* object);
void* QueryWorkspaceInterface(InterfaceID iid);

// --- modal-dialog state ---
// While such an object lives the host is modal; the transcript notes entering and leaving.
class ModalDialogState {
public:
    ModalDialogState();
    ~ModalDialogState();
    ModalDialogState(const ModalDialogState&) = delete;
    ModalDialogState& operator=(const ModalDialogState&) = delete;
};
std::unique_ptr<ModalDialogState> AcquireModalDialogState();
int ModalDepth();  // live modal-state objects

// Back to a fresh session: no plug-ins, English, an empty workspace (tests and unloading).
void ResetSessionFacts();

}  // namespace lh
