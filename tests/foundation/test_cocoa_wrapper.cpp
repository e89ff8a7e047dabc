// test_cocoa_wrapper.cpp — the Cocoa bridge: preferred language, system version, dictionary
// values and files, XML documents, XPath-backed queries and node text, safe parsing, and
// the release of everything it hands out.
#include <gtest/gtest.h>

#include "foundation/CocoaWrapper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <Foundation/Foundation.h>
#include <testing.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cf_test_support.h"
#include "qm_test_support.h"

namespace {

using qm_test::ScopedEnv;
using qm_test::Text;

// The text of a new string, which is released.
std::string Take(CFStringRef s)
{
    std::string t = Text(s);
    // CFRelease must not be given null, and some bridge calls tested here answer null, so a null
    // result has to pass through without a release.
    if (s != nullptr)
        CFRelease(s);
    return t;
}

// The caller owns the new string and must release it. The length is passed explicitly, so the
// bytes need no terminator.
CFStringRef Str(const std::string& utf8)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                   static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
}

// Every test checks that the bridge ends its pools and leaves nothing waiting in them.
class CocoaBridge : public ::testing::Test {
protected:
    // The count at the start is the baseline: objects may already be waiting in the run loop's
    // pool, so TearDown compares with this number rather than with zero.
    void SetUp() override { mPendingBefore = qm_testing::AutoreleasedObjectCount(); }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::AutoreleasePoolDepth(), 0);
        EXPECT_EQ(qm_testing::AutoreleasedObjectCount(), mPendingBefore);
    }

    // Parses xml; fails the test when it does not parse.
    ZIM_XmlDocRef Parse(const std::string& xml)
    {
        // The caller's string is released straight after the call, before the document is used, so
        // the document must not depend on this reference.
        CFStringRef text = Str(xml);
        short error = 0;
        ZIM_XmlDocRef doc = WrapperNSXMLDocument_initWithXMLString(&error, text, 0, nullptr);
        CFRelease(text);
        // A fatal ASSERT cannot be used in a function that returns a value, so after a failed
        // parse the test goes on with the null document that is returned here.
        EXPECT_NE(doc, nullptr) << xml;
        EXPECT_EQ(error, 0);
        return doc;
    }

    // Runs query against the document and answers each result as XML text.
    std::vector<std::string> QueryAsXml(ZIM_XmlDocRef doc, const std::string& query)
    {
        std::vector<std::string> found;
        CFStringRef q = Str(query);
        short error = 0;
        ZIM_XmlQueryRef results = Wrapper_ObjectsForXQuery(&error, q, doc, nullptr, nullptr, nullptr);
        CFRelease(q);
        EXPECT_EQ(error, 0) << query;
        // Each node handed out is a reference of its own and is released in the loop; null ends
        // it. After a failed query results is null, which also answers null, so the vector stays
        // empty.
        while (ZIM_XmlNodeRef node = Wrapper_NextObjectsNodeXQuery(results)) {
            found.push_back(Take(Wrapper_NodeAsXML(node)));
            Release(node);
        }
        Release(results);
        return found;
    }

    // Frees a reference the way the system does, then ends the deferred release at once.
    void Release(ZIM_XmlDocRef r) { Deferred([&] { Wrapper_Free_ZIM_XmlDocRef(r); }); }
    void Release(ZIM_XmlQueryRef r) { Deferred([&] { Wrapper_Free_ZIM_XmlQueryRef(r); }); }
    void Release(ZIM_XmlNodeRef r) { Deferred([&] { Wrapper_Free_ZIM_XmlNodeRef(r); }); }

    // Runs free with a pool of its own in place. The bridge's free calls only hand the object to
    // the current pool, and the release follows when this pool ends with the function. Without it
    // the object would wait in the run loop's pool and TearDown's count would not match.
    template <class F>
    void Deferred(F free)
    {
        CNSAutoreleasePoolMgr pool;
        free();
    }

    // Not const, because a test that drains the run loop's pool itself has to reset it.
    long mPendingBefore = 0;
};

// The tests address these nodes by position and count, so adding or moving an element changes
// their expected values. The hex escapes are the two UTF-8 bytes of an accented e; the letter t
// can follow directly because it is no hex digit, while a letter from a to f would be drawn into
// the escape.
const char kCatalog[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<catalog xmlns:x=\"urn:x\">\n"
    "  <item name=\"a\" size=\"10\">one</item>\n"
    "  <item name=\"b &amp; c\">two <b>bold</b></item>\n"
    "  <x:extra>\xC3\xA9t\xC3\xA9</x:extra>\n"
    "  <!-- note -->\n"
    "</catalog>";

}  // namespace

// --- System values

struct LanguageCase {
    // nullopt is a variable that is not set, which is a different case from one set to the empty
    // string.
    std::optional<std::string> language;
    std::optional<std::string> lang;
    const char* want;
};

// The rows cover the order of choice: the first entry of LANGUAGE wins over LANG, so "pt_BR:en_GB"
// with a German LANG gives "pt". An empty LANGUAGE falls back to LANG, "C" is skipped in favour of
// the next entry, and the region is cut off and the rest put in lower case, so "EN_us" gives "en".
// Where nothing usable is left, as with "POSIX" or "german1", the answer is "en".
const LanguageCase kLanguages[] = {
    {std::nullopt, std::string("de_DE.UTF-8"), "de"},
    {std::nullopt, std::string("fr_CH@euro"), "fr"},
    {std::string("pt_BR:en_GB"), std::string("de_DE.UTF-8"), "pt"},
    {std::string(""), std::string("EN_us"), "en"},
    {std::string("C:de"), std::nullopt, "de"},
    {std::nullopt, std::string("C"), "en"},
    {std::nullopt, std::string("POSIX"), "en"},
    {std::nullopt, std::string("german1"), "en"},
    {std::nullopt, std::nullopt, "en"},
};

TEST_F(CocoaBridge, PreferredLanguageIsTheFirstOfTheEnvironmentsLanguages)
{
    for (const LanguageCase& c : kLanguages) {
        // Both variables are set for each row, also when the row wants them absent, so the
        // language of the machine that runs the tests cannot slip into the result.
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Take(WrapperGetPreferredLanguage()), c.want)
            << "LANGUAGE=" << c.language.value_or("-") << " LANG=" << c.lang.value_or("-");
    }
}

TEST_F(CocoaBridge, LanguageListKeepsOrderAndDropsRepeats)
{
    // The regions are dropped before repeats are looked for: de_AT and de_DE both become "de",
    // then come "fr" and, from LANG, "en", which leaves three entries out of four.
    ScopedEnv language("LANGUAGE", std::string("de_AT:de_DE:fr"));
    ScopedEnv lang("LANG", std::string("en_US.UTF-8"));
    // The list is not released by this test; the pool takes whatever is deferred while it is made,
    // so that TearDown finds nothing left over.
    CNSAutoreleasePoolMgr pool;
    CFArrayRef list = static_cast<CFArrayRef>(
        NSUserDefaults::standardUserDefaults()->objectForKey(CFSTR("AppleLanguages")));
    // Fatal on a mismatch, since reading an index past the end of a CFArray is not allowed.
    ASSERT_EQ(CFArrayGetCount(list), 3);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, 0))), "de");
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, 1))), "fr");
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, 2))), "en");
}

struct VersionCase {
    std::optional<std::string> setting;
    long major, minor, patch;  // -1: left as the caller set it
};

// A part that the setting lacks leaves its output alone, so "11" writes only the major number. A
// part is read up to its first character that is no digit: "5b" gives 5 and "x" gives 0, and the
// parts after it are still read. A fourth part is ignored, and an unset or empty setting gives
// 10.5.8. The last row holds characters that are markup in XML, which must not spoil the property
// list the version is read from.
const VersionCase kVersions[] = {
    {std::nullopt, 10, 5, 8},
    {std::string(""), 10, 5, 8},
    {std::string("10.5"), 10, 5, -1},
    {std::string("10.4.11"), 10, 4, 11},
    {std::string("11"), 11, -1, -1},
    {std::string("10.6.2.9"), 10, 6, 2},
    {std::string("10.x.3"), 10, 0, 3},
    {std::string("10.5b.1"), 10, 5, 1},
    {std::string("<&>"), 0, -1, -1},
};

TEST_F(CocoaBridge, VersionComesFromTheSystemVersionFileMadeFromTheSetting)
{
    for (const VersionCase& c : kVersions) {
        ScopedEnv version("QM_OS_VERSION", c.setting);
        // Reset for every row, so that -1 afterwards proves the output was not written and is not
        // a value left by the row before.
        long major = -1, minor = -1, patch = -1;
        EXPECT_EQ(WrapperGetOSVersion(&major, &minor, &patch), 0);
        EXPECT_EQ(major, c.major) << c.setting.value_or("(unset)");
        EXPECT_EQ(minor, c.minor) << c.setting.value_or("(unset)");
        EXPECT_EQ(patch, c.patch) << c.setting.value_or("(unset)");
    }
    // The row settings are gone by now and the version depends on the surrounding environment, so
    // only the result code is checked.
    long major = -1;
    EXPECT_EQ(WrapperGetOSVersion(&major, nullptr, nullptr), 0);  // outputs may be left out
}

TEST_F(CocoaBridge, SystemVersionFileIsAPropertyListThatCannotBeOverwritten)
{
    ScopedEnv version("QM_OS_VERSION", std::string("10.4.2"));
    CNSAutoreleasePoolMgr pool;
    CFStringRef path = CFSTR("/System/Library/CoreServices/SystemVersion.plist");
    CFDictionaryRef info = NSDictionary::dictionaryWithContentsOfFile(path);
    // Fatal, because CFDictionaryGetValue cannot be called on a null dictionary.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFDictionaryGetValue(info, CFSTR("ProductVersion")))), "10.4.2");
    // The dictionary is a valid one that was just read from this path, so the failure comes from
    // the path and not from the content.
    EXPECT_EQ(WrapperDumpNSDictionary(path, info), -108);
}

TEST_F(CocoaBridge, DictionaryValueAsText)
{
    // With these callbacks the dictionary retains its values: each object created below then has
    // two references, the test's and the dictionary's.
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    int32_t fortyTwo = 42;
    // This value has an exact binary form, so the expected text "-2.5" does not depend on how
    // digits are rounded.
    double half = -2.5;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &fortyTwo);
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
    CFStringRef s = Str("Quillmoor");
    const UInt8 raw[] = {1, 2};
    CFDataRef d = CFDataCreate(nullptr, raw, 2);
    CFDictionarySetValue(dict, CFSTR("number"), n);
    CFDictionarySetValue(dict, CFSTR("real"), r);
    CFDictionarySetValue(dict, CFSTR("string"), s);
    CFDictionarySetValue(dict, CFSTR("data"), d);
    CFDictionarySetValue(dict, CFSTR("flag"), kCFBooleanTrue);

    // A number comes back as a new string owned by the caller.
    CFStringRef number = WrapperCFDictionaryGetValueIfPresent(dict, CFSTR("number"));
    ASSERT_NE(number, nullptr);
    // One reference means the string belongs to the caller alone, and the release in Take frees
    // it.
    EXPECT_EQ(CFGetRetainCount(number), 1);
    EXPECT_EQ(Take(number), "42");
    EXPECT_EQ(Take(WrapperCFDictionaryGetValueIfPresent(dict, CFSTR("real"))), "-2.5");

    // A string comes back as itself, still the dictionary's: its count does not change.
    long before = CFGetRetainCount(s);
    // The pointers are compared, not the text. Ownership thus depends on the kind of value: the
    // text of a number must be released by the caller, while a string must not be, or the
    // dictionary would lose its own reference.
    EXPECT_EQ(WrapperCFDictionaryGetValueIfPresent(dict, CFSTR("string")), s);
    EXPECT_EQ(CFGetRetainCount(s), before);

    // Data and booleans have no text form here and are answered like a missing key, so null alone
    // does not tell whether the key exists.
    EXPECT_EQ(WrapperCFDictionaryGetValueIfPresent(dict, CFSTR("data")), nullptr);
    EXPECT_EQ(WrapperCFDictionaryGetValueIfPresent(dict, CFSTR("flag")), nullptr);
    EXPECT_EQ(WrapperCFDictionaryGetValueIfPresent(dict, CFSTR("absent")), nullptr);
    EXPECT_EQ(WrapperCFDictionaryGetValueIfPresent(nullptr, CFSTR("number")), nullptr);
    EXPECT_EQ(WrapperCFDictionaryGetValueIfPresent(dict, nullptr), nullptr);
    EXPECT_EQ(CFGetRetainCount(n), 2);  // the dictionary's value is never released here

    // The casts give the list a single element type; without them the braces could not form an
    // initializer list.
    for (CFTypeRef o : {static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(n), static_cast<CFTypeRef>(r),
                        static_cast<CFTypeRef>(s), static_cast<CFTypeRef>(d)})
        CFRelease(o);
}

TEST_F(CocoaBridge, DumpWritesAPropertyListThatReadsBack)
{
    qm_test::TempFolder temp("cocoa", qm_test::TestTempBase());
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    std::string file = folder + "/dump.plist";
    CFStringRef path = Str(file);
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    int32_t seven = 7;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
    // The "<" has to be escaped in an XML property list, so reading the same text back checks the
    // escaping as well.
    CFDictionarySetValue(dict, CFSTR("Name"), CFSTR("a < b"));
    CFDictionarySetValue(dict, CFSTR("Count"), n);

    // Not atomic: an existing longer file is overwritten in place and cut to the new length.
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The filler is longer than the property list. If the file were not cut, the z's left behind
    // the closing tag would spoil it and its size would still be 4000.
    fputs(std::string(4000, 'z').c_str(), f);
    fclose(f);
    EXPECT_EQ(WrapperDumpNSDictionary(path, dict), 0);

    {
        // The dictionary read back is not owned by the test; the pool ends its life with this
        // block, so it must not be used after it.
        CNSAutoreleasePoolMgr pool;
        CFDictionaryRef back = NSDictionary::dictionaryWithContentsOfFile(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Text(static_cast<CFStringRef>(CFDictionaryGetValue(back, CFSTR("Name")))), "a < b");
        int32_t count = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(back, CFSTR("Count"))), kCFNumberSInt32Type,
                         &count);
        EXPECT_EQ(count, 7);
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 4000);
    // The mask of the process can only be read by setting it, so the lambda sets 0 and puts the
    // old value back at once. With a mask of 022 the expected mode is 0644, with 027 it is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~[] { mode_t m = umask(0); umask(m); return m; }());

    // Failures: a folder that does not exist, and a value that is no property list.
    CFStringRef missing = Str(folder + "/no/such/folder/x.plist");
    EXPECT_EQ(WrapperDumpNSDictionary(missing, dict), -108);
    // The control character 7 cannot appear in an XML 1.0 document, not even as a character
    // reference, so a dictionary holding it cannot be written as an XML property list.
    const UniChar bell[] = {7};
    CFStringRef control = CFStringCreateWithCharacters(nullptr, bell, 1);
    CFDictionarySetValue(dict, CFSTR("Bad"), control);
    std::string other = folder + "/bad.plist";
    CFStringRef otherPath = Str(other);
    EXPECT_EQ(WrapperDumpNSDictionary(otherPath, dict), -108);
    // A null path and a null dictionary are reported with the same code as the failures above; the
    // code does not tell the causes apart.
    EXPECT_EQ(WrapperDumpNSDictionary(nullptr, dict), -108);
    EXPECT_EQ(WrapperDumpNSDictionary(path, nullptr), -108);

    for (CFTypeRef o : {static_cast<CFTypeRef>(path), static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(n),
                        static_cast<CFTypeRef>(missing), static_cast<CFTypeRef>(control),
                        static_cast<CFTypeRef>(otherPath)})
        CFRelease(o);
}

// --- XML documents

TEST_F(CocoaBridge, ParseErrorGivesCodeAndAppendsItsText)
{
    CFStringRef bad = Str("<a>\n<b></a>");
    CFMutableStringRef errorText = CFStringCreateMutable(nullptr, 0);
    // Text already in the buffer shows that the message is appended and does not replace it.
    CFStringAppendCString(errorText, "earlier; ", kCFStringEncodingASCII);
    short error = 0;
    EXPECT_EQ(WrapperNSXMLDocument_initWithXMLString(&error, bad, 0, errorText), nullptr);
    EXPECT_NE(error, 0);
    std::string text = Text(errorText);
    // A search backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("earlier; Line 2: ", 0), 0u) << text;
    EXPECT_NE(text.find("mismatch"), std::string::npos) << text;

    // Error places are optional, and success leaves them untouched.
    EXPECT_EQ(WrapperNSXMLDocument_initWithXMLString(nullptr, bad, 0, nullptr), nullptr);
    CFStringRef good = Str("<a/>");
    // The value is arbitrary but not zero: success does not write 0 to the error place. Callers
    // must therefore clear it before the call if they want to read it afterwards.
    short untouched = 77;
    ZIM_XmlDocRef doc = WrapperNSXMLDocument_initWithXMLString(&untouched, good, 0, errorText);
    EXPECT_NE(doc, nullptr);
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(Text(errorText), text);
    EXPECT_EQ(WrapperNSXMLDocument_initWithXMLString(&error, nullptr, 0, nullptr), nullptr);
    Release(doc);
    CFRelease(bad);
    CFRelease(good);
    CFRelease(errorText);
}

TEST_F(CocoaBridge, DocumentLoadsFromAFileURLWithItsOptions)
{
    qm_test::TempFolder temp("cocoa", qm_test::TestTempBase());
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    // A space and a "#" are escaped in a URL, and a bare "#" would begin a fragment, so the file
    // is found only if the URL is turned back into a path correctly.
    std::string file = folder + "/a doc#1.xml";
    // The byte E9 is an accented e in ISO-8859-1, but followed by "<" it is not valid UTF-8, so
    // the file can only be read by following its declaration.
    ASSERT_NO_FATAL_FAILURE(qm_test::WriteFileBytes(
        file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r> <c><![CDATA[x]]></c>\n<d>caf\xE9</d></r>"));
    CFStringRef path = Str(file);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);

    struct OptionCase {
        unsigned long options;
        const char* blanks;
        const char* content;
    };
    // Without options the blank text nodes are dropped and the CDATA section turns into plain
    // text. With both options the space before c and the line break before d remain, which makes
    // two text nodes, and the section is written out as it was.
    const OptionCase cases[] = {
        {0, "0", "<c>x</c>"},
        {NSXMLNodePreserveWhitespace | NSXMLNodePreserveCDATA, "2", "<c><![CDATA[x]]></c>"},
    };
    for (const OptionCase& c : cases) {
        short error = 0;
        ZIM_XmlDocRef doc = WrapperNSXMLDocument_initWithContentsOfURL(&error, url, c.options, nullptr);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(QueryAsXml(doc, "count(/r/text())"), std::vector<std::string>{c.blanks});
        EXPECT_EQ(QueryAsXml(doc, "/r/c"), std::vector<std::string>{c.content});
        EXPECT_EQ(QueryAsXml(doc, "string(/r/d)"), std::vector<std::string>{"caf\xC3\xA9"});  // read as declared
        Release(doc);
    }

    // A missing file, and an address that is not a file, are errors; nothing is fetched.
    CFStringRef missingPath = Str(folder + "/missing.xml");
    CFURLRef missing = CFURLCreateWithFileSystemPath(nullptr, missingPath, kCFURLPOSIXPathStyle, false);
    // The address points at this machine, so even an attempt to fetch it would not leave the host.
    CFURLRef remote = CFURLCreateWithString(nullptr, CFSTR("http://127.0.0.1:9/a.xml"), nullptr);
    for (CFURLRef bad : {missing, remote}) {
        short error = 0;
        CFMutableStringRef errorText = CFStringCreateMutable(nullptr, 0);
        EXPECT_EQ(WrapperNSXMLDocument_initWithContentsOfURL(&error, bad, 0, errorText), nullptr);
        EXPECT_NE(error, 0);
        EXPECT_NE(CFStringGetLength(errorText), 0);
        CFRelease(errorText);
    }
    EXPECT_EQ(WrapperNSXMLDocument_initWithContentsOfURL(nullptr, nullptr, 0, nullptr), nullptr);

    for (CFTypeRef o : {static_cast<CFTypeRef>(path), static_cast<CFTypeRef>(url), static_cast<CFTypeRef>(missingPath),
                        static_cast<CFTypeRef>(missing), static_cast<CFTypeRef>(remote)})
        CFRelease(o);
}

TEST_F(CocoaBridge, StringParseKeepsWhiteSpaceAndCDataWhateverTheOptions)
{
    // Parse passes 0 as its options, the value with which loading from a URL drops blanks and
    // CDATA. From a string both stay: the space and the line break give the count of 2.
    ZIM_XmlDocRef doc = Parse("<r> <c><![CDATA[a<b]]></c>\n</r>");
    EXPECT_EQ(QueryAsXml(doc, "count(/r/text())"), std::vector<std::string>{"2"});
    EXPECT_EQ(QueryAsXml(doc, "/r"), std::vector<std::string>{"<r> <c><![CDATA[a<b]]></c>\n</r>"});
    Release(doc);
}

TEST_F(CocoaBridge, QueryReturnsNodesInDocumentOrder)
{
    ZIM_XmlDocRef doc = Parse(kCatalog);
    EXPECT_EQ(QueryAsXml(doc, "//item"),
              (std::vector<std::string>{"<item name=\"a\" size=\"10\">one</item>",
                                        "<item name=\"b &amp; c\">two <b>bold</b></item>"}));
    // An attribute result is written as name="value", with its value still escaped.
    EXPECT_EQ(QueryAsXml(doc, "//item/@name"), (std::vector<std::string>{"name=\"a\"", "name=\"b &amp; c\""}));
    // The star counts elements only, not the white space or the comment, so the third one is
    // x:extra. The namespace declaration stays on the catalog element and is not repeated in the
    // result.
    EXPECT_EQ(QueryAsXml(doc, "/catalog/*[3]"), std::vector<std::string>{"<x:extra>\xC3\xA9t\xC3\xA9</x:extra>"});
    EXPECT_EQ(QueryAsXml(doc, "//comment()"), std::vector<std::string>{"<!-- note -->"});
    EXPECT_EQ(QueryAsXml(doc, "//missing"), std::vector<std::string>{});
    // The string value joins the text of nested elements: "two " and "bold".
    EXPECT_EQ(QueryAsXml(doc, "string(//item[2])"), std::vector<std::string>{"two bold"});
    Release(doc);
}

TEST_F(CocoaBridge, QueryRunsAgainstTheFirstTargetGiven)
{
    ZIM_XmlDocRef doc = Parse(kCatalog);
    CFStringRef items = Str("//item[2]");
    CFStringRef relative = Str("b");
    // Shared by all the calls below. As success leaves it alone, the checks for 0 further down
    // cover every query made up to that point.
    short error = 0;
    ZIM_XmlQueryRef found = Wrapper_ObjectsForXQuery(&error, items, doc, nullptr, nullptr, nullptr);
    ZIM_XmlNodeRef second = Wrapper_NextObjectsNodeXQuery(found);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Wrapper_NextObjectsNodeXQuery(found), nullptr);
    EXPECT_EQ(Wrapper_NextObjectsNodeXQuery(found), nullptr);  // stays at the end

    // The node alone: the relative query runs from it.
    ZIM_XmlQueryRef fromNode = Wrapper_ObjectsForXQuery(&error, relative, nullptr, nullptr, second, nullptr);
    ZIM_XmlNodeRef bold = Wrapper_NextObjectsNodeXQuery(fromNode);
    EXPECT_EQ(Take(Wrapper_NodeAsXML(bold)), "<b>bold</b>");
    // The document comes before the node: from the document "b" finds nothing.
    ZIM_XmlQueryRef fromDoc = Wrapper_ObjectsForXQuery(&error, relative, doc, nullptr, second, nullptr);
    EXPECT_EQ(Wrapper_NextObjectsNodeXQuery(fromDoc), nullptr);
    // The element place comes before the node.
    ZIM_XmlQueryRef fromElement = Wrapper_ObjectsForXQuery(&error, relative, nullptr, second, bold, nullptr);
    ZIM_XmlNodeRef again = Wrapper_NextObjectsNodeXQuery(fromElement);
    EXPECT_EQ(Take(Wrapper_NodeAsXML(again)), "<b>bold</b>");
    EXPECT_EQ(error, 0);

    // No target: null, and no error reported.
    EXPECT_EQ(Wrapper_ObjectsForXQuery(&error, items, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Wrapper_NextObjectsNodeXQuery(nullptr), nullptr);

    for (ZIM_XmlNodeRef n : {second, bold, again})
        Release(n);
    for (ZIM_XmlQueryRef q : {found, fromNode, fromDoc, fromElement})
        Release(q);
    Release(doc);
    CFRelease(items);
    CFRelease(relative);
}

TEST_F(CocoaBridge, MalformedQueryReportsAnError)
{
    ZIM_XmlDocRef doc = Parse(kCatalog);
    // The bracket is left open, so the query cannot be compiled.
    CFStringRef bad = Str("//item[");
    CFMutableStringRef errorText = CFStringCreateMutable(nullptr, 0);
    short error = 0;
    EXPECT_EQ(Wrapper_ObjectsForXQuery(&error, bad, doc, nullptr, nullptr, errorText), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_NE(Text(errorText).find("XQuery error"), std::string::npos) << Text(errorText);
    Release(doc);
    CFRelease(bad);
    CFRelease(errorText);
}

TEST_F(CocoaBridge, NodeItemsNamesAndText)
{
    ZIM_XmlDocRef doc = Parse(kCatalog);
    CFStringRef q = Str("/catalog");
    ZIM_XmlQueryRef found = Wrapper_ObjectsForXQuery(nullptr, q, doc, nullptr, nullptr, nullptr);
    ZIM_XmlNodeRef catalog = Wrapper_NextObjectsNodeXQuery(found);
    ASSERT_NE(catalog, nullptr);

    struct ItemCase {
        const char* query;
        const char* want;
    };
    // Items come as plain values, so "b &amp; c" in the source reads "b & c", unlike the escaped
    // form from Wrapper_NodeAsXML. Numbers are written without needless decimals: 10 * 1.5 gives
    // "15" and 10 div 4 gives "2.5". A query that finds nothing gives the text "<null>".
    const ItemCase items[] = {
        {"item[1]/@name", "a"},
        {"./item[2]/@name", "b & c"},
        {"item[1]/@missing", "<null>"},
        {"item[2]", "two bold"},
        {"count(item)", "2"},
        {"item[1]/@size * 1.5", "15"},
        {"item[1]/@size div 4", "2.5"},
        {"boolean(item)", "true"},
        {"concat(item[1], '-', item[1]/@size)", "one-10"},
        {"nothing", "<null>"},
    };
    for (const ItemCase& c : items) {
        CFStringRef query = Str(c.query);
        short error = 0;
        EXPECT_EQ(Take(Wrapper_GetNodeItem(&error, query, catalog)), c.want) << c.query;
        EXPECT_EQ(error, 0) << c.query;
        CFRelease(query);
    }
    CFStringRef bad = Str("item[");
    short error = 0;
    // A malformed query gives a null pointer and an error, whereas a query without a match gives
    // the text "<null>" and no error. Callers have to tell the two apart.
    EXPECT_EQ(Wrapper_GetNodeItem(&error, bad, catalog), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_EQ(Wrapper_GetNodeItem(&error, bad, nullptr), nullptr);
    CFRelease(bad);

    EXPECT_EQ(Take(Wrapper_GetNodeName(catalog)), "catalog");
    // A missing node gives the text "<null>" here, while Wrapper_GetNodeItem answers a null
    // pointer for one.
    EXPECT_EQ(Take(Wrapper_GetNodeName(nullptr)), "<null>");

    struct NameCase {
        const char* query;
        const char* name;
    };
    // Elements keep their prefix in the name. Text nodes, the document itself and plain string
    // results have no name and give "<null>".
    const NameCase names[] = {
        {"//x:extra", "x:extra"}, {"//item/@size", "size"}, {"//item[1]/text()", "<null>"},
        {"/", "<null>"},          {"string(/)", "<null>"},
    };
    for (const NameCase& c : names) {
        CFStringRef query = Str(c.query);
        ZIM_XmlQueryRef list = Wrapper_ObjectsForXQuery(nullptr, query, doc, nullptr, nullptr, nullptr);
        ZIM_XmlNodeRef node = Wrapper_NextObjectsNodeXQuery(list);
        ASSERT_NE(node, nullptr) << c.query;
        EXPECT_EQ(Take(Wrapper_GetNodeName(node)), c.name) << c.query;
        Release(node);
        Release(list);
        CFRelease(query);
    }

    CFRelease(q);
    Release(catalog);
    Release(found);
    Release(doc);
}

TEST_F(CocoaBridge, NodeAttributeIsAlwaysNull)
{
    ZIM_XmlDocRef doc = Parse("<r name=\"x\"/>");
    CFStringRef q = Str("/r");
    ZIM_XmlQueryRef list = Wrapper_ObjectsForXQuery(nullptr, q, doc, nullptr, nullptr, nullptr);
    ZIM_XmlNodeRef r = Wrapper_NextObjectsNodeXQuery(list);
    CFStringRef name = Str("name");
    // The element does have this attribute, so null here does not mean that it is missing.
    EXPECT_EQ(Wrapper_GetNodeAttribute(nullptr, name, r), nullptr);
    CFStringRef attr = Str("./@name");
    EXPECT_EQ(Take(Wrapper_GetNodeItem(nullptr, attr, r)), "x");  // the way callers read it
    Release(r);
    Release(list);
    Release(doc);
    CFRelease(q);
    CFRelease(name);
    CFRelease(attr);
}

TEST_F(CocoaBridge, NodeAsXmlOfEveryKindOfResult)
{
    ZIM_XmlDocRef doc = Parse("<?xml version=\"1.0\"?><r a=\"1&quot;2\"><?pi data?>t&lt;</r>");
    struct XmlCase {
        const char* query;
        const char* want;
    };
    // The quote stays escaped because the value is written between double quotes. Only the
    // document as a whole gets an XML declaration, and that one names UTF-8 although the source
    // gave no encoding. Strings and numbers come out as bare text.
    const XmlCase cases[] = {
        {"/r", "<r a=\"1&quot;2\"><?pi data?>t&lt;</r>"},
        {"/r/@a", "a=\"1&quot;2\""},
        {"/r/text()", "t&lt;"},
        {"/r/processing-instruction()", "<?pi data?>"},
        {"/", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1&quot;2\"><?pi data?>t&lt;</r>"},
        {"name(/r)", "r"},
        {"count(//r)", "1"},
    };
    for (const XmlCase& c : cases)
        EXPECT_EQ(QueryAsXml(doc, c.query), std::vector<std::string>{c.want}) << c.query;
    EXPECT_EQ(Wrapper_NodeAsXML(nullptr), nullptr);
    Release(doc);
}

TEST_F(CocoaBridge, CopiedDocumentLivesOnItsOwn)
{
    ZIM_XmlDocRef doc = Parse(kCatalog);
    short error = 0;
    ZIM_XmlDocRef copy = WrapperNSXMLDocument_initWithRootElement(&error, doc);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, doc);
    // The original is released before the copy is queried, so a copy that still leaned on the
    // original's nodes would fail here.
    Release(doc);
    EXPECT_EQ(QueryAsXml(copy, "count(//item)"), std::vector<std::string>{"2"});
    Release(copy);
    EXPECT_EQ(WrapperNSXMLDocument_initWithRootElement(&error, nullptr), nullptr);
}

TEST_F(CocoaBridge, NodeStaysUsableAfterItsDocumentAndListAreFreed)
{
    ZIM_XmlDocRef doc = Parse(kCatalog);
    CFStringRef q = Str("//item[1]");
    ZIM_XmlQueryRef list = Wrapper_ObjectsForXQuery(nullptr, q, doc, nullptr, nullptr, nullptr);
    ZIM_XmlNodeRef item = Wrapper_NextObjectsNodeXQuery(list);
    // The node must keep alive whatever it needs by itself: the list and the document it came from
    // are both released before it is read.
    Release(list);
    Release(doc);
    EXPECT_EQ(Take(Wrapper_NodeAsXML(item)), "<item name=\"a\" size=\"10\">one</item>");
    Release(item);
    CFRelease(q);
}

TEST_F(CocoaBridge, FreeIsDeferredToThePoolInPlace)
{
    ZIM_XmlDocRef doc = Parse("<r/>");
    CFTypeRef object = doc;
    // The second reference keeps the object alive after the bridge gives up its own, so that its
    // count can still be read.
    CFRetain(object);  // watch the document
    {
        CNSAutoreleasePoolMgr pool;
        Wrapper_Free_ZIM_XmlDocRef(doc);
        // Two references remain, the one from the parse and the one taken above; an immediate
        // release would already show 1.
        EXPECT_EQ(CFGetRetainCount(object), 2);  // still the caller's until the pool ends
    }
    EXPECT_EQ(CFGetRetainCount(object), 1);
    CFRelease(object);

    // With no pool in place, the run loop's pool holds the reference until it is drained.
    ZIM_XmlDocRef other = Parse("<r/>");
    Wrapper_Free_ZIM_XmlDocRef(other);
    EXPECT_EQ(qm_testing::AutoreleasedObjectCount(), mPendingBefore + 1);
    QMDrainRunLoopAutoreleasePool();
    // The drain also released whatever was waiting before the test began, so the old baseline no
    // longer holds and TearDown must compare with 0.
    mPendingBefore = 0;
    Wrapper_Free_ZIM_XmlDocRef(nullptr);
    Wrapper_Free_ZIM_XmlQueryRef(nullptr);
    Wrapper_Free_ZIM_XmlNodeRef(nullptr);
    EXPECT_EQ(qm_testing::AutoreleasedObjectCount(), 0);
}

// --- Safe parsing: nothing is loaded from outside the text and no entity is expanded.

TEST_F(CocoaBridge, ExternalEntitiesAreNeverLoaded)
{
    qm_test::TempFolder temp("cocoa", qm_test::TestTempBase());
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    // The marker is looked for in its exact capitals, so a document or message that merely repeats
    // this file's path does not count as a leak.
    std::string secret = folder + "/secret.txt";
    std::string dtd = folder + "/entities.dtd";
    ASSERT_NO_FATAL_FAILURE(qm_test::WriteFileBytes(secret, "TOP-SECRET"));
    ASSERT_NO_FATAL_FAILURE(qm_test::WriteFileBytes(dtd, "<!ENTITY x SYSTEM \"file://" + secret + "\">\n"));

    const std::string cases[] = {
        // A general entity naming a file, declared in the document.
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>&x;</r>",
        // The same declared in an external DTD that names the file.
        "<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>&x;</r>",
        // A parameter entity pulling the DTD in.
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><r>&x;</r>",
        // A network address: never fetched.
        "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r>&x;</r>",
    };
    for (const std::string& xml : cases) {
        CFStringRef text = Str(xml);
        CFMutableStringRef errorText = CFStringCreateMutable(nullptr, 0);
        short error = 0;
        // Both outcomes are accepted: the parse may be refused with an error, or give a document
        // that lacks the file's content.
        ZIM_XmlDocRef doc = WrapperNSXMLDocument_initWithXMLString(&error, text, 0, errorText);
        if (doc != nullptr) {
            // The element, its string value and the whole document are searched, the last because
            // it also covers what lies outside the root element.
            for (const char* query : {"/r", "string(/r)", "/"})
                for (const std::string& out : QueryAsXml(doc, query))
                    EXPECT_EQ(out.find("TOP-SECRET"), std::string::npos) << xml << " " << query;
            Release(doc);
        } else {
            EXPECT_NE(error, 0) << xml;
        }
        // The error text is checked too, since a parser's message may quote the input it stopped
        // at.
        EXPECT_EQ(Text(errorText).find("TOP-SECRET"), std::string::npos);
        CFRelease(text);
        CFRelease(errorText);
    }
}

TEST_F(CocoaBridge, DeclaredEntitiesAreNotExpanded)
{
    std::string bomb = "<!DOCTYPE r [<!ENTITY a \"0123456789\">";
    std::string prev = "a";
    // Entity a holds 10 characters and each of the ten entities from b to k refers ten times to
    // the one before it, so expanding k would give 10 * 10^10 = 10^11 characters from a very short
    // text.
    for (char n = 'b'; n <= 'k'; ++n) {
        bomb += std::string("<!ENTITY ") + n + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&" + prev + ";";
        bomb += "\">";
        prev = std::string(1, n);
    }
    bomb += "]><r>&k;</r>";
    // The reference is tried in element text and in an attribute value, which a parser handles in
    // different places.
    const std::string cases[] = {"<!DOCTYPE r [<!ENTITY e \"expanded\">]><r>&e;</r>",
                                 "<!DOCTYPE r [<!ENTITY e \"expanded\">]><r a=\"&e;\"/>", bomb};
    for (const std::string& xml : cases) {
        CFStringRef text = Str(xml);
        short error = 0;
        // Using a declared entity makes the whole parse fail; the reference is not dropped or kept
        // unexpanded in a document.
        EXPECT_EQ(WrapperNSXMLDocument_initWithXMLString(&error, text, 0, nullptr), nullptr) << xml.substr(0, 60);
        EXPECT_NE(error, 0);
        CFRelease(text);
    }

    // The five predefined entities and character references are read as usual.
    ZIM_XmlDocRef doc = Parse("<!DOCTYPE r [<!ENTITY unused \"x\">]><r>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</r>");
    EXPECT_EQ(QueryAsXml(doc, "string(/r)"), std::vector<std::string>{"<&>\"'AB"});
    Release(doc);
}
