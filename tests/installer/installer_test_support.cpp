// installer_test_support.cpp — the installer tests' fixture, description writer and recording
// application object.
#include "installer_test_support.h"

#include <cstring>
#include <memory>

#include "HIToolbox/testing_classic.h"

#include "QMExtensions.h"
#include "installer/ZIM_InstallerStart.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_AppHooks.h"

namespace inst_test {

namespace {

// The pointer aims into the string's own buffer, so it is good only while that string lives and is
// not changed. Passing a temporary works just for the call it appears in.
char* C(const std::string& text)
{
    return const_cast<char*>(text.c_str());
}

}  // namespace

// Writes the model into the tree as nested arrays: settings holding licences, and product lists
// holding products, which hold components. Each level is filled through the pointer InsArray
// returned for its parent. Licences are written only when model.settings is set; otherwise
// model.licenses is ignored.
void BuildDescription(const Description& model, CB_LLArray& tree)
{
    if (model.settings) {
        CB_LLArray* settings = tree.InsArray(kInstKey_Settings, 0);
        for (const auto& [language, path] : model.licenses) {
            CB_LLArray* license = settings->InsArray(kInstKey_License, 0);
            license->AddInt32(kInstKey_LicenseLanguage, language);
            license->InsCString(kInstKey_LicensePath, C(path));
        }
    }
    for (const ProductList& list : model.lists) {
        CB_LLArray* l = tree.InsArray(kInstKey_ProductList, 0);
        l->AddInt32(kInstKey_ListLanguage, list.language);
        for (const Product& p : list.products) {
            CB_LLArray* product = l->InsArray(kInstKey_Product, 0);
            product->InsCString(kProd_Name, C(p.name));
            product->InsCString(kProd_Creator, C(p.creator));
            product->InsCString(kProd_DefaultHostPath, C(p.defaultHost));
            // The host path is always written empty, whatever the model holds; only the default
            // host path can be set from a test.
            product->InsCString(kProd_HostPath, C(""));
            product->InsCString(kProd_Tag, C(p.tag));
            product->InsCString(kProd_HostName, C(p.hostName));
            product->InsCString(kProd_MinHostVersion, C(p.field7));
            product->InsCString(kProd_MaxHostVersion, C(p.field8));
            product->InsCString(kProd_MinSystem, C(p.minSystem));
            product->InsCString(kProd_MaxSystem, C(p.maxSystem));
            for (const Component& c : p.components) {
                CB_LLArray* component = product->InsArray(kInstKey_Component, 0);
                component->InsCString(kComp_Name, C(c.name));
                component->AddInt32(kComp_Selected, c.selected);
                component->InsCString(kComp_Source, C(c.source));
                component->InsCString(kComp_Destination, C(c.destination));
                component->AddInt32(kComp_RemoveDuplicates, c.removeDuplicates);
                component->InsCString(kComp_Script, C(c.script));
            }
        }
    }
}

// Shows nothing: it records the flags and text, then takes the reply from the front of answers, or
// gives defaultAnswer once the queue is empty. With answers {2, 1}, the first message gets 2, the
// second 1 and the third defaultAnswer. A null text is recorded as an empty string.
long TestInstaller::ShowMessage(long flags, CString& text, char*)
{
    messages.push_back({flags, text.Get() != nullptr ? text.Get() : ""});
    if (answers.empty())
        return defaultAnswer;
    long answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

short TestInstaller::ShowInstallerErrors()
{
    // Counted before the choice below, so a test sees the request even when the real list is not
    // opened and 1 is returned at once.
    ++errorListsShown;
    return realErrorList ? CInstallerMain::ShowInstallerErrors() : 1;
}

// Lets the base class make the dialog and notes its id, address and serial. The serial is kept
// because an address alone cannot tell a live page from an earlier one; Page and Alive rely on it.
COS_Dlog* TestInstaller::AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params)
{
    COS_Dlog* dialog = CInstallerMain::AppNewDlog(parent, flags, dialogId, params);
    if (dialog != nullptr)
        pages.push_back({dialogId, dialog, dialog->GetSerial()});
    return dialog;
}

// The caller owns the returned scope and must hand it to EndInstallerWorld, which deletes it.
qm_test::FrameworkResourceScope* BeginInstallerWorld(const std::string& installerFolder)
{
    qm_testing::SetProgramFolder(installerFolder.c_str());
    qm_testing::ResetAuthorization();
    // The program's menu-bar nib lies beside its compiled resources.
    std::string resources = QM_INSTALLER_RESOURCE_FILE;
    qm_testing::SetNibFolder(resources.substr(0, resources.rfind('/')));
    gQuit = 0;
    return new qm_test::FrameworkResourceScope(QM_INSTALLER_RESOURCE_FILE, {});
}

// Undoes BeginInstallerWorld and what the application set up since. The dialog manager and the
// application object go while the resource scope still exists, and the hooks are cleared before
// that scope is deleted.
void EndInstallerWorld(qm_test::FrameworkResourceScope* resources)
{
    EndToolbox();
    ZIM_DisposeDlogMgr();
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->Release();
    gOS_ZIMMainPtr = nullptr;
    gQuit = 0;
    ZIM_SetDlogPlatformHooks(nullptr);
    ZIM_SetAppHooks(nullptr);
    delete resources;
    ZIM_RemoveApplicationEventHandler();
    qm_testing::SetProgramFolder(nullptr);
    qm_testing::SetNibFolder("");
    qm_testing::ResetAuthorization();
}

void InstallerTest::SetUp()
{
    ToolkitTest::SetUp();
    ASSERT_TRUE(mRoot.Make("qm_installer_", qm_test::TestTempBase()));
    mInst = mRoot.Path() + "/inst";
    qm_test::MakeFolders(mInst + "/Instdata");
    qm_test::MakeFolders(mRoot.Path() + "/apps");
    mApps = new qm_test::ScopedEnv("QM_APPS_DIR", (mRoot.Path() + "/apps").c_str());
    mResources = BeginInstallerWorld(mInst);
    // The dialog services the program installs: the framework's error list opens through them.
    ZIM_InstallDialogServices();
    mApp = new TestInstaller();
    // Both preference hooks are replaced before Initialize, so they report success without
    // touching a preferences file.
    mApp->SetWritePrefsHook([](COS_ZIMMain*) -> short { return 0; });
    mApp->SetReadPrefsHook([](COS_ZIMMain*) -> short { return 0; });
    mApp->AddToAppList(nullptr);
    mApp->Initialize();
    mApp->AppSetlanguage(kInstLangEnglish, nullptr);
    // Drops whatever setup logged, so Entries reports only errors raised by the test itself.
    mApp->ClearErrors();
}

void InstallerTest::TearDown()
{
    EndInstallerWorld(mResources);
    // Only cleared, not deleted: EndInstallerWorld has already released the application object
    // through gOS_ZIMMainPtr.
    mApp = nullptr;
    delete mApps;
    ToolkitTest::TearDown();
}

void InstallerTest::WriteDescription(const Description& model)
{
    CB_LLArray tree;
    BuildDescription(model, tree);
    std::string path = Colon("inst/Instdata/Installer.inm");
    ASSERT_EQ(tree.WriteToFile(C(path), 0), 0);
}

void InstallerTest::File(const std::string& relative, const std::string& bytes)
{
    std::string path = mRoot.Path() + "/" + relative;
    qm_test::MakeFolders(path.substr(0, path.rfind('/')));
    qm_test::WriteFileBytes(path, bytes);
}

// An empty relative path gives the test's root folder itself, without a trailing slash before
// conversion.
std::string InstallerTest::Colon(const std::string& relative)
{
    char colon[4096];
    std::string posix = mRoot.Path() + (relative.empty() ? "" : "/" + relative);
    EXPECT_EQ(QMPosixToColonPath(posix.c_str(), colon, sizeof colon), noErr);
    return colon;
}

void InstallerTest::ShipDocuments()
{
    File("inst/Instdata/license_en.html", "<p>licence</p>");
    File("inst/Instdata/license_de.html", "<p>Lizenz</p>");
    File("inst/Instdata/run_en.html", "<p>run</p>");
    File("inst/Instdata/run_de.html", "<p>starten</p>");
}

// Works on a copy of the compiled resources, so the shared file stays unchanged, and returns the
// copy's POSIX path. The dialog's description is unpacked into a tree, loses one entry, and is
// packed again under the same type and id.
std::string InstallerTest::ResourcesWithoutItem(long dialogId, long item)
{
    constexpr ResType kDescription = 0x58444C47;  // 'XDLG'
    std::string path = mRoot.Path() + "/Installer-" + std::to_string(dialogId) + "-" + std::to_string(item) + ".rsrc";
    qm_test::WriteFileBytes(path, qm_test::ReadFileBytes(QM_INSTALLER_RESOURCE_FILE));
    // The current resource file is global state, so it is remembered here and put back before
    // returning.
    short saved = CurResFile();
    short file = QMOpenResFileAtPath(path.c_str(), 3);
    EXPECT_GT(file, 0) << path;
    UseResFile(file);
    Handle resource = Get1Resource(kDescription, static_cast<ResID>(dialogId));
    EXPECT_NE(resource, nullptr);
    if (resource != nullptr) {
        CTmpHandle bytes;
        bytes.SetBytes(*resource, GetHandleSize(resource), 0);
        std::unique_ptr<CB_LLArray> description(bytes.GetBytesAs_CB_LLArray());
        EXPECT_NE(description, nullptr);
        bool found = false;
        for (CB_LLArray* entry : CInstallerMain::SubArrays(description.get(), 30))
            if (!found && entry->GetValue<long>(1, 0) == item) {
                description->DeleteCB_LLArray(entry);
                found = true;
            }
        EXPECT_TRUE(found) << "item " << item;
        CTmpHandle changed;
        EXPECT_TRUE(changed.SetBytesFrom_CB_LLArray(description.get()));
        Handle replacement = NewHandle(changed.GetSize());
        memcpy(*replacement, changed.Lock(), static_cast<size_t>(changed.GetSize()));
        changed.Unlock();
        // RemoveResource detaches the handle from the file's map, which is what makes disposing of
        // it legal. AddResource then hands the replacement to the file, so it is not disposed of
        // here, and CloseResFile writes the change out.
        RemoveResource(resource);
        DisposeHandle(resource);
        AddResource(replacement, kDescription, static_cast<ResID>(dialogId), nullptr);
    }
    CloseResFile(file);
    UseResFile(saved);
    return path;
}

// Restarts the error walk with SetupNextError, so repeated calls see the list from its beginning,
// and keeps the messages of the wanted kind in walk order.
std::vector<std::string> InstallerTest::Entries(long wanted)
{
    std::vector<std::string> out;
    mApp->SetupNextError();
    long kind = 0, line = 0, osErr = 0, zimErr = 0;
    CString file, message;
    while (mApp->NextError(kind, file, line, osErr, zimErr, message))
        if (kind == wanted)
            out.push_back(message.Get() != nullptr ? message.Get() : "");
    return out;
}

// Searches newest first and skips pages that are no longer live, so a page opened twice yields its
// latest live instance. The serial is stored in mHeld for Alive.
COS_Dlog* InstallerTest::Page(long id)
{
    for (auto it = mApp->pages.rbegin(); it != mApp->pages.rend(); ++it)
        if (it->id == id && ZIM_GetDlogMgr()->FindLiveDlog(it->dialog, it->serial) != nullptr) {
            mHeld[it->dialog] = it->serial;
            return it->dialog;
        }
    return nullptr;
}

bool InstallerTest::Alive(COS_Dlog* dialog)
{
    // The page the test was handed at that address: a new page may take the place of one
    // that went.
    auto held = mHeld.find(dialog);
    // If the test holds serial 7 and a new page with serial 9 reuses the address, this looks for 7
    // and answers false. The loop below, for dialogs never returned by Page, would find 9. Calling
    // Page again replaces the held serial.
    if (held != mHeld.end())
        return ZIM_GetDlogMgr()->FindLiveDlog(dialog, held->second) != nullptr;
    for (auto it = mApp->pages.rbegin(); it != mApp->pages.rend(); ++it)
        if (it->dialog == dialog)
            return ZIM_GetDlogMgr()->FindLiveDlog(dialog, it->serial) != nullptr;
    return false;
}

// Clicks the item's control, then runs the pending work so its effects are visible on return. That
// work may close the dialog, so check Alive before using the pointer again.
void InstallerTest::Press(COS_Dlog* dialog, long item)
{
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Uni* it = dialog->GetDlogItem(item);
    ASSERT_NE(it, nullptr) << item;
    ASSERT_NE(it->GetControl(), nullptr) << item;
    qm_testing::ClickControl(it->GetControl());
    qm_testing::RunPending();
}

}  // namespace inst_test
