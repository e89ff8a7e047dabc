// test_plist.cpp — XML property lists (reading every kind, writing the format exactly,
// refusing malformed and hostile input) and the number, array and dictionary objects they
// are made of.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <string>

#include "cf_test_support.h"
#include "qm_test_support.h"

namespace {

using qm_test::Text;

CFStringRef Str(const char* utf8)
{
    return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
}

CFDataRef Bytes(const std::string& s)
{
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(s.data()), static_cast<CFIndex>(s.size()));
}

// Reads xml; on failure the message goes to *message.
CFPropertyListRef Read(const std::string& xml, std::string* message = nullptr,
                       CFOptionFlags option = kCFPropertyListImmutable)
{
    CFDataRef data = Bytes(xml);
    CFStringRef error = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, option, &error);
    CFRelease(data);
    if (message != nullptr)
        *message = error != nullptr ? Text(error) : "";
    if (error != nullptr)
        CFRelease(error);
    return plist;
}

std::string Written(CFPropertyListRef plist)
{
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, plist);
    if (data == nullptr)
        return "<null>";
    std::string out(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return out;
}

const void* Get(CFTypeRef dict, const char* key)
{
    CFStringRef k = Str(key);
    const void* v = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), k);
    CFRelease(k);
    return v;
}

int64_t IntOf(const void* n)
{
    int64_t v = -1;
    EXPECT_EQ(CFGetTypeID(n), CFNumberGetTypeID());
    CFNumberGetValue(static_cast<CFNumberRef>(n), kCFNumberSInt64Type, &v);
    return v;
}

double RealOf(const void* n)
{
    double v = -1;
    EXPECT_EQ(CFGetTypeID(n), CFNumberGetTypeID());
    CFNumberGetValue(static_cast<CFNumberRef>(n), kCFNumberFloat64Type, &v);
    return v;
}

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

}  // namespace

TEST(PropertyListRead, ReadsEveryKindOfValue)
{
    std::string xml = std::string(kHeader) +
                      "<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>name</key>\t<string>Caf&#233; &amp; &lt;bar&gt;<![CDATA[ <raw> ]]></string>\n"
                      "\t<key>empty</key><string/>\n"
                      "\t<key>neg</key><integer>-42</integer>\n"
                      "\t<key>big</key><integer> 9223372036854775807 </integer>\n"
                      "\t<key>real</key><real>-0.5e3</real>\n"
                      "\t<key>inf</key><real>+infinity</real>\n"
                      "\t<key>yes</key><true/>\n\t<key>no</key><false/>\n"
                      "\t<key>blob</key><data>\n\tAAEC\n\t/w==\n\t</data>\n"
                      "\t<key>epoch</key><date>2001-01-01T00:00:00Z</date>\n"
                      "\t<key>unix</key><date>1970-01-01T00:00:01Z</date>\n"
                      "\t<key>list</key><array><integer>1</integer><array/><dict/></array>\n"
                      "\t<!-- comments are skipped -->\n"
                      "</dict>\n</plist>\n";
    std::string message;
    CFPropertyListRef plist = Read(xml, &message);
    ASSERT_NE(plist, nullptr) << message;
    ASSERT_EQ(CFGetTypeID(plist), CFDictionaryGetTypeID());
    EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(plist)), 12);

    EXPECT_EQ(Text(static_cast<CFStringRef>(Get(plist, "name"))), "Caf\xC3\xA9 & <bar> <raw> ");
    EXPECT_EQ(Text(static_cast<CFStringRef>(Get(plist, "empty"))), "");
    EXPECT_EQ(IntOf(Get(plist, "neg")), -42);
    EXPECT_EQ(IntOf(Get(plist, "big")), INT64_MAX);
    EXPECT_EQ(RealOf(Get(plist, "real")), -500.0);
    EXPECT_TRUE(std::isinf(RealOf(Get(plist, "inf"))));
    EXPECT_EQ(Get(plist, "yes"), kCFBooleanTrue);
    EXPECT_EQ(Get(plist, "no"), kCFBooleanFalse);

    CFDataRef blob = static_cast<CFDataRef>(Get(plist, "blob"));
    ASSERT_EQ(CFDataGetLength(blob), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(blob)), 4), std::string("\x00\x01\x02\xff", 4));

    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(Get(plist, "epoch"))), 0.0);
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(Get(plist, "unix"))), 1.0 - 978307200.0);

    CFArrayRef list = static_cast<CFArrayRef>(Get(plist, "list"));
    ASSERT_EQ(CFGetTypeID(list), CFArrayGetTypeID());
    ASSERT_EQ(CFArrayGetCount(list), 3);
    EXPECT_EQ(IntOf(CFArrayGetValueAtIndex(list, 0)), 1);
    EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(list, 1)), CFArrayGetTypeID());
    EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(list, 2)), CFDictionaryGetTypeID());
    CFRelease(plist);
}

TEST(PropertyListRead, AcceptsAValueWithoutThePlistElement)
{
    CFPropertyListRef plist = Read("<array><string>a</string></array>");
    ASSERT_NE(plist, nullptr);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(plist)), 1);
    CFRelease(plist);
}

TEST(PropertyListRead, MutabilityOptionDecidesWhetherContainersChange)
{
    const std::string xml = "<plist><dict><key>a</key><string>x</string></dict></plist>";
    CFStringRef key = Str("b");
    for (CFOptionFlags option : {kCFPropertyListImmutable, kCFPropertyListMutableContainers}) {
        CFPropertyListRef plist = Read(xml, nullptr, option);
        ASSERT_NE(plist, nullptr);
        CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(plist)), key, key);
        EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(plist)), option == kCFPropertyListImmutable ? 1 : 2);
        CFRelease(plist);
    }
    CFRelease(key);
}

struct BadPlist {
    const char* why;
    const char* xml;
};

const BadPlist kBadPlists[] = {
    {"not well-formed", "<plist><dict></plist>"},
    {"empty input", ""},
    {"unknown element", "<plist><thing/></plist>"},
    {"two values", "<plist><true/><false/></plist>"},
    {"empty plist", "<plist> </plist>"},
    {"key without value", "<dict><key>a</key></dict>"},
    {"value without key", "<dict><string>a</string></dict>"},
    {"text between entries", "<dict>x<key>a</key><true/></dict>"},
    {"element inside string", "<string>a<b/></string>"},
    {"integer past 64 bits", "<integer>9223372036854775808</integer>"},
    {"integer with junk", "<integer>12x</integer>"},
    {"empty integer", "<integer></integer>"},
    {"double sign", "<integer>+-1</integer>"},
    {"malformed real", "<real>1.2.3</real>"},
    {"real out of range", "<real>1e999</real>"},
    {"base64 of one char", "<data>QUJD\nR</data>"},
    {"base64 text after padding", "<data>QQ==QQ</data>"},
    {"base64 bad char", "<data>QU*D</data>"},
    {"month 13", "<date>2001-13-01T00:00:00Z</date>"},
    {"no 29 February", "<date>2001-02-29T00:00:00Z</date>"},
    {"date without zone", "<date>2001-01-01T00:00:00</date>"},
    {"boolean with content", "<true>yes</true>"},
    {"undeclared entity", "<string>&nope;</string>"},
    {"internal entity is not expanded",
     "<!DOCTYPE s [<!ENTITY e \"expanded\">]><string>&e;</string>"},
};

TEST(PropertyListRead, RefusesMalformedInputWithAMessage)
{
    for (const BadPlist& c : kBadPlists) {
        std::string message;
        CFPropertyListRef plist = Read(c.xml, &message);
        EXPECT_EQ(plist, nullptr) << c.why;
        EXPECT_FALSE(message.empty()) << c.why;
        if (plist != nullptr)
            CFRelease(plist);
    }
}

TEST(PropertyListRead, NullDataGivesAnErrorNotACrash)
{
    CFStringRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    CFRelease(error);
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(PropertyListRead, NeverLoadsExternalEntitiesOrExpandsDeclaredOnes)
{
    qm_test::TempFolder temp("plist", qm_test::TestTempBase());
    ASSERT_FALSE(temp.Path().empty());
    std::string secret = temp.Path() + "/secret.txt";
    ASSERT_NO_FATAL_FAILURE(qm_test::WriteFileBytes(secret, "TOP-SECRET"));

    // Entities declared in the document itself, and one in an external DTD that names the
    // secret file: none of them may put text into the result.
    const std::string cases[] = {
        "<!DOCTYPE s [<!ENTITY x SYSTEM \"file://" + secret + "\">]><string>&x;</string>",
        "<!DOCTYPE s SYSTEM \"file://" + secret + "\"><string>&x;</string>",
        "<!DOCTYPE s [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><string>a</string>",
    };
    for (const std::string& xml : cases) {
        std::string message;
        CFPropertyListRef plist = Read(xml, &message);
        if (plist != nullptr) {
            EXPECT_EQ(Written(plist).find("TOP-SECRET"), std::string::npos) << xml;
            CFRelease(plist);
        }
        EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos);
    }
}

TEST(PropertyListRead, EntityBombIsRefusedWithoutExpansion)
{
    std::string xml = "<!DOCTYPE s [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char* prev = "a";
    const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const char* n : names) {
        xml += std::string("<!ENTITY ") + n + " \"";
        for (int i = 0; i < 10; ++i)
            xml += std::string("&") + prev + ";";
        xml += "\">";
        prev = n;
    }
    xml += "]><string>&j;</string>";
    EXPECT_EQ(Read(xml), nullptr);
}

TEST(PropertyListRead, RefusesOversizedInputAndDeepNesting)
{
    std::string big = "<string>" + std::string(static_cast<size_t>(kQMMaxPropertyListBytes), 'x') + "</string>";
    std::string message;
    EXPECT_EQ(Read(big, &message), nullptr);
    EXPECT_NE(message.find("too large"), std::string::npos) << message;

    std::string deep;
    for (int i = 0; i < kQMMaxPropertyListDepth + 1; ++i)
        deep += "<array>";
    for (int i = 0; i < kQMMaxPropertyListDepth + 1; ++i)
        deep += "</array>";
    EXPECT_EQ(Read(deep), nullptr);

    std::string fits;
    for (int i = 0; i < kQMMaxPropertyListDepth; ++i)
        fits += "<array>";
    for (int i = 0; i < kQMMaxPropertyListDepth; ++i)
        fits += "</array>";
    CFPropertyListRef ok = Read(fits);
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(Written(ok), "<null>");  // what can be read at the deepest level can be written
    CFRelease(ok);
}

TEST(PropertyListWrite, WritesTheXmlFormExactly)
{
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    int32_t seven = 7;
    double half = 0.5;
    CFNumberRef n7 = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
    CFNumberRef nHalf = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
    const UInt8 raw[] = {'a', 'b', 'c', 'd'};
    CFDataRef data = CFDataCreate(nullptr, raw, 4);
    CFDateRef date = CFDateCreate(nullptr, 86400.0 + 3661.0);
    CFArrayAppendValue(list, n7);
    CFArrayAppendValue(list, kCFBooleanFalse);
    CFStringRef kText = Str("text"), kList = Str("list"), kData = Str("data"), kDate = Str("date"),
                kHalf = Str("half"), kEmpty = Str("empty"), vText = Str("a<b & c>\r"), vEmpty = Str("");
    CFDictionarySetValue(dict, kText, vText);
    CFDictionarySetValue(dict, kList, list);
    CFDictionarySetValue(dict, kData, data);
    CFDictionarySetValue(dict, kDate, date);
    CFDictionarySetValue(dict, kHalf, nHalf);
    CFDictionarySetValue(dict, kEmpty, vEmpty);

    const std::string expected = std::string(kHeader) +
                                 "<plist version=\"1.0\">\n"
                                 "<dict>\n"
                                 "\t<key>data</key>\n"
                                 "\t<data>\n"
                                 "\tYWJjZA==\n"
                                 "\t</data>\n"
                                 "\t<key>date</key>\n"
                                 "\t<date>2001-01-02T01:01:01Z</date>\n"
                                 "\t<key>empty</key>\n"
                                 "\t<string></string>\n"
                                 "\t<key>half</key>\n"
                                 "\t<real>0.5</real>\n"
                                 "\t<key>list</key>\n"
                                 "\t<array>\n"
                                 "\t\t<integer>7</integer>\n"
                                 "\t\t<false/>\n"
                                 "\t</array>\n"
                                 "\t<key>text</key>\n"
                                 "\t<string>a&lt;b &amp; c&gt;&#13;</string>\n"
                                 "</dict>\n"
                                 "</plist>\n";
    EXPECT_EQ(Written(dict), expected);

    for (CFTypeRef o : {static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(list), static_cast<CFTypeRef>(n7),
                        static_cast<CFTypeRef>(nHalf), static_cast<CFTypeRef>(data), static_cast<CFTypeRef>(date),
                        static_cast<CFTypeRef>(kText), static_cast<CFTypeRef>(kList), static_cast<CFTypeRef>(kData),
                        static_cast<CFTypeRef>(kDate), static_cast<CFTypeRef>(kHalf), static_cast<CFTypeRef>(kEmpty),
                        static_cast<CFTypeRef>(vText), static_cast<CFTypeRef>(vEmpty)})
        CFRelease(o);
}

TEST(PropertyListWrite, WhatIsWrittenReadsBackTheSame)
{
    std::string xml = std::string(kHeader) +
                      "<plist version=\"1.0\"><dict>"
                      "<key>s</key><string>line&#13;\nnext\ttab &amp; \xE2\x82\xAC</string>"
                      "<key>i</key><integer>-9223372036854775808</integer>"
                      "<key>r</key><real>0.1</real>"
                      "<key>d</key><date>9999-12-31T23:59:59Z</date>"
                      "<key>b</key><data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7</data>"
                      "<key>n</key><array><dict><key>x</key><true/></dict></array>"
                      "</dict></plist>";
    CFPropertyListRef first = Read(xml);
    ASSERT_NE(first, nullptr);
    std::string once = Written(first);
    CFPropertyListRef second = Read(once);
    ASSERT_NE(second, nullptr) << once;
    EXPECT_EQ(Written(second), once);
    EXPECT_EQ(Text(static_cast<CFStringRef>(Get(second, "s"))), "line\r\nnext\ttab & \xE2\x82\xAC");
    EXPECT_EQ(IntOf(Get(second, "i")), INT64_MIN);
    EXPECT_EQ(RealOf(Get(second, "r")), 0.1);
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(Get(second, "b"))), 60);
    CFRelease(first);
    CFRelease(second);
}

TEST(PropertyListWrite, RefusesWhatIsNoPropertyList)
{
    CFStringRef key = Str("k");
    int32_t one = 1;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);

    // A number as a dictionary key.
    const void* keys[] = {number};
    const void* values[] = {key};
    CFDictionaryRef numberKey =
        CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    EXPECT_EQ(Written(numberKey), "<null>");

    // A character XML 1.0 cannot carry.
    const UniChar bell[] = {'a', 7};
    CFStringRef control = CFStringCreateWithCharacters(nullptr, bell, 2);
    EXPECT_EQ(Written(control), "<null>");

    // A date past the year 9999.
    CFDateRef far = CFDateCreate(nullptr, 1e12);
    EXPECT_EQ(Written(far), "<null>");

    // A dictionary that holds itself would never end.
    CFMutableDictionaryRef self =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, nullptr);
    CFDictionarySetValue(self, key, self);
    EXPECT_EQ(Written(self), "<null>");

    EXPECT_EQ(Written(nullptr), "<null>");
    for (CFTypeRef o : {static_cast<CFTypeRef>(key), static_cast<CFTypeRef>(number), static_cast<CFTypeRef>(numberKey),
                        static_cast<CFTypeRef>(control), static_cast<CFTypeRef>(far), static_cast<CFTypeRef>(self)})
        CFRelease(o);
}

TEST(CFDictionaryObject, KeysAreEqualByContentAndValuesRetained)
{
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef k1 = Str("ProductVersion");
    CFStringRef k2 = Str("ProductVersion");  // another object, same characters
    CFStringRef v1 = Str("one");
    CFStringRef v2 = Str("two");
    CFDictionarySetValue(dict, k1, v1);
    EXPECT_EQ(CFGetRetainCount(v1), 2);
    CFDictionarySetValue(dict, k2, v2);  // replaces, releasing the old value
    EXPECT_EQ(CFDictionaryGetCount(dict), 1);
    EXPECT_EQ(CFGetRetainCount(v1), 1);
    const void* found = nullptr;
    EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict, k1, &found));
    EXPECT_EQ(found, v2);

    int64_t i = 3;
    double d = 3.0;
    CFNumberRef ni = CFNumberCreate(nullptr, kCFNumberSInt64Type, &i);
    CFNumberRef nd = CFNumberCreate(nullptr, kCFNumberDoubleType, &d);
    CFDictionarySetValue(dict, ni, v1);
    EXPECT_EQ(CFDictionaryGetValue(dict, nd), v1);  // 3 and 3.0 are one key
    EXPECT_FALSE(CFDictionaryContainsKey(dict, nullptr));

    CFRelease(dict);
    EXPECT_EQ(CFGetRetainCount(v2), 1);
    for (CFTypeRef o : {static_cast<CFTypeRef>(k1), static_cast<CFTypeRef>(k2), static_cast<CFTypeRef>(v1),
                        static_cast<CFTypeRef>(v2), static_cast<CFTypeRef>(ni), static_cast<CFTypeRef>(nd)})
        CFRelease(o);
}

TEST(CFArrayObject, OutOfRangeIndexGivesNullAndValuesAreRetained)
{
    CFStringRef s = Str("x");
    const void* values[] = {s, s};
    CFArrayRef a = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CFGetRetainCount(s), 3);
    EXPECT_EQ(CFArrayGetValueAtIndex(a, 2), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(a, -1), nullptr);
    CFArrayAppendValue(const_cast<CFMutableArrayRef>(a), s);  // immutable: refused
    EXPECT_EQ(CFArrayGetCount(a), 2);
    CFRelease(a);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

struct NumberCase {
    const char* what;
    CFNumberType madeAs;
    double value;
    CFNumberType readAs;
    double want;
    bool exact;
};

const NumberCase kNumberCases[] = {
    {"int to double", kCFNumberSInt32Type, 42, kCFNumberDoubleType, 42, true},
    {"300 does not fit 8 bits", kCFNumberSInt32Type, 300, kCFNumberSInt8Type, 44, false},
    {"-1 fits 16 bits", kCFNumberSInt64Type, -1, kCFNumberShortType, -1, true},
    {"2.5 truncates", kCFNumberDoubleType, 2.5, kCFNumberIntType, 2, false},
    {"-2.5 truncates toward zero", kCFNumberDoubleType, -2.5, kCFNumberLongType, -2, false},
    {"huge double is cut", kCFNumberDoubleType, 1e30, kCFNumberSInt32Type, -1, false},
    {"2.0 is exact", kCFNumberDoubleType, 2.0, kCFNumberSInt32Type, 2, true},
    {"0.1 is not exact as float", kCFNumberDoubleType, 0.1, kCFNumberFloatType, 0.1f, false},
};

TEST(CFNumberObject, ReadsBackInAnyTypeAndReportsLoss)
{
    for (const NumberCase& c : kNumberCases) {
        CFNumberRef n;
        if (c.madeAs == kCFNumberDoubleType) {
            n = CFNumberCreate(nullptr, c.madeAs, &c.value);
        } else {
            int64_t v = static_cast<int64_t>(c.value);
            n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
        }
        ASSERT_NE(n, nullptr) << c.what;
        double got = 0;
        bool exact = false;
        switch (c.readAs) {
            case kCFNumberDoubleType: exact = CFNumberGetValue(n, c.readAs, &got); break;
            case kCFNumberFloatType: {
                float f = 0;
                exact = CFNumberGetValue(n, c.readAs, &f);
                got = f;
                break;
            }
            case kCFNumberSInt8Type: {
                int8_t v = 0;
                exact = CFNumberGetValue(n, c.readAs, &v);
                got = v;
                break;
            }
            case kCFNumberShortType: {
                short v = 0;
                exact = CFNumberGetValue(n, c.readAs, &v);
                got = v;
                break;
            }
            case kCFNumberLongType: {
                long v = 0;
                exact = CFNumberGetValue(n, c.readAs, &v);
                got = static_cast<double>(v);
                break;
            }
            default: {
                int32_t v = 0;
                exact = CFNumberGetValue(n, c.readAs, &v);
                got = v;
                break;
            }
        }
        EXPECT_EQ(exact, c.exact) << c.what;
        EXPECT_EQ(got, c.want) << c.what;
        CFRelease(n);
    }
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &kNumberCases[0].value), nullptr);
}
