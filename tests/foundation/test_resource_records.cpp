// test_resource_records.cpp — the string-list, binary and version records: loading them from
// the framework's resource file (missing and damaged records keep what was held), texts per
// language, the binary blob, the version keys, copies and the record files.
#include "resource_file_support.h"

#include <sys/stat.h>

#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UOS_VersResource.h"
#include "foundation/UString.h"
#include "QMExtensions.h"

using namespace resource_test;

namespace {

// Serves both as the stored text and as the expected one, and is compared whole, so the markup
// must pass through the record unchanged.
const char kSubVersion[] =
    "<ZIM_SUBVERSION_INFO><entry revision=\"812\"><url>svn://host/trunk</url></entry></ZIM_SUBVERSION_INFO>";

// Bytes that are no container: a header with version 7.
std::string NotAContainer()
{
    // The length is passed explicitly because the bytes begin with zero; without it the string
    // would end at once and be empty.
    return std::string("\0\0\0\x07\0\0\0\x01\0\0\x03\xE9", 12);
}

// The stream form with a tag that is no item kind right after the header.
std::string UnknownTag()
{
    // Reading gets past the header here and fails at the first item, a later stage than with
    // NotAContainer. The explicit length again keeps the zero bytes.
    return std::string("\0\0\0\x01\0\0\0\x01\0\0\x00\x63\0\0\0\x01", 16);
}

// The framework file: string list 200 (entry 12 with texts under 1 and 2; entry 13 with its
// enum name), binary record 500 (a blob with zero bytes in it, a file name), version record
// 1 (every text key, the icon id, key 40), and damaged records of each type under 900 and 901.
class RecordTest : public ResourceFileTest {
protected:
    // Builds one container per record type in memory, turns them into bytes with StreamBytes and
    // hands these to OpenFramework as resources. The base class goes first because the steps below
    // rely on its set-up.
    void SetUp() override
    {
        ResourceFileTest::SetUp();
        CB_LLArray strings;
        FillStringList(strings, 200, {{12, {{1, "Eins"}, {2, "One"}}}});
        // An entry of a string list is an array under key 3, with its ID under 5, its enum name
        // under 4 and its texts in an array under 6, where the language is the key. Entry 13 gets
        // no array 6, so asking for its text must answer missing.
        CB_LLArray* named = strings.InsArray(3, 0);
        named->AddInt32(5, 13);
        named->InsCString(4, T("kHello"));

        CB_LLArray binary;
        binary.AddInt32(1, 500);
        binary.InsCString(2, T("kAboutMovie"));
        COS_Handle blob(const_cast<char*>(kBlob), sizeof kBlob, 0);
        binary.InsCStreamHandle(3, blob);
        // The blob is freed before the container is streamed below, so the item must hold its own
        // copy of the bytes.
        blob.Free();
        binary.InsCString(4, T("about.mov"));

        CB_LLArray vers;
        vers.InsCString(2, T("kVersion"));
        vers.InsCString(3, T("(c) Maker"));
        vers.InsCString(9, T("Quillmoor"));
        vers.InsCString(11, T("qmd"));
        vers.AddInt32(12, 128);
        vers.InsCString(13, T("APPL"));
        vers.InsCString(14, T("QMRL"));
        vers.InsCString(15, T(kSubVersion));
        vers.InsCString(16, T("r42"));
        // Has no getter of its own and is read by key through GetVERS_INFO; the negative value
        // checks that the sign survives the stream.
        vers.AddInt32(40, -7);

        // The damaged records use the same two IDs for every type, which lets one table of load
        // cases serve the three record classes.
        OpenFramework({{kXSTR, 200, StreamBytes(strings)},
                       {kXBIN, 500, StreamBytes(binary)},
                       {kXVER, 1, StreamBytes(vers)},
                       {kXSTR, 900, NotAContainer()},
                       {kXBIN, 900, NotAContainer()},
                       {kXVER, 900, NotAContainer()},
                       {kXSTR, 901, UnknownTag()},
                       {kXBIN, 901, UnknownTag()},
                       {kXVER, 901, UnknownTag()}});
    }

    // Code that took this for a C string would stop after the Q; the full 7 bytes have to survive.
    static constexpr char kBlob[] = {'Q', 0, 'M', '\xFF', 0, 0, 'x'};
};

// Builds the string from the handle's size, so zero bytes inside the block count in comparisons; a
// null handle gives a marker text.
std::string HandleBytes(COS_Handle& h)
{
    if (h.Get_OS_Handle() == nullptr)
        return "<none>";
    return std::string(*h.Get_OS_Handle(), static_cast<size_t>(h.GetSize()));
}

// --- String lists ---------------------------------------------------------------------------

TEST_F(RecordTest, StringListTextsFollowTheLanguageAndItsFallback)
{
    COS_StringResource list;
    ASSERT_EQ(list.LoadFromResource(200), 0);
    CString s(T("stale"));
    EXPECT_EQ(list.GetText(12, s, 2), 0);
    EXPECT_STREQ(s.Get(), "One");
    // Entry 12 has texts under 1 and 2 but none under 3, so the text under 1 is taken.
    EXPECT_EQ(list.GetText(12, s, 3), 0);
    EXPECT_STREQ(s.Get(), "Eins") << "a language without a text takes the fallback";
    UseLanguage(3);
    // Two steps meet here: 1 is replaced by the current language 3, and 3 has no text, so the
    // fallback under 1 answers. With language 2 current, the same call finds "One" directly.
    EXPECT_EQ(list.GetText(12, s, 1), 0);
    EXPECT_STREQ(s.Get(), "Eins") << "1 stands for the current language, here 3";
    UseLanguage(2);
    EXPECT_EQ(list.GetText(12, s, 1), 0);
    EXPECT_STREQ(s.Get(), "One");

    // A failed lookup also empties the string, so an earlier text cannot be mistaken for the
    // answer.
    EXPECT_EQ(list.GetText(99, s, 2), kZIMErr_Missing);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(list.GetText(13, s, 2), kZIMErr_Missing) << "an entry without texts";
    EXPECT_EQ(list.GetTextEnum(13, s), 0);
    EXPECT_STREQ(s.Get(), "kHello");
    // The reverse of entry 13: this entry has texts but no enum name.
    EXPECT_EQ(list.GetTextEnum(12, s), kZIMErr_Missing);
    EXPECT_STREQ(s.Get(), "");
    long id = 0;
    EXPECT_EQ(list.GetResID(id), 0);
    EXPECT_EQ(id, 200);
}

TEST_F(RecordTest, SetTextAppendsOneEntryAndReplacesItsText)
{
    COS_StringResource list;
    CString s;
    // A list that was never loaded or named answers a default name and no error.
    EXPECT_EQ(list.GetResEnum(s), 0);
    EXPECT_STREQ(s.Get(), "Unnamed");

    // The ID is unknown, so SetText appends an entry, which is then checked in the raw container:
    // its ID under key 5, its text in array 6 under language 2.
    EXPECT_EQ(list.SetText(7, T("x"), 2), 0);
    CB_LLArray* entry = list.FindItemByID(7);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetAsInt32(5)->Get()->Get(), 7);
    ASSERT_NE(entry->GetAsArray(6), nullptr);
    EXPECT_STREQ(entry->GetAsArray(6)->GetAsChar(2), "x");

    EXPECT_EQ(list.SetText(7, T("y"), 2), 0);
    EXPECT_EQ(list.FindItemByID(7), entry) << "the same entry";
    // Still one text, so the second call replaced the first instead of adding another under the
    // same language.
    EXPECT_EQ(entry->GetAsArray(6)->Count(), 1);
    EXPECT_STREQ(entry->GetAsArray(6)->GetAsChar(2), "y");

    UseLanguage(2);
    // Storing follows the same rule as reading: 1 becomes the current language 2, so the text
    // under 2 is replaced.
    EXPECT_EQ(list.SetText(7, T("current"), 1), 0);
    EXPECT_STREQ(entry->GetAsArray(6)->GetAsChar(2), "current") << "1 stores under the current language";
    EXPECT_EQ(list.SetText(8, T("z"), 3), 0);
    EXPECT_EQ(list.SetTextEnum(8, T("kZed")), 0);
    EXPECT_EQ(list.GetTextEnum(8, s), 0);
    EXPECT_STREQ(s.Get(), "kZed");
    EXPECT_EQ(list.GetText(8, s, 3), 0);
    EXPECT_STREQ(s.Get(), "z");
    // A null entry is answered with an error, so the result of a failed FindItemByID can be passed
    // on.
    EXPECT_EQ(list.ItemSetText(nullptr, T("lost"), 2), kZIMErr_Missing);

    // Starts the list afresh with ID 31. The pointer entry belongs to the old contents and is not
    // used after this call.
    EXPECT_EQ(list.NewStringResource(31), 0);
    EXPECT_EQ(list.FindItemByID(7), nullptr) << "a new list holds no entries";
    long id = 0;
    EXPECT_EQ(list.GetResID(id), 0);
    EXPECT_EQ(id, 31);
    EXPECT_EQ(list.GetResEnum(s), 0);
    EXPECT_STREQ(s.Get(), "Unnamed");
}

// --- Loading: what each record class does with missing and damaged records -------------------

struct LoadCase {
    short id;
    short err;
};
// ID 404 names no resource, while 900 and 901 are found but cannot be read, one for its header and
// one for its first item; both of those give the same error.
const LoadCase kLoads[] = {{404, kZIMErr_NotFound}, {900, kZIMErr_BadStream}, {901, kZIMErr_BadStream}};

TEST_F(RecordTest, FailedLoadsKeepTheRecordAlreadyHeld)
{
    for (const LoadCase& c : kLoads) {
        COS_StringResource list;
        // A good load comes first in each round, so there is something to lose. The load that
        // follows must prove the new data readable before it gives up the held record.
        ASSERT_EQ(list.LoadFromResource(200), 0);
        // Cleared so that the code read back below can only come from the load under test.
        ZIM_ClearError();
        EXPECT_EQ(list.LoadFromResource(c.id), c.err) << c.id;
        EXPECT_EQ(ZIM_GetError(), c.err) << "logged, " << c.id;
        CString s;
        EXPECT_EQ(list.GetText(12, s, 2), 0) << c.id;
        EXPECT_STREQ(s.Get(), "One") << c.id;

        COS_BinaryResource binary;
        ASSERT_EQ(binary.LoadFromResource(500), 0);
        EXPECT_EQ(binary.LoadFromResource(c.id), c.err) << c.id;
        CTmpHandle data;
        EXPECT_EQ(binary.GetBinaryData(data), 0) << c.id;
        EXPECT_EQ(HandleBytes(data), std::string(kBlob, sizeof kBlob)) << c.id;

        COS_VersResource vers;
        ASSERT_EQ(vers.LoadFromResource(1), 0);
        EXPECT_EQ(vers.LoadFromResource(c.id), c.err) << c.id;
        EXPECT_EQ(vers.GetSubVersionInfoTag(s), 0) << c.id;
        EXPECT_STREQ(s.Get(), kSubVersion) << c.id;
    }
}

TEST_F(RecordTest, BinaryIdsBeyondSixteenBitsNameNoResource)
{
    COS_BinaryResource binary;
    // Resource IDs have 16 bits: 66036 and -65036 would both be cut down to 500, which exists. The
    // load must refuse them before narrowing, or it would return the wrong record.
    EXPECT_EQ(binary.LoadFromResource(500 + 65536), kZIMErr_NotFound);
    EXPECT_EQ(binary.LoadFromResource(500 - 65536), kZIMErr_NotFound);
    CTmpHandle data;
    EXPECT_EQ(binary.GetBinaryData(data), kZIMErr_Missing);
}

TEST_F(RecordTest, LoadingReplacesTheEarlierRecord)
{
    COS_StringResource list;
    // Entry 7 exists only in memory, so its absence after the load shows that the contents are
    // replaced and not merged.
    ASSERT_EQ(list.SetText(7, T("mine"), 2), 0);
    ASSERT_EQ(list.LoadFromResource(200), 0);
    EXPECT_EQ(list.FindItemByID(7), nullptr);
    ASSERT_NE(list.FindItemByID(12), nullptr);

    COS_VersResource vers;
    CString note(T("mine"));
    ASSERT_EQ(vers.Set_VERS_Productname(note), 0);
    ASSERT_EQ(vers.SetVERS_INFO(77, 5), 0);
    ASSERT_EQ(vers.LoadFromResource(1), 0);
    // A value the record does not hold, to show that a missing key leaves the caller's variable
    // alone. This differs from the string getters, which empty their result.
    long value = 123;
    EXPECT_EQ(vers.GetVERS_INFO(77, value), kZIMErr_Missing);
    EXPECT_EQ(value, 123);
    CString s;
    EXPECT_EQ(vers.Get_VERS_Productname(s), 0);
    EXPECT_STREQ(s.Get(), "Quillmoor");
}

// --- Binary records -------------------------------------------------------------------------

TEST_F(RecordTest, BinaryDataComesOutByteForByte)
{
    COS_BinaryResource binary;
    // Holds bytes beforehand so that the failed call can be seen to leave the handle unchanged.
    CTmpHandle data(const_cast<char*>("old"), 3);
    EXPECT_EQ(binary.GetBinaryData(data), kZIMErr_Missing) << "a new record holds no data";
    EXPECT_EQ(HandleBytes(data), "old") << "the handle is unchanged";

    ASSERT_EQ(binary.LoadFromResource(500), 0);
    // The handle in use is refilled and its size follows the data, from 3 bytes to 7 here and to 9
    // after SetBinaryData.
    EXPECT_EQ(binary.GetBinaryData(data), 0);
    EXPECT_EQ(HandleBytes(data), std::string(kBlob, sizeof kBlob));
    CString s;
    EXPECT_EQ(binary.GetBinaryFileName(s), 0);
    EXPECT_STREQ(s.Get(), "about.mov");
    EXPECT_EQ(binary.GetResEnum(s), 0);
    EXPECT_STREQ(s.Get(), "kAboutMovie");
    long id = 0;
    EXPECT_EQ(binary.GetResID(id), 0);
    EXPECT_EQ(id, 500);

    CTmpHandle other(const_cast<char*>("new bytes"), 9);
    EXPECT_EQ(binary.SetBinaryData(other), 0);
    EXPECT_EQ(binary.GetBinaryData(data), 0);
    EXPECT_EQ(HandleBytes(data), "new bytes");
}

TEST_F(RecordTest, UnnamedBinaryRecordIsNamedAfterItsId)
{
    COS_BinaryResource binary;
    ASSERT_EQ(binary.NewResource(4), 0);
    CString s;
    EXPECT_EQ(binary.GetResEnum(s), 0);
    // The default name is made from the ID given to NewResource, unlike the plain default of a
    // string list, and gives way once a name is set.
    EXPECT_STREQ(s.Get(), "Unnamed (4)");
    EXPECT_EQ(binary.SetResEnum(T("kFour")), 0);
    EXPECT_EQ(binary.GetResEnum(s), 0);
    EXPECT_STREQ(s.Get(), "kFour");
}

// --- Version records ------------------------------------------------------------------------

typedef short (COS_VersResource::*VersTextGetter)(CString&);
// Holds a getter as a member pointer, so one loop can call it on a full record, an empty one and
// one without a container.
struct VersTextCase {
    VersTextGetter get;
    const char* name;
    const char* text;
};
const VersTextCase kVersTexts[] = {
    {&COS_VersResource::GetResEnum, "enum", "kVersion"},
    {&COS_VersResource::GetVERS_Copyright, "copyright", "(c) Maker"},
    {&COS_VersResource::Get_VERS_Productname, "product", "Quillmoor"},
    {&COS_VersResource::GetDocumentExtension, "extension", "qmd"},
    {&COS_VersResource::GetCFBundlePackageType, "package type", "APPL"},
    {&COS_VersResource::GetCFBundleSignature, "signature", "QMRL"},
    {&COS_VersResource::GetSubVersionInfoTag, "sub-version", kSubVersion},
    {&COS_VersResource::GetResourceVersionTag, "resource version", "r42"},
};

TEST_F(RecordTest, VersionRecordTextsAndNumbers)
{
    COS_VersResource vers;
    ASSERT_EQ(vers.LoadFromResource(1), 0);
    for (const VersTextCase& c : kVersTexts) {
        // Filled beforehand, so a getter that returned without writing the string would fail the
        // comparison.
        CString s(T("stale"));
        // The parentheses around the member access are required, because a call binds more tightly
        // than the .* operator.
        EXPECT_EQ((vers.*c.get)(s), 0) << c.name;
        EXPECT_STREQ(s.Get(), c.text) << c.name;
    }
    long value = 0;
    EXPECT_EQ(vers.GetAppIconResID(value), 0);
    EXPECT_EQ(value, 128);
    EXPECT_EQ(vers.GetVERS_INFO(40, value), 0);
    EXPECT_EQ(value, -7);

    // A record without the keys: the texts come back empty and without an error.
    COS_VersResource empty;
    // A new record has a container that lacks the keys, which counts as success with an empty
    // text. After Init, in the next test, there is no container and the same getters report
    // missing.
    for (const VersTextCase& c : kVersTexts) {
        CString s(T("stale"));
        EXPECT_EQ((empty.*c.get)(s), 0) << c.name;
        EXPECT_STREQ(s.Get(), "") << c.name;
    }
}

TEST_F(RecordTest, RecordsWithoutAContainerAnswerMissing)
{
    COS_VersResource vers;
    ASSERT_EQ(vers.LoadFromResource(1), 0);
    // Init drops the container and with it everything loaded, so reading, setting and file access
    // must all report missing instead of following a null pointer.
    vers.Init();
    for (const VersTextCase& c : kVersTexts) {
        CString s(T("stale"));
        EXPECT_EQ((vers.*c.get)(s), kZIMErr_Missing) << c.name;
        EXPECT_STREQ(s.Get(), "") << c.name;
    }
    CString text(T("t"));
    EXPECT_EQ(vers.SetSubVersionInfoTag(text), kZIMErr_Missing);
    EXPECT_EQ(vers.SetVERS_INFO(40, 1), kZIMErr_Missing);
    EXPECT_EQ(vers.WriteToFile(1), kZIMErr_Missing);
    // Unlike LoadFromResource, reading a file adds to the container already there, so it cannot
    // work without one.
    EXPECT_EQ(vers.LoadFromFile(1), kZIMErr_Missing);
    // Loading gives the record a container again.
    ASSERT_EQ(vers.LoadFromResource(1), 0);
    EXPECT_EQ(vers.GetSubVersionInfoTag(text), 0);
    EXPECT_STREQ(text.Get(), kSubVersion);

    COS_StringResource list;
    list.Init();
    CString s;
    EXPECT_EQ(list.GetText(12, s, 2), kZIMErr_Missing);
    EXPECT_EQ(list.SetText(12, T("x"), 2), kZIMErr_Missing);
    EXPECT_EQ(list.SetTextEnum(12, T("k")), kZIMErr_Missing);
    EXPECT_EQ(list.GetResEnum(s), kZIMErr_Missing);
    // Gives the list a new container, after which the SetText that failed above succeeds.
    EXPECT_EQ(list.CreateDefaultResourceData(), 0);
    EXPECT_EQ(list.SetText(12, T("x"), 2), 0);
}

// --- Copies and files -----------------------------------------------------------------------

TEST_F(RecordTest, RecordMadeFromAContainerOwnsADeepCopy)
{
    CB_LLArray source;
    FillStringList(source, 5, {{1, {{1, "before"}}}});
    COS_StringResource list(source);
    ASSERT_FALSE(list.IsConstructFailed());
    // Changes the text two arrays deep in the source. A copy that shared its nested arrays would
    // answer "after".
    source.GetAsArray(3)->GetAsArray(6)->SetWithCString(1, T("after"));
    CString s;
    EXPECT_EQ(list.GetText(1, s, 1), 0);
    EXPECT_STREQ(s.Get(), "before");

    CB_LLArray vers;
    vers.InsCString(15, T(kSubVersion));
    COS_VersResource copy(vers);
    // Deleting the item from the source must leave the copy's key 15 in place.
    vers.DeleteItem(15);
    EXPECT_EQ(copy.GetSubVersionInfoTag(s), 0);
    EXPECT_STREQ(s.Get(), kSubVersion);
}

// The folder callback receives just the string to fill, so the test passes it the path through
// this static.
std::string& ApplicationFolder()
{
    static std::string folder;
    return folder;
}
void AnswerApplicationFolder(CString& out)
{
    out.Set(T(ApplicationFolder().c_str()));
}

TEST_F(RecordTest, RecordFilesLieNextToTheApplicationAndAppendWhenRead)
{
    char colon[PATH_MAX];
    ASSERT_EQ(QMPosixToColonPath(mDir.c_str(), colon, sizeof colon), noErr);
    ApplicationFolder() = colon;
    // Record paths start with a colon themselves. A second one in front would make "::", which in
    // a colon path means the parent folder.
    if (!ApplicationFolder().empty() && ApplicationFolder().back() == ':')
        ApplicationFolder().pop_back();
    ZIM_FrameworkFolders folders = {nullptr, nullptr, AnswerApplicationFolder, nullptr, nullptr};
    ZIM_SetFrameworkFolders(&folders);
    ASSERT_EQ(mkdir((mDir + "/BinaryResources").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((mDir + "/VersResources").c_str(), 0755), 0);

    COS_BinaryResource binary;
    ASSERT_EQ(binary.LoadFromResource(500), 0);
    ASSERT_EQ(binary.WriteToFile(500), 0);
    struct stat st;
    // The ID becomes the file name, and the check uses the POSIX path to show where the file
    // really lies.
    EXPECT_EQ(stat((mDir + "/BinaryResources/500.xdlg").c_str(), &st), 0);

    COS_BinaryResource fromFile;
    ASSERT_EQ(fromFile.LoadFromFile(500), 0);
    CTmpHandle data;
    EXPECT_EQ(fromFile.GetBinaryData(data), 0);
    EXPECT_EQ(HandleBytes(data), std::string(kBlob, sizeof kBlob));
    // A second read appends the file's items again: written back, the record holds each twice.
    ASSERT_EQ(fromFile.LoadFromFile(500), 0);
    // Written under another ID so that the file of record 500 stays as it was.
    ASSERT_EQ(fromFile.WriteToFile(502), 0);
    // Opened as a raw container, because the record's getters look up one item by key and would
    // not show the duplicates.
    CB_LLArray doubled(T(":BinaryResources:502.xdlg"));
    ASSERT_FALSE(doubled.IsConstructFailed());
    long blobs = 0;
    // Key 3 holds the blob, so this counts how many times the blob is stored.
    for (CB_LLItem* p = doubled.GetFirst(); p != nullptr; p = p->GetNext())
        blobs += static_cast<CX_LLTypeBase*>(p)->GetID() == 3 ? 1 : 0;
    EXPECT_EQ(blobs, 2);
    // The record has four items, keys 1 to 4, and two reads give 4 + 4 = 8.
    EXPECT_EQ(doubled.Count(), 8);

    COS_VersResource vers;
    ASSERT_EQ(vers.LoadFromResource(1), 0);
    ASSERT_EQ(vers.WriteToFile(3), 0);
    COS_VersResource versFromFile;
    ASSERT_EQ(versFromFile.LoadFromFile(3), 0);
    // The second read doubles the items here as well, yet a lookup by key still answers a single
    // complete text.
    ASSERT_EQ(versFromFile.LoadFromFile(3), 0);
    CString s;
    EXPECT_EQ(versFromFile.GetSubVersionInfoTag(s), 0);
    EXPECT_STREQ(s.Get(), kSubVersion);

    EXPECT_NE(fromFile.LoadFromFile(501), 0) << "no such file";
}

}  // namespace
