// CString's bridges between colon paths and the platform's file references: file
// specifications, POSIX paths, file references and file URLs, on a fresh folder per test.
#include "paths_test_support.h"

#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "QMExtensions.h"

using namespace paths_test;

namespace {

// A POSIX path of the test folder as the platform's text, and the colon path of it as
// Mac Roman, the form the string holds.
std::string MacRomanColon(const std::string& posix)
{
    // Colon's result is a temporary that lives to the end of this statement, so its buffer is
    // still valid while SetUTF reads it. The cast is there because the parameter is a plain char
    // pointer.
    CString s;
    s.SetUTF(const_cast<char*>(Colon(posix).c_str()), 0, kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman);
    return s.Get();
}

// Takes off at most one ':' and hands an empty path back as it is. The expectations for folders go
// through it because CString writes a folder as "Vol:docs", not "Vol:docs:".
std::string WithoutTrailingColon(std::string path)
{
    if (!path.empty() && path.back() == ':')
        path.pop_back();
    return path;
}

// The buffer starts zeroed, so a conversion that writes nothing reads back as empty text and fails
// the comparison with a real path.
std::string PosixOf(const FSSpec& spec)
{
    char out[4096] = {};
    QMFSSpecToPosix(&spec, out, sizeof out);
    return out;
}

// A refused reference gives "(refused)", which cannot equal an absolute POSIX path, so a test can
// tell an invalid reference from a wrong one.
std::string PosixOf(const FSRef& ref)
{
    char out[4096] = {};
    if (FSRefMakePath(&ref, reinterpret_cast<UInt8*>(out), sizeof out) != noErr)
        return "(refused)";
    return out;
}

// The temporary folder of the framework paths, pointed at the test's own folder.
std::string& TempColon()
{
    // The folder callback receives nothing but the output string, so the path has to reach it
    // through static state. SetUp sets it anew for each test.
    static std::string path;
    return path;
}
// Has the signature of an entry in ZIM_FrameworkFolders and reads TempColon when called, not when
// registered.
void TempFolder(CString& out)
{
    out.Set(const_cast<char*>(TempColon().c_str()));
}

class StringPaths : public PathsTest {
protected:
    void SetUp() override
    {
        PathsTest::SetUp();
        MakeFolders(Path("docs/Bilder-\xC3\xA4"));  // 'ä' in the name, UTF-8 on disk
        WriteFileBytes(Path("docs/a.tif"), "x");
        // On disk the name holds a ':', which separates items in a colon path. There the name
        // appears as "a/b.tif", so this file tests the exchange of the two characters in both
        // directions.
        WriteFileBytes(Path("docs/a:b.tif"), "x");
        MakeFolders(Path("temp"));
        WriteFileBytes(Path("temp/probe.txt"), "x");
        // Must be filled before a test uses a ":TEMP:" path, since the callback registered below
        // reads it. The other four folder entries stay null.
        TempColon() = MacRomanColon(Path("temp"));
        ZIM_FrameworkFolders folders = {nullptr, TempFolder, nullptr, nullptr, nullptr};
        ZIM_SetFrameworkFolders(&folders);
    }

    // The result of FSpLocationFromFullPath is not looked at, because tests also call this for
    // items that do not exist. The specification still names the parent folder and the item. The
    // length is passed as a short, so a path must stay below 32768 bytes.
    FSSpec SpecOf(const std::string& posix)
    {
        FSSpec spec = {};
        std::string colon = MacRomanColon(posix);
        FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.c_str(), &spec);
        return spec;
    }
};

}  // namespace

TEST_F(StringPaths, SetFSSpecWritesTheColonPathWithoutATrailingColon)
{
    // The trailing '/' marks the path as a folder before it is turned into a colon path. The
    // expected text has no ':' at its end all the same.
    FSSpec folder = SpecOf(Path("docs") + "/");
    CString s(T("old"));
    EXPECT_EQ(s.SetFSSpec(folder, 0x1000), 0);
    EXPECT_EQ(s.Get(), WithoutTrailingColon(MacRomanColon(Path("docs"))));

    FSSpec file = SpecOf(Path("docs/a:b.tif"));
    EXPECT_EQ(s.SetFSSpec(file, 0x1000), 0);
    EXPECT_EQ(s.Get(), MacRomanColon(Path("docs/a:b.tif")));
    EXPECT_NE(std::string(s.Get()).find("a/b.tif"), std::string::npos) << "a ':' in a name shows as '/'";

    // A specification can name an item that is not there, but the step through a file reference
    // cannot. The call fails before the string is touched.
    FSSpec missing = SpecOf(Path("docs/none.tif"));
    s.Set(T("kept"));
    EXPECT_EQ(s.SetFSSpec(missing, 0x1000), fnfErr) << "the file reference needs an existing item";
    EXPECT_STREQ(s.Get(), "kept");
}

// A string made from a file specification holds its colon path in Mac Roman; one made from a
// specification of nothing is an empty, usable string, and the error register says why.
TEST_F(StringPaths, AStringMadeFromAFileSpecificationHoldsItsColonPath)
{
    struct Case {
        std::string posix;
        std::string want;  // the text of the new string
        long error;        // the error register afterwards
    };
    const Case cases[] = {
        {Path("docs/a:b.tif"), MacRomanColon(Path("docs/a:b.tif")), 0},
        {Path("docs/Bilder-\xC3\xA4") + "/", WithoutTrailingColon(MacRomanColon(Path("docs/Bilder-\xC3\xA4"))), 0},
        {Path("docs/none.tif"), "", fnfErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posix);
        FSSpec spec = SpecOf(c.posix);
        // The register keeps its value until it is cleared, so an error left by an earlier case
        // would otherwise be taken for one of this constructor.
        ZIM_ClearError();
        CString s(spec);
        // Holds for the missing file too: the constructor counts as successful, and the register
        // is the one place that shows fnfErr.
        EXPECT_FALSE(s.IsConstructFailed());
        EXPECT_EQ(s.Get(), c.want);
        EXPECT_EQ(s.GetEncoding(), kZIMEncoding_MacRoman);
        EXPECT_EQ(ZIM_GetError(), c.error);
    }
}

TEST_F(StringPaths, SetFSSpecConvertsWithOtherFlags)
{
    FSSpec folder = SpecOf(Path("docs/Bilder-\xC3\xA4"));
    CString roman;
    EXPECT_EQ(roman.SetFSSpec(folder, 0x1000), 0);
    // "Bilder-" is 7 bytes and 'ä' is one byte in Mac Roman, hence the last 8. Comparing the tail
    // keeps the volume and the test folder out of the check.
    EXPECT_EQ(std::string(roman.Get()).substr(roman.Len() - 8), "Bilder-\x8A") << "Mac Roman 'ä'";
    EXPECT_EQ(roman.GetEncoding(), kZIMEncoding_MacRoman);

    CString utf8;
    EXPECT_EQ(utf8.SetFSSpec(folder, 0x0400), 0);
    // In UTF-8 'ä' takes two bytes, hence the last 9. They are the composed form; a decomposed 'ä'
    // would be 0x61 0xCC 0x88 and fail here.
    EXPECT_EQ(std::string(utf8.Get()).substr(utf8.Len() - 9), "Bilder-\xC3\xA4");
    EXPECT_EQ(utf8.GetEncoding(), kZIMEncoding_UTF8);
}

// GetFSSpec does two things: it fills the specification, and it rewrites the string's own text to
// the full colon path.
TEST_F(StringPaths, GetFSSpecDescribesExistingAndMissingItems)
{
    FSSpec spec = {};
    CString s(MacRomanColon(Path("docs/a.tif")).data());
    EXPECT_EQ(s.GetFSSpec(spec), 0);
    EXPECT_EQ(PosixOf(spec), Path("docs/a.tif"));
    EXPECT_EQ(s.Get(), MacRomanColon(Path("docs/a.tif")));

    // fnfErr is not a plain failure here: the specification is filled as well, so a caller can go
    // on to create the file with it.
    CString missing(MacRomanColon(Path("docs/new.tif")).data());
    FSSpec yet = {};
    EXPECT_EQ(missing.GetFSSpec(yet), fnfErr) << "an item yet to be created";
    EXPECT_EQ(PosixOf(yet), Path("docs/new.tif"));

    CString folder(MacRomanColon(Path("docs") + "/").data());
    EXPECT_EQ(folder.GetFSSpec(spec), 0);
    EXPECT_EQ(folder.Get(), WithoutTrailingColon(MacRomanColon(Path("docs"))));

    // With an unknown volume there is no parent to describe, so the code differs from the fnfErr
    // of a missing file.
    CString nowhere(T("NoSuchVolume:a.tif"));
    EXPECT_EQ(nowhere.GetFSSpec(spec), kZIMErr_PathConversion);
}

TEST_F(StringPaths, FrameworkPathsAreTranslatedFirst)
{
    FSSpec spec = {};
    // The folder callback supplies the part for ":TEMP:". The translated path also replaces the
    // text of s, as the last check on it shows.
    CString s(T(":TEMP:probe.txt"));
    EXPECT_EQ(s.GetFSSpec(spec), 0);
    EXPECT_EQ(PosixOf(spec), Path("temp/probe.txt"));
    EXPECT_EQ(s.Get(), MacRomanColon(Path("temp/probe.txt")));

    CString posixText(T(":TEMP:probe.txt"));
    EXPECT_EQ(posixText.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0), 0);
    EXPECT_EQ(posixText.Get(), Path("temp/probe.txt"));

    CString ref(T(":TEMP:probe.txt"));
    EXPECT_EQ(PosixOf(ref.GetFSRef()), Path("temp/probe.txt"));
    EXPECT_STREQ(ref.Get(), ":TEMP:probe.txt") << "GetFSRef works on a copy";
}

TEST_F(StringPaths, ConvertMacPathToUnixGivesTheFileSystemForm)
{
    // The '/' inside the name "a/b.tif" becomes ':' again, while the ':' separators become '/'.
    CString file(MacRomanColon(Path("docs/a:b.tif")).data());
    EXPECT_EQ(file.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0), 0);
    EXPECT_EQ(file.Get(), Path("docs/a:b.tif"));

    // The second argument is 1 for a folder and 0 for a file.
    CString folder(MacRomanColon(Path("docs/Bilder-\xC3\xA4") + "/").data());
    EXPECT_EQ(folder.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1), 0);
    EXPECT_EQ(folder.Get(), Path("docs/Bilder-\xC3\xA4")) << "UTF-8, no trailing '/'";
    // After the call the text is UTF-8 while GetEncoding still answers Mac Roman, so code that
    // uses the result must not choose a conversion by that field.
    EXPECT_EQ(folder.GetEncoding(), kZIMEncoding_MacRoman) << "the encoding field is not changed";

    CString posix(T("/no such/folder/"));
    EXPECT_EQ(posix.ConvertMacPathToUnix(kCFURLPOSIXPathStyle, 1), 0);
    EXPECT_STREQ(posix.Get(), "/no such/folder") << "items need not exist";

    // A relative path has no base folder to be resolved against. Both refusals leave the text
    // unchanged, so the caller still has the path it started with.
    CString relative(T("docs/a.tif"));
    EXPECT_EQ(relative.ConvertMacPathToUnix(kCFURLPOSIXPathStyle, 0), kZIMErr_PathConversion);
    EXPECT_STREQ(relative.Get(), "docs/a.tif");
    CString nowhere(T("NoSuchVolume:a.tif"));
    EXPECT_EQ(nowhere.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0), kZIMErr_PathConversion);
    EXPECT_STREQ(nowhere.Get(), "NoSuchVolume:a.tif");
}

TEST_F(StringPaths, ConvertUnixPathToMacNeedsAnExistingItem)
{
    CString file(Path("docs/a:b.tif").data());
    EXPECT_EQ(file.ConvertUnixPathToMac(0), 0);
    EXPECT_EQ(file.Get(), MacRomanColon(Path("docs/a:b.tif")));

    CString folder((Path("docs") + "/").data());
    EXPECT_EQ(folder.ConvertUnixPathToMac(1), 0);
    EXPECT_EQ(folder.Get(), WithoutTrailingColon(MacRomanColon(Path("docs"))));

    // Unlike the opposite direction, this one looks the item up. A missing item and a path that is
    // not absolute give different codes.
    CString missing(Path("docs/none.tif").data());
    EXPECT_EQ(missing.ConvertUnixPathToMac(0), kZIMErr_NotFound);
    CString relative(T("docs/a.tif"));
    EXPECT_EQ(relative.ConvertUnixPathToMac(0), kZIMErr_PathConversion);
}

TEST_F(StringPaths, GetFSRefOfAMissingItemIsRecognisablyInvalid)
{
    CString s(MacRomanColon(Path("docs/a.tif")).data());
    EXPECT_EQ(PosixOf(s.GetFSRef()), Path("docs/a.tif"));
    EXPECT_EQ(s.Get(), MacRomanColon(Path("docs/a.tif")));

    CString missing(MacRomanColon(Path("docs/none.tif")).data());
    // GetFSRef returns the reference itself and has no room for an error code, so an all-zero
    // reference stands for failure. Callers have to test for it or let the File Manager refuse it.
    FSRef ref = missing.GetFSRef();
    EXPECT_EQ(PosixOf(ref), "(refused)");
    FSRef zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&ref, &zero, sizeof ref), 0);
}

TEST_F(StringPaths, SetFSRefAndSetFURLRefWriteColonPaths)
{
    FSRef ref;
    // Asserted, not just expected, because ref is uninitialised until this call succeeds.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("docs").c_str()), &ref, nullptr), noErr);
    CString s;
    EXPECT_EQ(s.SetFSRef(ref), 0);
    EXPECT_EQ(s.Get(), WithoutTrailingColon(MacRomanColon(Path("docs"))));

    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/"), &ref, nullptr), noErr);
    EXPECT_EQ(s.SetFSRef(ref), 0);
    EXPECT_EQ(s.Get(), Volume()) << "the root folder is the volume name alone";

    FSRef zero;
    // This is the value GetFSRef answers for a missing item, so passing such a result on gives an
    // error, not a path.
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(s.SetFSRef(zero), kZIMErr_PathConversion);

    CFStringRef posix = CFStringCreateWithCString(nullptr, Path("docs/a:b.tif").c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, posix, kCFURLPOSIXPathStyle, false);
    // The URL keeps what it needs of the path, so the reference from the Create call can be given
    // back at once.
    CFRelease(posix);
    ASSERT_NE(url, nullptr);
    // The second argument decides who owns the URL afterwards. With 0 the caller keeps it, which
    // is why this call has to come before the one with 1.
    EXPECT_EQ(s.SetFURLRef(url, 0), 0);
    EXPECT_EQ(s.Get(), MacRomanColon(Path("docs/a:b.tif")));
    EXPECT_NE(url, nullptr);
    EXPECT_EQ(s.SetFURLRef(url, 1), 0);
    EXPECT_EQ(url, nullptr) << "released and cleared";

    // The parameter is a reference that the call may clear, so null is passed in a variable. The
    // release flag is harmless here as there is nothing to release.
    CFURLRef none = nullptr;
    EXPECT_EQ(s.SetFURLRef(none, 1), kZIMErr_PathConversion);
}
