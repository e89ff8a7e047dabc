// test_copy_engine.cpp — the install page's copy engine on a host folder under a temporary
// root: the list of a component's tree (markers skipped, bundles whole), one entry a tick,
// placeholders, older copies removed below the host's Plug-Ins folder, permissions, the
// clean-up script (the installer's own program) started from an argument vector and waited
// for without the children it leaves running, the roll-back of every change after a failure
// or a cancel, and the pages that follow.
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "background_child_guard.h"
#include "installer/UInstallWap.h"
#include "installer_test_support.h"

namespace inst_test {
namespace {

// Everything below a folder as a map from relative path to kind, mode and content (a link's
// target, never what it leads to), so that two states of a tree compare whole.
void Snapshot(const std::string& folder, const std::string& relative, std::map<std::string, std::string>& out)
{
    for (const std::string& name : qm_test::FolderNames(folder)) {
        std::string path = folder + "/" + name, key = relative + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        char mode[8];
        snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = readlink(path.c_str(), target, sizeof target);
            out[key] = "link " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            out[key] = std::string("folder ") + mode;
            Snapshot(path, key, out);
        } else {
            out[key] = std::string("file ") + mode + " " + qm_test::ReadFileBytes(path);
        }
    }
}

std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    Snapshot(folder, "", out);
    return out;
}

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
    // Nothing of them is left, not even under a hidden name.
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Old"), std::vector<std::string>{"A.XNT"});
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Deeper/More"), std::vector<std::string>{});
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

// A host folder where an installation changes every kind of thing, and the two components
// that change it: older copies of a.xnt moved aside from all of Plug-Ins, a folder and a
// link replaced, a locked file replaced, an existing folder's mode changed, folders made,
// and last an entry that fails on a folder in its way.
class RollBackTest : public CopyEngineTest {
protected:
    void SetUp() override
    {
        CopyEngineTest::SetUp();
        File("inst/Data/One/a.xnt", "new a");
        File("inst/Data/Two/Tool.bundle/Contents/PkgInfo", "BNDLqmtl");
        File("inst/Data/Two/Tool.bundle/Contents/MacOS/tool", "new tool");
        File("inst/Data/Two/b.xnt", "new b");
        File("inst/Data/Two/lnk.xnt", "new lnk");
        File("inst/Data/Two/sub/c.xnt", "new c");
        File("inst/Data/Two/z.xnt", "new z");

        File("host/Plug-Ins/Old/a.xnt", "older a");
        chmod((mRoot.Path() + "/host/Plug-Ins/Old/a.xnt").c_str(), 0444);   // locked
        File("host/Plug-Ins/Mine/Tool.bundle/old.txt", "a folder the bundle replaces");
        File("host/Plug-Ins/Mine/b.xnt", "older b");
        chmod((mRoot.Path() + "/host/Plug-Ins/Mine/b.xnt").c_str(), 0400);
        File("host/Elsewhere/target.txt", "what the link leads to");
        chmod((mRoot.Path() + "/host/Elsewhere/target.txt").c_str(), 0600);
        symlink("../../Elsewhere/target.txt", (mRoot.Path() + "/host/Plug-Ins/Mine/lnk.xnt").c_str());
        File("host/Plug-Ins/Mine/z.xnt/inside", "in the way");
        chmod((mRoot.Path() + "/host/Plug-Ins/Mine/z.xnt").c_str(), 0700);
        chmod((mRoot.Path() + "/host/Plug-Ins/Mine").c_str(), 0700);
    }
    void InstallBoth()
    {
        Component one = Plug(":Data:One", "%Prog%Plug-Ins:New:Deeper");
        one.removeDuplicates = 1;
        qm_test::MakeFolders(mRoot.Path() + "/host/Plug-Ins/New");
        chmod((mRoot.Path() + "/host/Plug-Ins/New").c_str(), 0711);
        Install({one, Plug(":Data:Two", "%Prog%Plug-Ins:Mine")});
    }
};

TEST_F(RollBackTest, AFailureLeavesTheHostAsItWas)
{
    InstallBoth();
    const std::map<std::string, std::string> before = Snapshot(mRoot.Path() + "/host");
    Run(0);
    ASSERT_EQ(mPage->GetProgressMax(), 7);
    // Up to the entry before the last, everything has been installed.
    for (int i = 0; i < 6; ++i)
        Run(1);
    ASSERT_EQ(Read("host/Plug-Ins/New/Deeper/a.xnt"), "new a");
    ASSERT_FALSE(Exists("host/Plug-Ins/Old/a.xnt"));
    ASSERT_EQ(Read("host/Plug-Ins/Mine/lnk.xnt"), "new lnk");
    ASSERT_EQ(Read("host/Plug-Ins/Mine/Tool.bundle/Contents/MacOS/tool"), "new tool");
    ASSERT_EQ(Read("host/Plug-Ins/Mine/sub/c.xnt"), "new c");

    RunToEnd();
    EXPECT_EQ(Snapshot(mRoot.Path() + "/host"), before);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Could not copy: " + Colon("host") + ":Plug-Ins:Mine:z.xnt");
    EXPECT_EQ(mApp->errorListsShown, 1);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(RollBackTest, ACancelLeavesTheHostAsItWas)
{
    InstallBoth();
    const std::map<std::string, std::string> before = Snapshot(mRoot.Path() + "/host");
    Run(0);
    for (int i = 0; i < 5; ++i)
        Run(1);
    ASSERT_EQ(Read("host/Plug-Ins/Mine/b.xnt"), "new b");
    mApp->answers = {5};
    Press(mPage, 6);
    EXPECT_EQ(Page(kInstDlogInstall), nullptr);
    EXPECT_EQ(Snapshot(mRoot.Path() + "/host"), before);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(mApp->errorListsShown, 0);
}

TEST_F(RollBackTest, AChangeThatCannotBeUndoneIsReportedEvenAfterACancel)
{
    InstallBoth();
    Run(0);
    for (int i = 0; i < 5; ++i)
        Run(1);
    // Someone takes the older b.xnt away from where it was moved aside.
    std::vector<std::string> names = qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Mine");
    ASSERT_EQ(std::count(names.begin(), names.end(), ".b.xnt.qmold"), 1);
    ASSERT_EQ(unlink((mRoot.Path() + "/host/Plug-Ins/Mine/.b.xnt.qmold").c_str()), 0);
    mApp->answers = {5};
    Press(mPage, 6);
    EXPECT_EQ(Page(kInstDlogInstall), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Could not restore: " + Colon("host") + ":Plug-Ins:Mine:b.xnt"});
    EXPECT_EQ(mApp->errorListsShown, 1);
    // Everything else is back.
    EXPECT_EQ(Read("host/Plug-Ins/Old/a.xnt"), "older a");
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Mine/Tool.bundle"), std::vector<std::string>{"old.txt"});
    EXPECT_FALSE(Exists("host/Plug-Ins/New/Deeper"));
}

TEST_F(RollBackTest, SuccessDeletesWhatWasMovedAsideAndKeepsTheNewModes)
{
    // A hidden name of the kind the engine uses is taken already: it is not the engine's,
    // and stays as it is.
    File("host/Plug-Ins/Mine/.b.xnt.qmold", "not ours");
    rmdir((mRoot.Path() + "/host/Plug-Ins/Mine/z.xnt/inside").c_str());
    unlink((mRoot.Path() + "/host/Plug-Ins/Mine/z.xnt/inside").c_str());
    rmdir((mRoot.Path() + "/host/Plug-Ins/Mine/z.xnt").c_str());
    InstallBoth();
    RunToEnd();
    EXPECT_NE(Page(kInstDlogFinish), nullptr);
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Mine"),
              (std::vector<std::string>{".b.xnt.qmold", "Tool.bundle", "b.xnt", "lnk.xnt", "sub", "z.xnt"}));
    EXPECT_EQ(Read("host/Plug-Ins/Mine/.b.xnt.qmold"), "not ours");
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Mine/Tool.bundle"), std::vector<std::string>{"Contents"});
    EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins/Old"), std::vector<std::string>{});
    EXPECT_EQ(Read("host/Elsewhere/target.txt"), "what the link leads to");
    EXPECT_EQ(Mode("host/Elsewhere/target.txt"), 0600u);
    EXPECT_EQ(Mode("host/Plug-Ins/Mine"), 0755u);
    EXPECT_EQ(Mode("host/Plug-Ins/Mine/b.xnt"), 0644u);
}

TEST_F(RollBackTest, AnItemThatCannotBeMovedAsideFailsItsEntry)
{
    // Every hidden name the engine would give the older b.xnt is taken: it cannot be moved
    // aside, so it is not overwritten either, and the installation ends in a roll-back.
    File("host/Plug-Ins/Mine/.b.xnt.qmold", "taken");
    for (int n = 1; n < 100; ++n)
        File("host/Plug-Ins/Mine/.b.xnt.qmold-" + std::to_string(n), "taken");
    InstallBoth();
    const std::map<std::string, std::string> before = Snapshot(mRoot.Path() + "/host");
    RunToEnd();
    EXPECT_EQ(Snapshot(mRoot.Path() + "/host"), before);
    std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Could not copy: " + Colon("host") + ":Plug-Ins:Mine:b.xnt");
    EXPECT_EQ(gQuit, 1);
}

TEST_F(CopyEngineTest, LinksInTheTreesAreNeverFollowed)
{
    // Outside both trees: a locked file and a folder, which a link in the source and a link
    // in the destination lead to.
    File("outside/locked.txt", "locked");
    chmod((mRoot.Path() + "/outside/locked.txt").c_str(), 0444);
    File("outside/folder/f.txt", "f");
    chmod((mRoot.Path() + "/outside/folder").c_str(), 0700);
    File("inst/Data/Plug/a.xnt", "A");
    qm_test::MakeFolders(mRoot.Path() + "/host/Plug-Ins/Mine");
    ASSERT_EQ(symlink((mRoot.Path() + "/outside/locked.txt").c_str(), (mInst + "/Data/Plug/lnk.xnt").c_str()), 0);
    // The bundle's copy meets a link to the outside folder and fails, which ends the
    // installation in a roll-back.
    File("inst/Data/Plug/z.bundle/Contents/PkgInfo", "BNDLqmtl");
    ASSERT_EQ(symlink((mRoot.Path() + "/outside/folder").c_str(), (mRoot.Path() + "/host/Plug-Ins/Mine/z.bundle").c_str()),
              0);
    const std::map<std::string, std::string> outside = Snapshot(mRoot.Path() + "/outside");
    const std::map<std::string, std::string> host = Snapshot(mRoot.Path() + "/host");
    Install({Plug(":Data:Plug", "%Prog%Plug-Ins:Mine")});
    Run(0);
    Run(1);
    Run(1);
    // The source's link was copied as a link.
    char target[4096] = {};
    ASSERT_GT(readlink((mRoot.Path() + "/host/Plug-Ins/Mine/lnk.xnt").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), mRoot.Path() + "/outside/locked.txt");
    RunToEnd();
    EXPECT_EQ(Snapshot(mRoot.Path() + "/outside"), outside);
    EXPECT_EQ(Snapshot(mRoot.Path() + "/host"), host);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(CopyEngineTest, CleanUpScriptGetsTheDestinationAsOneArgument)
{
    // The host lies in a folder whose name has a blank and a shell character: the script
    // still gets the destination whole.
    File("hosts and; more/HostApp", "app");
    File("inst/Data/Plug/a.xnt", "A");
    File("inst/Scripts/clean.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$1/ran.txt\"\n");
    chmod((mRoot.Path() + "/inst/Scripts/clean.sh").c_str(), 0755);
    Component c = Plug(":Data:Plug", "%Prog%Plug-Ins:Mine");
    c.script = ":Scripts:clean.sh";
    qm_test::MakeFolders(mRoot.Path() + "/hosts and; more/Plug-Ins");
    Install({c}, "hosts and; more/HostApp");
    RunToEnd();
    EXPECT_EQ(Read("hosts and; more/Plug-Ins/Mine/ran.txt"), "1|" + mRoot.Path() + "/hosts and; more/Plug-Ins/Mine");
    EXPECT_EQ(mApp->errorListsShown, 0) << "nothing to tell";
}

// A script that starts a service leaves it running in the background with the script's
// output: the installation goes on once the script itself has ended.
TEST_F(CopyEngineTest, ACleanUpScriptIsWaitedForNotTheChildItLeavesRunning)
{
    File("inst/Data/Plug/a.xnt", "A");
    File("inst/Scripts/start.sh", "#!/bin/sh\nsleep 3600 &\necho $! > \"$1/child.pid\"\necho started\n");
    chmod((mRoot.Path() + "/inst/Scripts/start.sh").c_str(), 0755);
    qm_test::BackgroundChildGuard child(mRoot.Path() + "/host/Plug-Ins/Mine/child.pid");
    Component c = Plug(":Data:Plug", "%Prog%Plug-Ins:Mine");
    c.script = ":Scripts:start.sh";
    Install({c});
    RunToEnd();
    EXPECT_TRUE(child.Running()) << "the installation waited for the script's child";
    EXPECT_FALSE(child.Fired());
    EXPECT_EQ(Read("host/Plug-Ins/Mine/a.xnt"), "A");
    EXPECT_NE(Page(kInstDlogFinish), nullptr);
}

TEST_F(CopyEngineTest, CleanUpScriptsRunFromTheInstallersFolderOrADestinationFolderOnly)
{
    // Each script leaves a mark in its component's destination. Allowed: one shipped in the
    // installer's folder, one the installation copied into its own destination, one in
    // another component's destination. Refused: one elsewhere, one in the host's folder
    // above the destinations, one in a folder beside the installer's folder or beside a
    // destination whose name only begins with theirs, a link in the installer's folder and
    // one in a destination that lead out, and paths that climb out and back in.
    const std::string script = "#!/bin/sh\necho ran > \"$1/ran.txt\"\n";
    const char* const scripts[] = {"inst/Data/Plug/clean.sh", "elsewhere/clean.sh", "inst/Scripts/own.sh",
                                   "host/host.sh", "inst-old/Scripts/own.sh", "host/Plug-Ins/Mine1-old/clean.sh"};
    for (const char* path : scripts) {
        File(path, script);
        chmod((mRoot.Path() + "/" + path).c_str(), 0755);
    }
    ASSERT_EQ(symlink((mRoot.Path() + "/elsewhere/clean.sh").c_str(), (mInst + "/Scripts/out.sh").c_str()), 0);
    File("inst/Data/Linked/a.xnt");
    File("host/Plug-Ins/Linked/keep.txt");
    ASSERT_EQ(symlink((mRoot.Path() + "/elsewhere/clean.sh").c_str(),
                      (mRoot.Path() + "/host/Plug-Ins/Linked/out.sh").c_str()),
              0);
    struct Case {
        std::string script;
        bool runs;
    };
    const std::vector<Case> cases = {
        {":Scripts:own.sh", true},
        {"%Prog%Plug-Ins:Mine1:clean.sh", true},
        {"%Prog%Plug-Ins:Mine1:clean.sh", true},
        {Colon("elsewhere") + ":clean.sh", false},
        {"%Prog%host.sh", false},
        {Colon("inst-old") + ":Scripts:own.sh", false},
        {"%Prog%Plug-Ins:Mine1-old:clean.sh", false},
        {":Scripts:out.sh", false},
        {"%Prog%Plug-Ins:Linked:out.sh", false},
        {"..:inst:Scripts:own.sh", false},
        {"%Prog%Plug-Ins:Mine1:..:Mine1:clean.sh", false},
    };
    std::vector<Component> components;
    for (size_t i = 0; i < cases.size(); ++i) {
        Component c = Plug(":Data:Plug", "%Prog%Plug-Ins:Mine" + std::to_string(i));
        c.script = cases[i].script;
        components.push_back(c);
    }
    components.push_back(Plug(":Data:Linked", "%Prog%Plug-Ins:Linked"));
    Install(components);
    RunToEnd();
    std::vector<std::string> warnings;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(Exists("host/Plug-Ins/Mine" + std::to_string(i) + "/clean.sh")) << i;
        EXPECT_EQ(Exists("host/Plug-Ins/Mine" + std::to_string(i) + "/ran.txt"), cases[i].runs) << cases[i].script;
        if (!cases[i].runs) {
            CString expanded(const_cast<char*>(cases[i].script.c_str()));
            expanded.Replace(0, ZIM_Lit("%Prog%"), const_cast<char*>((Colon("host") + ":").c_str()), 1);
            warnings.push_back("Clean-up script not run: it lies neither in the installer's folder nor in a folder "
                               "the installation writes to: " +
                               std::string(expanded.Get()));
        }
    }
    // The installation itself succeeded: no error, the refusals are warnings in the list the
    // user is shown, and the wizard goes on to its finish page.
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Warnings(), warnings);
    EXPECT_EQ(mApp->errorListsShown, 1);
    EXPECT_NE(Page(kInstDlogFinish), nullptr);
    EXPECT_EQ(gQuit, 0);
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

TEST_F(CopyEngineTest, ASourceThatIsGoneOrLeadsOutOfTheInstallersFolderFailsTheInstallation)
{
    // The description was checked at the start; by the time of the copy one source is gone
    // and another is a link to a tree outside the installer's folder.
    File("outside/Plug/secret.txt", "not the installer's");
    File("inst/Data/Plug/a.xnt", "A");
    ASSERT_EQ(symlink((mRoot.Path() + "/outside/Plug").c_str(), (mInst + "/Data/Linked").c_str()), 0);
    struct Case {
        std::string source, error;
    };
    const std::vector<Case> cases = {{":Data:Gone", "Missing Dir: :Data:Gone"},
                                     {":Data:Linked", "Source outside the installer's folder: :Data:Linked"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        mApp->ClearErrors();
        mApp->errorListsShown = 0;
        gQuit = 0;
        Install({Plug(":Data:Plug", "%Prog%Plug-Ins:Mine"), Plug(c.source, "%Prog%Plug-Ins:Other")});
        RunToEnd();
        EXPECT_EQ(Errors(), (std::vector<std::string>{c.error, "The installation failed."}));
        EXPECT_EQ(mApp->errorListsShown, 1);
        EXPECT_EQ(gQuit, 1);
        EXPECT_EQ(qm_test::FolderNames(mRoot.Path() + "/host/Plug-Ins"), std::vector<std::string>{});
    }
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
