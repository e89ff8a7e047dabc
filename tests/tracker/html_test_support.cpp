// html_test_support.cpp — the HTML tests' bundle: fragments, labels, texts and page images.
#include "html_test_support.h"

#include "cf_test_support.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"

namespace html_test {

// These are arrays rather than pointers so that sizeof yields their length; SetUp takes one off
// for the terminator, so the bullet's 15 bytes are stored as 14.
const char kBackgroundBytes[] = "\xFF\xD8\xFF\xE0 background\xFF\xD9";
const char kBulletBytes[] = "GIF89a bullet;";

namespace {

using tracker_test::ListText;

// Fragments (20003), labels (20004), settings texts (20002) and the product's texts (20001)
// the pages use; Mac Roman where a letter is not ASCII.
const ListText kHtmlTexts[] = {
    {20003, 0,
     "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><!-- ___REFRESHTAG___ --><title>Info</title></head>\n"
     "<body background=\"verlauf_Hintergrund.jpg\"><table>\n", nullptr},
    {20003, 1, "<tr><td class=\"l\">___TABLEROWVALUE1___</td><td>___TABLEROWVALUE2___</td></tr>\n", nullptr},
    {20003, 2, "</table></body></html>\n", nullptr},
    {20003, 3,
     "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Settings</title></head>\n<body><ul>\n", nullptr},
    {20003, 4, "<li><img src=\"bulletBig.gif\" alt=\"\">___TABLEROWVALUE___</li>\n", nullptr},
    {20003, 5, "</ul></body></html>\n", nullptr},
    {20003, 6, "<meta http-equiv=\"refresh\" content=\"1\">", nullptr},
    {20003, 7, "<li class=\"free\">___TABLEROWVALUE___</li>\n", nullptr},
    {20003, 8, "<li class=\"red\">___TABLEROWVALUE___</li>\n", nullptr},
    {20004, 0, "Page", nullptr},
    {20004, 1, "Layer", nullptr},
    {20004, 2, "File size", nullptr},
    {20004, 3, "Gr\x9A\xA7" "e", nullptr},  // "Größe"
    {20004, 4, "Resolution", nullptr},
    {20004, 5, "Modified", nullptr},
    {20004, 6, "Colour model", nullptr},
    {20004, 7, "Format", nullptr},
    {20004, 8, "Path", nullptr},
    {20004, 9, "Kind", nullptr},
    {20001, 26, "Relinking %ld of %ld", nullptr},
    {20001, 27, "Preview %ld of %ld", nullptr},
    {20001, 32, "Searching in", nullptr},
    {20001, 33, "Last match", nullptr},
    {20001, 34, "Making preview", nullptr},
    {20001, 37, "Information %ld of %ld", nullptr},
    {20001, 38, "Reading information", nullptr},
    {20001, 42, "embedded", nullptr},
    {20001, 45, "Folder %ld of %ld", nullptr},
    {20001, 54, "The HTML folder \"%s\" cannot be used.", nullptr},
    {20001, 55, "The temporary folder \"%s\" cannot be written.", nullptr},
    {20001, 58, "The preview folder \"%s\" cannot be used.", nullptr},
    {20002, 30, "Wildcard:", nullptr},
    {20002, 31, "Search folders", nullptr},
    {20002, 32, "Matches: ", nullptr},
    {20002, 33, "Pattern: ", nullptr},
};

// Items of 20002 that hold no text above read "S<n>".
std::vector<ListText> AllTexts(std::vector<std::string>& keep)
{
    // The shared product texts come first and the HTML ones are appended. Nothing is merged, so an
    // id present in both tables would end up in the list twice.
    std::vector<ListText> all(tracker_test::kProductTexts,
                              tracker_test::kProductTexts + tracker_test::kProductTextCount);
    // A null English text falls back to the German one, so ListBytes has a string for both
    // languages.
    for (const ListText& t : kHtmlTexts)
        all.push_back({t.list, t.id, t.german, t.english != nullptr ? t.english : t.german});
    // The result holds raw pointers into these strings. They are taken only in the second loop,
    // once keep has stopped growing, and the caller has to leave keep alive and unchanged for as
    // long as it uses the result.
    keep.reserve(40);
    for (long n = 0; n <= 35; ++n) {
        if (n >= 30 && n <= 33)
            continue;
        keep.push_back("S" + std::to_string(n));
    }
    // k is the position in keep, which has no entries for the skipped 30 to 33: n = 29 reads
    // keep[29], while n = 34 reads keep[30], which is "S34". Both loops must therefore skip the
    // same numbers.
    size_t k = 0;
    for (long n = 0; n <= 35; ++n) {
        if (n >= 30 && n <= 33)
            continue;
        all.push_back({20002, n, keep[k].c_str(), keep[k].c_str()});
        ++k;
    }
    return all;
}

// Packs one text list into a record: the list id under 1, then for each text of that list an entry
// under 3, with its id under 5 and a nested array under 6 holding German as 1 and English as 2.
std::string ListBytes(const std::vector<ListText>& texts, long list)
{
    CB_LLArray record;
    record.AddInt32(1, list);
    for (const ListText& t : texts) {
        if (t.list != list)
            continue;
        CB_LLArray* entry = record.InsArray(3, 0);
        entry->AddInt32(5, t.id);
        CB_LLArray* lang = entry->InsArray(6, 0);
        lang->InsCString(1, const_cast<char*>(t.german));
        lang->InsCString(2, const_cast<char*>(t.english));
    }
    CTmpHandle bytes;
    EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&record));
    // The length is passed explicitly because the flattened record may contain zero bytes, at
    // which a plain C string copy would stop.
    return std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
}

// Wraps raw bytes in a record of their own, the id under 1 and the data under 3, flattened the
// same way as a text list.
std::string BinaryBytes(long id, const char* data, size_t size)
{
    CB_LLArray record;
    record.AddInt32(1, id);
    CTmpHandle blob(const_cast<char*>(data), static_cast<long>(size));
    record.SetCOS_Handle(3, blob);
    CTmpHandle bytes;
    EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&record));
    return std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
}

// Replaces or adds a resource in the current resource file, the only one Get1Resource searches, so
// the target file must be open and current.
void PutResource(unsigned int type, long id, const std::string& data)
{
    Handle old = Get1Resource(type, static_cast<short>(id));
    if (old != nullptr) {
        // Once removed from the map the old handle belongs to the caller, so it is disposed of
        // here; removing it first also keeps the id from occurring twice.
        RemoveResource(old);
        DisposeHandle(old);
    }
    Handle h = NewHandle(static_cast<Size>(data.size()));
    ASSERT_NE(h, nullptr);
    memcpy(*h, data.data(), data.size());
    // From here the resource map owns the handle, which is why it is not disposed of.
    AddResource(h, type, static_cast<short>(id), nullptr);
    ASSERT_EQ(ResError(), noErr);
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Golden(const std::string& name)
{
    return ReadFile(std::string(QM_TEST_FIXTURES) + "/html/" + name);
}

// The base SetUp runs first because the path is built from mRoot. The resources are then written
// into the bundle's file, which is updated and closed before a test starts the product.
void HtmlTest::SetUp()
{
    TrackerTest::SetUp();
    std::string path = mRoot + "/Quillmoor.xdll/Contents/Resources/Quillmoor.rsrc";
    short ref = QMOpenResFileAtPath(path.c_str(), 3);
    ASSERT_GT(ref, 0);
    // Declared in this scope so the strings outlive texts, which points into them.
    std::vector<std::string> keep;
    std::vector<ListText> texts = AllTexts(keep);
    for (long list : {20001L, 20002L, 20003L, 20004L})
        PutResource(0x58535452 /* 'XSTR' */, list, ListBytes(texts, list));
    PutResource(0x5842494E /* 'XBIN' */, 20002, BinaryBytes(20002, kBackgroundBytes, sizeof kBackgroundBytes - 1));
    PutResource(0x5842494E /* 'XBIN' */, 20003, BinaryBytes(20003, kBulletBytes, sizeof kBulletBytes - 1));
    UpdateResFile(ref);
    CloseResFile(ref);
}

// Any earlier host is destroyed by the reset, and the new one stays owned by the fixture, since
// Start receives only a plain pointer. The result is null when Start fails, and the language is
// then left unset.
CQuillmoorMain* HtmlTest::StartProduct(long hostType)
{
    mHost.reset(new host_sim::HostSim(hostType));
    CQuillmoorMain* app = Start(mHost.get());
    if (app != nullptr)
        app->AppSetlanguage(2, nullptr);
    return app;
}

}  // namespace html_test
