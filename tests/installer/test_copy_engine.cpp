// test_copy_engine.cpp — the install page's copy engine on a host folder under a temporary
// root: the list of a component's tree (markers skipped, bundles whole), one entry a tick,
// placeholders, older copies removed below the host's Plug-Ins folder, permissions, the
// clean-up script started from an argument vector, the roll-back after a failure or a
// cancel, and the pages that follow.
#include <sys/stat.h>
#include <unistd.h>

#include "installer/UInstallWap.h"
#include "installer_test_support.h"

namespace inst_test {
namespace {

class CopyEngineTest : public InstallerTest {
protected:
    void SetUp() override
    {
        InstallerTest::SetUp();
        File("host/HostApp", "app");
        qm_test::MakeFolders(mRoot.Path() + "/host/Plug-Ins");
    }

    // One English product with the components; the host application chosen, as the
    // components page leaves it.
    void Install(const std::vector<Component>& components, const std::string& host = "host/HostApp")
    {
        Product p{"Product"};
        p.components = components;
        Description d;
        d.lists = {{kInstLangEnglish, {p}}};
        WriteDescription(d);
        ASSERT_EQ(mApp->InitInstaller(), 0);
        mApp->GetInfo().mProductIndex = 0;
        mApp->GetProduct(0)->SetWithCString(kProd_HostPath, const_cast<char*>(Colon(host).c_str()));
        mApp->ShowDialog(kInstDlogInstall);
        mPage = static_cast<CInstallWap*>(Page(kInstDlogInstall));
        ASSERT_NE(mPage, nullptr);
    }
    static Component Plug(const std::string& source, const std::string& destination)
    {
        Component c;
        c.name = "Plug";
        c.source = source;
        c.destination = destination;
        return c;
    }
    // Ticks until the page has gone, at most limit.
    void RunToEnd(long limit = 200)
    {
        for (long i = 0; i < limit && Page(kInstDlogInstall) != nullptr; ++i)
            Run(1);
        EXPECT_EQ(Page(kInstDlogInstall), nullptr) << "the installation did not end";
    }
    mode_t Mode(const std::string& relative)
    {
        struct stat st;
        return stat((mRoot.Path() + "/" + relative).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    CInstallWap* mPage = nullptr;
};

TEST_F(CopyEngineTest, CopiesTheTreeOneEntryATickAndOpensTheFinishPage)
{
    File("inst/Data/Plug/a.xnt", "A");
    File("inst/Data/Plug/sub/b.txt", "B");
    File("host/Plug-Ins/Mine/sub/b.txt", "older B");  // replaced, and nothing of it is left
    File("inst/Data/Plug/.DS_Store", "finder");
    File("inst/Data/Plug/Icon\r", "icon");
    File("inst/Data/Plug/sub/vssver.scc", "vss");
    File("inst/Data/Plug/Tool.bundle/Contents/PkgInfo", "BNDLqmtl");
    File("inst/Data/Plug/Tool.bundle/Contents/MacOS/tool", "#!/bin/sh\n");
    chmod((mRoot.Path() + "/inst/Data/Plug/Tool.bundle/Contents/MacOS/tool").c_str(), 0700);
    Install({Plug(":Data:Plug", "%Prog%Plug-Ins:Mine")});

    Run(0);  // the scan: the timer fires at once
    ASSERT_EQ(mPage->IsScanPending(), 0);
    std::vector<std::string> kinds;
    for (CB_LLArray* entry : CInstallerMain::SubArrays(mPage->GetCopyList(), kCopyEntry))
        kinds.push_back(std::string(entry->GetAsChar(kCopy_Destination)).substr(Colon("host").size()) + " " +
                        std::to_string(entry->GetValue<long>(kCopy_Kind, 0)));
    // Folders come before their contents; the bundle is one entry; the markers are not there.
    EXPECT_EQ(kinds, (std::vector<std::string>{":Plug-Ins:Mine:Tool.bundle 6", ":Plug-Ins:Mine:a.xnt 1",
                                               ":Plug-Ins:Mine:sub 2", ":Plug-Ins:Mine:sub:b.txt 1"}));
    EXPECT_STREQ(mPage->GetProgramFolder().Get(), (Colon("host") + ":").c_str());

    Run(1);  // the first entry only
    EXPECT_TRUE(Exists("host/Plug-Ins/Mine/Tool.bundle/Contents/MacOS/tool"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/a.xnt"));
    EXPECT_EQ(mPage->GetProgressMax(), 4);
    EXPECT_EQ(mPage->GetProgressValue(), 1);

    RunToEnd();
    EXPECT_EQ(Read("host/Plug-Ins/Mine/a.xnt"), "A");
    EXPECT_EQ(Read("host/Plug-Ins/Mine/sub/b.txt"), "B");
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/.DS_Store"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/Icon\r"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/sub/vssver.scc"));
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Mine/sub"), std::vector<std::string>{"b.txt"});
    // Ordinary permissions: programs and folders 0755, other files 0644.
    EXPECT_EQ(Mode("host/Plug-Ins/Mine/a.xnt"), 0644u);
    EXPECT_EQ(Mode("host/Plug-Ins/Mine/sub"), 0755u);
    EXPECT_EQ(Mode("host/Plug-Ins/Mine/Tool.bundle/Contents/MacOS/tool"), 0755u);
    EXPECT_EQ(Mode("host/Plug-Ins/Mine/Tool.bundle/Contents/PkgInfo"), 0644u);

    EXPECT_NE(Page(kInstDlogFinish), nullptr);
    EXPECT_EQ(Page(kInstDlogRunExternal), nullptr);
    EXPECT_EQ(mApp->errorListsShown, 0);
    EXPECT_EQ(gQuit, 0);
}

TEST_F(CopyEngineTest, PlaceholdersExpandToTheirFolders)
{
    File("inst/Data/Plug/a.xnt");
    qm_test::MakeFolders(mRoot.Path() + "/temp");
    qm_test::ScopedEnv temp("QM_TEMP_DIR", (mRoot.Path() + "/temp").c_str());
    Install({Plug(":Data:Plug", "%Prog%Plug-Ins")});
    Run(1);
    struct Case {
        std::string written, expanded;
    };
    const std::vector<Case> cases = {
        {"%prog%Plug-Ins:X", Colon("host") + ":Plug-Ins:X"},
        {"%SysTemporary%Stuff", Colon("temp") + ":Stuff"},
        {"%prog%%SysTemporary%", Colon("host") + ":%SysTemporary%"},  // only one name is replaced
        {Colon("elsewhere") + ":As:Written", Colon("elsewhere") + ":As:Written"},
    };
    for (const Case& c : cases) {
        CString path(const_cast<char*>(c.written.c_str()));
        EXPECT_EQ(mPage->ExpandDestinationDirectory(path), 0) << c.written;
        EXPECT_STREQ(path.Get(), c.expanded.c_str()) << c.written;
    }
    // Without a chosen host application there is no program folder to install into.
    CB_LLArray* product = mApp->GetProduct(0);
    product->SetWithCString(kProd_HostPath, const_cast<char*>(""));
    mPage->GetInstallPath(product);
    CString path(const_cast<char*>("%Prog%Plug-Ins"));
    EXPECT_NE(mPage->ExpandDestinationDirectory(path), 0);
    EXPECT_STREQ(path.Get(), "%Prog%Plug-Ins");
    RunToEnd();
}

TEST_F(CopyEngineTest, OlderCopiesBelowPlugInsGoBeforeEachCopy)
{
    File("inst/Data/Plug/a.xnt", "new");
    File("host/Plug-Ins/Old/a.xnt", "old");
    File("host/Plug-Ins/Deeper/More/a.xnt", "older");
    File("host/Plug-Ins/a.xnt/keep.txt", "a folder of that name stays");
    File("host/Plug-Ins/Old/A.XNT", "other case stays");
    File("host/Elsewhere/a.xnt", "outside Plug-Ins stays");
    Component c = Plug(":Data:Plug", "%Prog%Plug-Ins:New");
    c.removeDuplicates = 1;
    Install({c});
    RunToEnd();
    EXPECT_EQ(Read("host/Plug-Ins/New/a.xnt"), "new");
    EXPECT_FALSE(Exists("host/Plug-Ins/Old/a.xnt"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Deeper/More/a.xnt"));
    EXPECT_TRUE(Exists("host/Plug-Ins/a.xnt/keep.txt"));
    EXPECT_TRUE(Exists("host/Plug-Ins/Old/A.XNT"));
    EXPECT_TRUE(Exists("host/Elsewhere/a.xnt"));
}

TEST_F(CopyEngineTest, AFailureRollsBackTheCopiedFilesAndEndsTheProgram)
{
    File("inst/Data/Plug/a.xnt", "A");
    File("inst/Data/Plug/b.xnt", "B");
    File("inst/Data/Plug/c.xnt", "C");
    // A folder where the third file goes: its copy fails. The second one replaces an older
    // file, which comes back.
    File("host/Plug-Ins/Mine/c.xnt/inside", "in the way");
    File("host/Plug-Ins/Mine/b.xnt", "older b");
    mApp->GetInfo().mRunPath.Set(const_cast<char*>(":Extras:setup.bin"));
    Install({Plug(":Data:Plug", "%Prog%Plug-Ins:Mine")});
    RunToEnd();

    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/a.xnt"));
    EXPECT_EQ(Read("host/Plug-Ins/Mine/b.xnt"), "older b");
    EXPECT_TRUE(Exists("host/Plug-Ins/Mine/c.xnt/inside"));
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Mine"), (std::vector<std::string>{"b.xnt", "c.xnt"}));
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Could not copy: " + Colon("host") + ":Plug-Ins:Mine:c.xnt");
    EXPECT_EQ(errors[1], "The installation failed.");
    EXPECT_EQ(mApp->errorListsShown, 1);
    EXPECT_EQ(mApp->GetInfo().mRunPath.Len(), 0);
    EXPECT_EQ(Page(kInstDlogFinish), nullptr);
    EXPECT_EQ(Page(kInstDlogRunExternal), nullptr);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(CopyEngineTest, CancelAsksAndGoesOnOrRollsBack)
{
    File("inst/Data/Plug/a.xnt", "A");
    File("inst/Data/Plug/b.xnt", "B");
    File("inst/Data/Plug/c.xnt", "C");
    Install({Plug(":Data:Plug", "%Prog%Plug-Ins:Mine")});
    Run(0);  // the scan
    Run(1);  // the first copy
    ASSERT_TRUE(Exists("host/Plug-Ins/Mine/a.xnt"));

    mApp->answers = {6};  // no: the copying goes on with the next entry
    Press(mPage, 6);
    ASSERT_EQ(mApp->messages.size(), 1u);
    EXPECT_EQ(mApp->messages[0].text, "Do you want to cancel the installation?");
    Run(1);
    EXPECT_TRUE(Exists("host/Plug-Ins/Mine/b.xnt"));

    mApp->answers = {5};  // yes
    Press(mPage, 6);
    EXPECT_EQ(Page(kInstDlogInstall), nullptr);
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/a.xnt"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/b.xnt"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/c.xnt"));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(mApp->errorListsShown, 0);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(CopyEngineTest, CleanUpScriptGetsTheDestinationAsOneArgument)
{
    // The host lies in a folder whose name has a blank and a shell character: the script
    // still gets the destination whole.
    File("hosts and; more/HostApp", "app");
    File("inst/Data/Plug/a.xnt", "A");
    File("inst/Data/Plug/clean.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$1/ran.txt\"\n");
    chmod((mRoot.Path() + "/inst/Data/Plug/clean.sh").c_str(), 0755);
    Component c = Plug(":Data:Plug", "%Prog%Plug-Ins:Mine");
    c.script = "%Prog%Plug-Ins:Mine:clean.sh";
    qm_test::MakeFolders(mRoot.Path() + "/hosts and; more/Plug-Ins");
    Install({c}, "hosts and; more/HostApp");
    RunToEnd();
    EXPECT_EQ(Read("hosts and; more/Plug-Ins/Mine/ran.txt"), "1|" + mRoot.Path() + "/hosts and; more/Plug-Ins/Mine");
}

TEST_F(CopyEngineTest, OnlyARunExternalComponentFinishesAtOnce)
{
    ShipDocuments();
    File("inst/Extras/setup.bin", "#!/bin/sh\n");
    Component run;
    run.name = "Extra";
    run.source = "%RUN%";
    run.destination = ":Extras:setup.bin";
    Install({run});
    mApp->GetInfo().mRunPath.Set(const_cast<char*>(":Extras:setup.bin"));
    Run(2);
    EXPECT_EQ(Page(kInstDlogInstall), nullptr);
    EXPECT_NE(Page(kInstDlogRunExternal), nullptr);
    EXPECT_NE(Page(kInstDlogFinish), nullptr);
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins"), std::vector<std::string>{});
}

TEST_F(CopyEngineTest, AMissingSourceFolderOrSystemFolderEndsTheInstallation)
{
    File("inst/Data/Plug/a.xnt", "A");
    qm_test::ScopedEnv prefs("QM_PREFS_DIR", (mRoot.Path() + "/host/HostApp/prefs").c_str());
    Component good = Plug(":Data:Plug", "%Prog%Plug-Ins:Mine");
    Component unknown = Plug(":Data:Plug", "%SysUserPreferences%Mine");
    Install({good, unknown});
    RunToEnd();
    EXPECT_FALSE(Exists("host/Plug-Ins/Mine/a.xnt"));
    EXPECT_EQ(mApp->errorListsShown, 1);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(CopyEngineTest, FoldersThatAreNotThereAreNeverWalked)
{
    // The folder iterator lists the folder that would hold a missing path: neither the
    // missing Plug-Ins folder's neighbours nor a missing source's neighbours are touched.
    rmdir((mRoot.Path() + "/host/Plug-Ins").c_str());
    File("inst/Data/Plug/a.xnt", "new");
    File("host/Sibling/a.xnt", "next to the missing Plug-Ins folder");
    Component c = Plug(":Data:Plug", "%Prog%Plug-Ins:New");
    c.removeDuplicates = 1;
    Component missing = Plug(":Data:Missing", "%Prog%Plug-Ins:Other");
    Install({c, missing});
    RunToEnd();
    EXPECT_EQ(Read("host/Sibling/a.xnt"), "next to the missing Plug-Ins folder");
    EXPECT_FALSE(Exists("host/Plug-Ins/Other/Plug/a.xnt"));
    EXPECT_FALSE(Exists("host/Plug-Ins/Other/a.xnt"));
}

}  // namespace
}  // namespace inst_test
