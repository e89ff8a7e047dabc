// What a folder says about itself as a bundle (information dictionary, package type and
// creator), and file URLs of file references and back.
#include "files_test_support.h"

#include <CoreFoundation/CFBundleInfo.h>
#include <CoreFoundation/CFURLFileRefs.h>

namespace {

using files_test::FilesTest;
using qm_test::MakeFolders;
using qm_test::WriteFileBytes;

const char kAppPlist[] =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
    "<key>CFBundlePackageType</key><string>APPL</string>"
    "<key>CFBundleSignature</key><string>QmRt</string></dict></plist>";

class BundleInfo : public FilesTest {
protected:
    CFURLRef URL(const std::string& relative)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(relative).c_str()), &ref, nullptr), noErr);
        return CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    }
    std::string Package(const std::string& relative)
    {
        CFURLRef url = URL(relative);
        UInt32 type = 0, creator = 0;
        Boolean found = CFBundleGetPackageInfoInDirectory(url, &type, &creator);
        CFRelease(url);
        if (!found)
            return "none";
        char text[10] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                         static_cast<char>(type), ' ', static_cast<char>(creator >> 24),
                         static_cast<char>(creator >> 16), static_cast<char>(creator >> 8),
                         static_cast<char>(creator), 0};
        return text;
    }
    long DictionaryCount(const std::string& relative)
    {
        CFURLRef url = URL(relative);
        CFDictionaryRef info = CFBundleCopyInfoDictionaryInDirectory(url);
        CFRelease(url);
        if (info == nullptr)
            return -1;
        long n = CFDictionaryGetCount(info);
        CFRelease(info);
        return n;
    }
};

TEST_F(BundleInfo, PackageCodesComeFromPkgInfoElseFromTheDictionary)
{
    MakeFolders(Path("Tool.app/Contents"));
    WriteFileBytes(Path("Tool.app/Contents/Info.plist"), kAppPlist);
    MakeFolders(Path("Plug.bundle/Contents"));
    WriteFileBytes(Path("Plug.bundle/Contents/PkgInfo"), "BNDLZIM2");
    WriteFileBytes(Path("Plug.bundle/Contents/Info.plist"), kAppPlist);
    MakeFolders(Path("Broken.app/Contents"));
    WriteFileBytes(Path("Broken.app/Contents/Info.plist"), "<plist><dict><key>x</key>");
    MakeFolders(Path("Plain"));
    WriteFileBytes(Path("file"), "x");

    EXPECT_EQ(Package("Tool.app"), "APPL QmRt");
    EXPECT_EQ(Package("Plug.bundle"), "BNDL ZIM2") << "PkgInfo first";
    EXPECT_EQ(Package("Broken.app"), "none");
    EXPECT_EQ(Package("Plain"), "none");
    EXPECT_EQ(Package("file"), "none");
    EXPECT_EQ(DictionaryCount("Tool.app"), 2);
    EXPECT_EQ(DictionaryCount("Broken.app"), -1);
    EXPECT_EQ(DictionaryCount("Plain"), -1);
}

TEST_F(BundleInfo, AnInfoPlistThatIsALinkIsNotRead)
{
    MakeFolders(Path("Sneaky.app/Contents"));
    WriteFileBytes(Path("real.plist"), kAppPlist);
    ASSERT_EQ(symlink(Path("real.plist").c_str(), Path("Sneaky.app/Contents/Info.plist").c_str()), 0);
    EXPECT_EQ(DictionaryCount("Sneaky.app"), -1);
}

TEST_F(BundleInfo, URLsAndReferencesNameTheSameItem)
{
    MakeFolders(Path("dir with space"));
    WriteFileBytes(Path("dir with space/a#b.tif"), "x");
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("dir with space").c_str()), &ref, nullptr), noErr);
    CFURLRef folder = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    ASSERT_NE(folder, nullptr);
    char text[4200];
    ASSERT_TRUE(CFStringGetCString(CFURLGetString(folder), text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(text), "file://" + Path("dir%20with%20space") + "/")
        << "a folder's URL ends in '/'";
    CFRelease(folder);

    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("dir with space/a#b.tif").c_str()), &ref, nullptr),
              noErr);
    CFURLRef file = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    FSRef back;
    ASSERT_TRUE(CFURLGetFSRef(file, &back));
    char path[4200];
    ASSERT_EQ(FSRefMakePath(&back, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
    EXPECT_EQ(std::string(path), Path("dir with space/a#b.tif"));
    CFRelease(file);
    unlink(Path("dir with space/a#b.tif").c_str());
    CFURLRef gone = CFURLCreateWithString(kCFAllocatorDefault, CFSTR("file:///no/such/item"), nullptr);
    EXPECT_FALSE(CFURLGetFSRef(gone, &back));
    CFRelease(gone);
}

}  // namespace
