// installer_test_support.h — what the installer's tests share: an installer folder, a host
// folder and an applications folder under a temporary root; an install description written
// from a small model; the installer's application object whose messages and error list are
// answered and recorded by the test; the installer's own compiled dialogs on the toolkit's
// windows; and the user's presses on the pages.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "HIToolbox/testing_toolkit.h"
#include "carbon/UBaseDialog.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UB_LLArray.h"
#include "framework_test_support.h"
#include "installer/UInstallerMain.h"
#include "qm_test_support.h"
#include "testing.h"
#include "toolkit_test_support.h"

namespace inst_test {

struct Component {
    std::string name;
    long selected = 1;
    std::string source;        // relative to the installer's folder, or "%RUN%"
    std::string destination;   // may hold a placeholder; the external installer for "%RUN%"
    long removeDuplicates = 0;
    std::string script;
};

struct Product {
    Product() = default;
    explicit Product(const std::string& productName) : name(productName) {}
    std::string name;
    std::string creator = "NOTUSED";
    std::string defaultHost;
    std::string tag = "TAG";
    std::string hostName;
    std::string field7;        // minimum host version / run-external page
    std::string field8;
    std::string minSystem;
    std::string maxSystem;
    std::vector<Component> components;
};

struct ProductList {
    long language = kInstLangEnglish;
    std::vector<Product> products;
};

struct Description {
    bool settings = true;
    std::vector<std::pair<long, std::string>> licenses = {{kInstLangEnglish, ":Instdata:license_en.html"},
                                                          {kInstLangGerman, ":Instdata:license_de.html"}};
    std::vector<ProductList> lists;
};

// The tree of the description.
void BuildDescription(const Description& model, CB_LLArray& tree);

// The world every installer test runs in: the installer's folder as the program's, fresh
// authorisation answers, the installer's compiled resources, no quit asked. The end releases
// the application object (when one lives) and undoes the rest.
qm_test::FrameworkResourceScope* BeginInstallerWorld(const std::string& installerFolder);
void EndInstallerWorld(qm_test::FrameworkResourceScope* resources);

// The installer's application object as the tests drive it: messages are recorded and
// answered from a list (then with the default), the error list is counted, and every page
// made is remembered.
class TestInstaller : public CInstallerMain {
public:
    long ShowMessage(long flags, CString& text, char* title) override;
    short ShowInstallerErrors() override;
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params) override;
    // Records the path, then answers as the installer does.
    short AppOpenDocument(char* path) override
    {
        openedDocuments.push_back(path == nullptr ? "" : path);
        return CInstallerMain::AppOpenDocument(path);
    }
    std::vector<std::string> openedDocuments;

    struct Message {
        long flags;
        std::string text;
    };
    std::vector<Message> messages;
    std::vector<long> answers;     // taken from the front
    long defaultAnswer = 4;
    long errorListsShown = 0;
    bool realErrorList = false;    // the framework's error list dialog opens as well
    struct Page {
        long id;
        COS_Dlog* dialog;
        unsigned long serial;
    };
    std::vector<Page> pages;
};

class InstallerTest : public qm_test::ToolkitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the description into the installer's folder.
    void WriteDescription(const Description& model);
    // A file below the root (POSIX path relative to it), with its folders.
    void File(const std::string& relative, const std::string& bytes = "x");
    std::string Read(const std::string& relative) { return qm_test::ReadFileBytes(mRoot.Path() + "/" + relative, "<missing>"); }
    bool Exists(const std::string& relative) { return qm_test::Exists(mRoot.Path() + "/" + relative); }
    // The colon path of a POSIX path below the root.
    std::string Colon(const std::string& relative);
    // The agreement documents and run-external pages the default description names.
    void ShipDocuments();
    // A copy of the installer's compiled resources below the root whose description of the
    // dialog lacks the item; its POSIX path.
    std::string ResourcesWithoutItem(long dialogId, long item);

    // The error log's messages of kind 100 (errors) or 101 (warnings), in order.
    std::vector<std::string> Errors() { return Entries(100); }
    std::vector<std::string> Warnings() { return Entries(101); }
    std::vector<std::string> Entries(long kind);

    // The youngest live page of the id (null when none is open).
    COS_Dlog* Page(long id);
    // Whether the page the test was handed by Page is still open.
    bool Alive(COS_Dlog* dialog);
    // The user's actions on a page's item: a click on its control.
    void Press(COS_Dlog* dialog, long item);
    // Runs the loop for the time on the toolkit clock.
    void Run(long ms) { qm_testing::RunFor(ms); }

    qm_test::TempFolder mRoot;
    std::string mInst;   // the installer's folder
    TestInstaller* mApp = nullptr;
    qm_test::FrameworkResourceScope* mResources = nullptr;
    qm_test::ScopedEnv* mApps = nullptr;
    std::map<COS_Dlog*, unsigned long> mHeld;   // the serials of the pages Page handed out
};

}  // namespace inst_test
