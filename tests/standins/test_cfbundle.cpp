// test_cfbundle.cpp — bundle objects and folder creation of the stand-in: which folders are
// bundles, the executable's name (Info.plist or folder name, never a path out of the
// bundle), the bundle's resource map, a missing executable, and FSpDirCreate.
#include <CoreFoundation/CFBundle.h>
#include <CoreServices/FilesDirCreate.h>

#include "files_test_support.h"

using namespace files_test;

namespace {

CFBundleRef BundleAt(const std::string& folder)
{
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, folder.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    CFBundleRef bundle = url != nullptr ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
    if (url != nullptr)
        CFRelease(url);
    return bundle;
}

std::string InfoPlist(const std::string& executable)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleExecutable</key><string>" +
           executable + "</string></dict></plist>\n";
}

class Bundles : public FilesTest {
protected:
    void TearDown() override
    {
        qm_testing::CloseAllResFiles();
        FilesTest::TearDown();
    }
    // A bundle folder with the resource files named, and an Info.plist naming `executable`
    // when that is not empty.
    std::string MakeBundle(const std::string& name, const std::string& executable,
                           const std::vector<std::string>& resourceFiles)
    {
        std::string folder = Path(name);
        MakeFolders(folder + "/Contents/Resources");
        if (!executable.empty())
            WriteFileBytes(folder + "/Contents/Info.plist", InfoPlist(executable));
        for (const std::string& file : resourceFiles)
            EXPECT_EQ(QMCreateResFileAtPath((folder + "/Contents/Resources/" + file).c_str()), noErr) << file;
        return folder;
    }
};

}  // namespace

TEST_F(Bundles, OnlyFoldersAreBundles)
{
    WriteFileBytes(Path("plain.xdll"), "not a folder");
    EXPECT_EQ(BundleAt(Path("plain.xdll")), nullptr);
    EXPECT_EQ(BundleAt(Path("missing.xdll")), nullptr);
    CFBundleRef bundle = BundleAt(MakeBundle("Core.xdll", "", {}));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(CFGetTypeID(bundle), CFBundleGetTypeID());
    CFRelease(bundle);
}

struct NameCase {
    const char* info;       // CFBundleExecutable, "" for no Info.plist
    const char* resource;   // the resource file that must be found
};
const NameCase kNames[] = {
    {"", "Core.rsrc"},            // the folder's name without its extension
    {"Engine", "Engine.rsrc"},    // the Info.plist's name
    {"../Core", "Core.rsrc"},     // a name leading out of the folder is not taken
    {"a/b", "Core.rsrc"},
};

TEST_F(Bundles, ResourceMapIsTheExecutablesResourceFile)
{
    for (const NameCase& c : kNames) {
        std::string folder = MakeBundle("Core.xdll", c.info, {c.resource});
        CFBundleRef bundle = BundleAt(folder);
        ASSERT_NE(bundle, nullptr) << c.info;
        short refNum = CFBundleOpenBundleResourceMap(bundle);
        EXPECT_GT(refNum, 0) << c.info;
        EXPECT_EQ(CurResFile(), refNum) << c.info;
        EXPECT_EQ(qm_testing::OpenResFileCount(), 1) << c.info;
        CFBundleCloseBundleResourceMap(bundle, refNum);
        EXPECT_EQ(qm_testing::OpenResFileCount(), 0) << c.info;
        CFRelease(bundle);
        RemoveTree(folder);
    }
}

TEST_F(Bundles, MissingResourceFileOrNoBundleGivesNoMap)
{
    CFBundleRef bundle = BundleAt(MakeBundle("Core.xdll", "", {}));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(CFBundleOpenBundleResourceMap(bundle), -1);
    EXPECT_EQ(ResError(), fnfErr);
    EXPECT_EQ(CFBundleOpenBundleResourceMap(nullptr), -1);
    // A number handed over where a bundle belongs is never taken for one.
    EXPECT_EQ(CFBundleOpenBundleResourceMap(reinterpret_cast<CFBundleRef>(1)), -1);
    EXPECT_EQ(qm_testing::OpenResFileCount(), 0);
    CFRelease(bundle);
}

TEST_F(Bundles, MissingExecutableDoesNotLoad)
{
    CFBundleRef bundle = BundleAt(MakeBundle("Core.xdll", "", {}));
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(bundle));
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("CreateApplicationObject")), nullptr);
    CFBundleUnloadExecutable(bundle);  // nothing loaded: nothing happens
    CFRelease(bundle);
}

TEST_F(Bundles, FolderCreation)
{
    FSSpec spec = Spec(Path("made"));
    long dirID = 0;
    EXPECT_EQ(FSpDirCreate(&spec, smSystemScript, &dirID), noErr);
    EXPECT_TRUE(Exists(Path("made")));
    EXPECT_EQ(dirID, DirIdOf(Path("made")));
    EXPECT_EQ(FSpDirCreate(&spec, smSystemScript, nullptr), dupFNErr);
    FSSpec deeper = {};
    EXPECT_EQ(SpecOf(Path("missing/made"), &deeper), dirNFErr);
}

// An executable's functions are bound as they are first called, as the platform's bundles
// are: one that names a function no library has loads, and answers what it never calls it for.
TEST_F(Bundles, AnExecutableLoadsWithFunctionsItNeverCallsUnbound)
{
    std::string folder = MakeBundle("Lazy.xdll", "Engine", {});
    MakeFolders(folder + "/Contents/MacOS");
    WriteFileBytes(folder + "/Contents/MacOS/Engine", ReadFileBytes(QM_FIXTURE_LAZY_BUNDLE));
    CFBundleRef bundle = BundleAt(folder);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(CFBundleLoadExecutable(bundle));
    auto answer = reinterpret_cast<int (*)(int)>(CFBundleGetFunctionPointerForName(bundle, CFSTR("QMLazyBundleAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(0), 42);
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
}

TEST_F(Bundles, BundleAndExecutableURLs)
{
    CFBundleRef bundle = BundleAt(MakeBundle("Core.xdll", "Engine", {}));
    ASSERT_NE(bundle, nullptr);
    CFURLRef folder = CFBundleCopyBundleURL(bundle);
    CFURLRef exe = CFBundleCopyExecutableURL(bundle);
    UInt8 path[1024];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(folder, true, path, sizeof path));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), Path("Core.xdll") + "/");
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(exe, true, path, sizeof path));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), Path("Core.xdll") + "/Contents/MacOS/Engine");
    CFRelease(folder);
    CFRelease(exe);
    CFRelease(bundle);
    EXPECT_EQ(CFBundleCopyBundleURL(nullptr), nullptr);
}
