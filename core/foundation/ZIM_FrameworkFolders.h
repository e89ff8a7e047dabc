// ZIM_FrameworkFolders.h — where the framework paths find the application's folders and
// host kind: the preferences, temporary and application folders (colon paths without the
// trailing ':'), the application's folder specification and the first host's type.
// The application object answers these once it exists; the foundation cannot see it, so it
// installs its answers here. Until then (or for any answer it leaves null) defaults serve:
// the user's preferences folder, the temporary-items folder, the folder of the running
// program (the folder holding its bundle), and a stand-alone host (type 1).
#pragma once

class CString;
class COS_FSSpec;

struct ZIM_FrameworkFolders {
    // Each sets out to the folder's colon path without the trailing ':' (empty when unknown).
    void (*preferencesFolder)(CString& out);
    void (*temporaryFolder)(CString& out);
    void (*applicationFolder)(CString& out);
    // The reference folder of relative paths; it must outlive every specification made with it.
    COS_FSSpec* (*applicationFolderSpec)();
    // 0 no host, 1 stand-alone, 2 QuarkXPress, 3 InDesign.
    long (*applicationType)();
};

// Copies the answers; null (or a null member) returns to the default for that answer.
void ZIM_SetFrameworkFolders(const ZIM_FrameworkFolders* folders);

void ZIM_GetPreferencesFolderPath(CString& out);
void ZIM_GetTemporaryFolderPath(CString& out);
void ZIM_GetApplicationFolderPath(CString& out);
COS_FSSpec* ZIM_GetApplicationFolderSpec();
long ZIM_GetApplicationType();
