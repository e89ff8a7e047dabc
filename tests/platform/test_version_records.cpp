// test_version_records.cpp — the framework's version records read from its resource file,
// and the versions of bundles (information dictionary) and plain files (resource fork).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "ZIM_ObjectIds.h"
#include "cf_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "platform/ZIM_GetVersion.h"
#include "qm_test_support.h"

namespace {

// The four characters of 'vers' as ASCII codes, the first in the highest byte.
constexpr ResType kVers = 0x76657273;

// A 'vers' record: numbers, stage, pre-release byte, region, short and long texts.
std::string VersBytes(unsigned char major, unsigned char minorBug, unsigned char release, const std::string& shortText,
                      const std::string& longText)
{
    // The second byte packs two numbers, minor in the high four bits and bug fix in the low four.
    // Version 5.0.3 with release 0x12 starts 05 03 80 12 00 00, where 0x80 is the final stage.
    std::string b = {static_cast<char>(major), static_cast<char>(minorBug), static_cast<char>(0x80),
                     static_cast<char>(release), 0, 0};
    // Each text is a Pascal string: one length byte, then the characters. A text of more than 255
    // characters would get a wrong length.
    b += static_cast<char>(shortText.size());
    b += shortText;
    b += static_cast<char>(longText.size());
    b += longText;
    return b;
}

// Makes a resource file at path holding the resources given (type, id, name, bytes).
struct Resource {
    // A null name makes an unnamed resource. The bytes are a std::string because records contain
    // zero bytes.
    ResType type;
    short id;
    const char* name;
    std::string bytes;
};
void MakeResourceFile(const std::string& path, std::initializer_list<Resource> resources)
{
    // Opening a resource file makes it the current one, and AddResource adds to the current file.
    // The caller's file is therefore remembered here and selected again at the end.
    short saved = CurResFile();
    ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
    short ref = QMOpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    for (const Resource& r : resources) {
        // Once AddResource has taken the handle it belongs to the resource file and is released
        // when that closes, so it is not disposed of here.
        Handle h = NewHandle(static_cast<Size>(r.bytes.size()));
        memcpy(*h, r.bytes.data(), r.bytes.size());
        Str255 name = {0};
        if (r.name != nullptr) {
            name[0] = static_cast<unsigned char>(strlen(r.name));
            memcpy(name + 1, r.name, name[0]);
        }
        AddResource(h, r.type, r.id, r.name != nullptr ? name : nullptr);
    }
    // Closing writes the added resources to disk, so the file is complete when the helper returns.
    CloseResFile(ref);
    UseResFile(saved);
}

// Creates just the file system object; every other id gets nullptr.
void* FileServices(long id, void*)
{
    return id == kZIMObjFileSystem ? static_cast<void*>(ZIM_NewFileSystemObject()) : nullptr;
}

// Each test works in its own temporary folder. Framework() puts a made-up resource file behind
// gResNum, Bundle() builds application folders, and TearDown restores the global resource state
// that SetUp saved, so one test's records do not reach the next.
class VersionRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetFiles();
        ZIM_SetCreateObjectHook(FileServices);
        ASSERT_TRUE(mFolder.Make("qmvers-", "/tmp"));
        mSavedResNum = gResNum;
        mSavedCurrent = CurResFile();
    }
    void TearDown() override
    {
        // The number is 0 when the test never called Framework() and -1 when opening failed;
        // neither may be closed.
        if (mFramework > 0)
            CloseResFile(mFramework);
        gResNum = mSavedResNum;
        UseResFile(mSavedCurrent);
        ZIM_SetCreateObjectHook(nullptr);
        // Counted after the framework file is closed, which would otherwise be counted itself, and
        // before ResetFiles.
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a fork was left open";
        qm_testing::ResetFiles();
        mFolder.Remove();
    }
    // The framework's resource file holds the resources given.
    void Framework(std::initializer_list<Resource> resources)
    {
        std::string path = mFolder.Path() + "/framework.rsrc";
        MakeResourceFile(path, resources);
        mFramework = QMOpenResFileAtPath(path.c_str(), fsRdPerm);
        ASSERT_NE(mFramework, -1);
        gResNum = mFramework;
        // Opening made the framework file current. Going back to the saved one means the records
        // have to be found through gResNum.
        UseResFile(mSavedCurrent);
    }
    // A bundle folder with an information dictionary of the keys and values given.
    std::string Bundle(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        std::string folder = mFolder.Path() + "/" + name;
        qm_test::MakeFolders(folder + "/Contents");
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        // Keys and values go in without XML escaping, so they must not contain characters such as
        // & or <.
        for (const auto& k : keys)
            plist += std::string("<key>") + k.first + "</key><string>" + k.second + "</string>\n";
        plist += "</dict>\n</plist>\n";
        qm_test::WriteFileBytes(folder + "/Contents/Info.plist", plist);
        return folder;
    }

    qm_test::TempFolder mFolder;
    short mFramework = 0;
    short mSavedResNum = 0;
    short mSavedCurrent = 0;
};

TEST_F(VersionRecords, TheFrameworkRecordGivesNumbersTextsNameAndTheComparison)
{
    // In record 1 the byte 0x03 means minor 0 and bug fix 3. The product name is the name of the
    // third resource; its content "x" must not turn up in any result.
    Framework({{kVers, 1, nullptr, VersBytes(5, 0x03, 0x12, "5.0.3", "5.0.3, Copyright")},
               {kVers, 2, nullptr, VersBytes(1, 0x20, 0x00, "1.2", "")},
               {0x58505043, 4, "Product Name", "x"}});
    unsigned short major = 9, minor = 9, bugFix = 9, release = 9;
    EXPECT_EQ(ZIM_GetVersion(1, &major, &minor, &bugFix, &release), 0);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(bugFix, 3);
    EXPECT_EQ(release, 12) << "the pre-release byte's hexadecimal digits read as decimal";
    // Outputs that are not wanted may be null.
    EXPECT_EQ(ZIM_GetVersion(2, &major, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(major, 1);

    char shortText[256] = "old", longText[256] = "old";
    EXPECT_EQ(ZIM_GetVersionCStrings(1, shortText, longText), 0);
    EXPECT_STREQ(shortText, "5.0.3");
    EXPECT_STREQ(longText, "5.0.3, Copyright");
    EXPECT_EQ(ZIM_GetVersionCStrings(1, nullptr, longText), 0);

    CString name, version;
    EXPECT_EQ(ZIM_GetDetailVersionCStr(&name, &version, &major, &minor, &bugFix, &release), 0);
    EXPECT_STREQ(name.Get(), "Product Name");
    EXPECT_STREQ(version.Get(), "5.0.3");
    EXPECT_EQ(major, 5);
    EXPECT_EQ(release, 12);

    // The record's own numbers give 1; a bug fix or a minor number one higher gives 0.
    EXPECT_EQ(ZIM_CompareVersion(5, 0, 3), 1);
    EXPECT_EQ(ZIM_CompareVersion(5, 0, 4), 0);
    EXPECT_EQ(ZIM_CompareVersion(5, 1, 3), 0);

    // A missing record: the resource error, zeros, buffers untouched.
    major = minor = bugFix = release = 7;
    EXPECT_EQ(ZIM_GetVersion(3, &major, &minor, &bugFix, &release), resNotFound);
    // The four numbers are unsigned, so a sum of 0 proves each of them is 0.
    EXPECT_EQ(major + minor + bugFix + release, 0);
    strcpy(shortText, "kept");
    EXPECT_EQ(ZIM_GetVersionCStrings(3, shortText, nullptr), resNotFound);
    EXPECT_STREQ(shortText, "kept");
}

TEST_F(VersionRecords, DamagedOrMissingFrameworkRecordsNeitherCrashNorInventAName)
{
    // A record cut inside its texts reads what is there.
    std::string cut = VersBytes(2, 0x10, 0, "2.1", "a long text");
    // The whole record has 6 + 1 + 3 + 1 + 11 = 22 bytes and 17 remain. The long text's length
    // byte still says 11, but only the six characters "a long" follow it.
    cut.resize(cut.size() - 5);
    // Record 2 ends after the packed byte, before stage and release: major is 3, and 0x03 gives
    // minor 0.
    Framework({{kVers, 1, nullptr, cut}, {kVers, 2, nullptr, std::string(2, '\x03')}});
    char shortText[256], longText[256];
    EXPECT_EQ(ZIM_GetVersionCStrings(1, shortText, longText), 0);
    EXPECT_STREQ(shortText, "2.1");
    EXPECT_STREQ(longText, "a long");
    unsigned short major = 0, minor = 0;
    EXPECT_EQ(ZIM_GetVersion(2, &major, &minor, nullptr, nullptr), 0);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    // Without the name record the name output is left as it was.
    CString name;
    name.Set(const_cast<char*>("Product"));
    // A missing product name is not an error: the result is still 0.
    EXPECT_EQ(ZIM_GetDetailVersionCStr(&name, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(name.Get(), "Product");
}

TEST_F(VersionRecords, BundlesAnswerFromTheirInformationDictionary)
{
    struct Case {
        const char* version;
        unsigned short want[4];
    };
    // The expected numbers fit a rule where a dot moves on one place and a letter two. In "4A2"
    // the 2 lands in the third place, in "2.0d1" the 1 lands in the fourth, and in "5.1.2b3" the 3
    // falls past the end and is dropped, like the fifth number of "7.8.9.10.11".
    const Case cases[] = {
        {"2.0d1", {2, 0, 0, 1}}, {"3", {3, 0, 0, 0}}, {"5.1.2b3", {5, 1, 2, 0}}, {"1.2.3r45", {1, 2, 3, 0}},
        {"7.8.9.10.11", {7, 8, 9, 10}}, {"4A2", {4, 0, 2, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case a folder of its own, so no case reads the dictionary of
        // another.
        std::string folder = Bundle("App" + std::to_string(n++) + ".app",
                                    {{"CFBundleVersion", c.version},
                                     {"CFBundleShortVersionString", "Short"},
                                     {"CFBundleSignature", "QMxd"},
                                     {"CFBundlePackageType", "APPL"}});
        CWString path(const_cast<char*>(qm_test::ColonPath(folder).c_str()));
        CWString text;
        // Starting from 9 shows that places missing from the version string are really set to 0.
        unsigned short v[4] = {9, 9, 9, 9};
        unsigned long signature = 0;
        EXPECT_EQ(ZIM_GetDetailVersionFromFileCWStr(path.Get(), &text, &v[0], &v[1], &v[2], &v[3], &signature), 0)
            << c.version;
        EXPECT_EQ((std::vector<unsigned short>(v, v + 4)), (std::vector<unsigned short>(c.want, c.want + 4)))
            << c.version;
        // The text comes from CFBundleShortVersionString, while the numbers come from
        // CFBundleVersion.
        EXPECT_STREQ(text.GetASCII(), "Short");
        EXPECT_EQ(signature, 0x514D7864ul);  // 'QMxd'
    }
}

TEST_F(VersionRecords, PlainFilesAnswerFromTheirResourceFork)
{
    const std::string plain = mFolder.Path() + "/plain.bin";
    qm_test::WriteFileBytes(plain, "data");
    unsigned short major = 9, minor = 9;
    CWString path(const_cast<char*>(qm_test::ColonPath(plain).c_str()));
    EXPECT_NE(ZIM_GetDetailVersionFromFileCWStr(path.Get(), nullptr, &major, &minor, nullptr, nullptr, nullptr), 0)
        << "no resource fork";
    // Both started at 9, so the numbers are cleared even when the call fails.
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);

    // A fork with a version record, written as the fork of the file.
    const std::string made = mFolder.Path() + "/fork.rsrc";
    MakeResourceFile(made, {{kVers, 1, nullptr, VersBytes(6, 0x21, 0x03, "6.2.1", "six")}});
    // The finished resource file is read back as plain bytes and copied into the resource fork of
    // plain.bin, whose data fork keeps its content.
    std::string fork = qm_test::ReadFileBytes(made);
    FSSpec spec;
    std::string colon = qm_test::ColonPath(plain);
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.c_str(), &spec), noErr);
    short rf = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &rf), noErr);
    long count = static_cast<long>(fork.size());
    ASSERT_EQ(FSWrite(rf, &count, fork.data()), noErr);
    // Closed before the version is read, and because TearDown expects no open fork.
    FSClose(rf);

    // Taken after the fork is written, so the comparison below covers only what the version call
    // does.
    short current = CurResFile();
    unsigned short bugFix = 0, release = 0;
    CString text;
    text.Set(const_cast<char*>("old"));
    EXPECT_EQ(ZIM_GetDetailVersionFromFileCStr(const_cast<char*>(colon.c_str()), &text, &major, &minor, &bugFix,
                                               &release),
              0);
    EXPECT_EQ(major, 6);
    // The packed byte 0x21 splits into minor 2 and bug fix 1.
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(bugFix, 1);
    EXPECT_EQ(release, 3);
    // The record's short text is handed out, not the long one, "six".
    EXPECT_STREQ(text.Get(), "6.2.1");
    EXPECT_EQ(CurResFile(), current) << "the current resource file is given back";

    // A bundle whose major number stays 0 falls back to the fork, which a folder lacks.
    std::string folder = Bundle("Zero.app", {{"CFBundleVersion", "0.9"}});
    CWString bundlePath(const_cast<char*>(qm_test::ColonPath(folder).c_str()));
    EXPECT_NE(ZIM_GetDetailVersionFromFileCWStr(bundlePath.Get(), nullptr, &major, nullptr, nullptr, nullptr, nullptr),
              0);
    // The variable still held 6 from the fork read above, so this call must have cleared it.
    EXPECT_EQ(major, 0);
    // A missing file: the file system's error.
    CWString missing(const_cast<char*>((qm_test::ColonPath(mFolder.Path()) + ":nothing").c_str()));
    EXPECT_NE(ZIM_GetDetailVersionFromFileCWStr(missing.Get(), nullptr, &major, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
