// tracker_test_support.h — what the tracker tests share: a fixture that starts the product's
// application object in fresh folders, with the product's string lists in the bundle's
// resource file, a HostSim registered as its host (or none), the dialog hook recorded, and
// everything put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"
#include "testing.h"

#include "host_sim.h"
#include "platform/UOS_ZIMMain.h"
#include "ZIM_ObjectIds.h"
#include "platform/testing_application.h"
#include "tracker/UQuillmoorMain.h"

namespace tracker_test {

// One dialog the product asked the dialog manager to open.
struct OpenedDialog {
    long flags;
    long id;
    long params;  // how many parameters came along
};
std::vector<OpenedDialog>& OpenedDialogs();
// Runs while a dialog opens (a window that switches documents, say); empty by default.
std::function<void()>& OnDialogOpen();

// Texts of the product's string lists, German (1, the fallback) and English (2).
struct ListText {
    long list;
    long id;
    const char* german;
    const char* english;
};
extern const ListText kProductTexts[];
extern const size_t kProductTextCount;

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the product with the host (null: a stand-alone start) and expects success.
    CQuillmoorMain* Start(IOS_Application* host);
    // The POSIX path of the manual for a language, and whether the file is there.
    std::string ManualPath(bool german) const;
    void PutManual(bool german);
    // The colon form of a POSIX path under the test's root.
    static std::string Colon(const std::string& posix);
    // The preferences file of a host kind's folder ("InDesignCS4", "APP").
    std::string PrefsFile(const std::string& kind) const { return mPrefs + "/HARROWBY/" + kind + "/Quillmoor.prf"; }

    qm_test::TempFolder mFolder;
    std::string mRoot;
    std::string mPrefs;
    std::string mTemp;
    std::string mAppFolder;  // the folder the application lives in
    CFBundleRef mBundle = nullptr;
    std::vector<std::unique_ptr<qm_test::ScopedEnv>> mSettings;
};

// Settings every scan test starts from: no previews or information pass, no embedded or
// master-page pictures, names compared whole and case-blind, only the current document, every
// layer including protected ones. A test sets what it is about on top.
void NeutralScanSettings(CPrefSettings& settings);
// The neutral settings for the main window driven by hand: nothing searched, chosen, asked or
// closed on its own, every folder searched to the end, no search folders.
void HandDrivenWindowSettings(CPrefSettings& settings);

}  // namespace tracker_test
