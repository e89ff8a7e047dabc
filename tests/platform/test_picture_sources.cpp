// test_picture_sources.cpp — what the image sources and the PDF object tree answer, whatever
// order they are asked in: each kind of picture gives its type, facts and image (a PDF
// document and damaged bytes give none), and a page and the objects under it are the same
// objects, with the same values, every time they are read; a document the object tree cannot
// wholly read answers the same each time and writes nothing when closed.
#include <gtest/gtest.h>

#include <CoreFoundation/CFNumber.h>
#include <CoreGraphics/CoreGraphics.h>
#include <ImageIO/ImageIO.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "qm_test_support.h"

namespace {

using namespace img_test;

CGImageSourceRef SourceOf(const std::string& bytes)
{
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    CGImageSourceRef source = CGImageSourceCreateWithData(data, nullptr);
    CFRelease(data);
    return source;
}

long PropertyLong(CFDictionaryRef properties, CFStringRef key)
{
    long value = -1;
    const void* number = properties != nullptr ? CFDictionaryGetValue(properties, key) : nullptr;
    if (number != nullptr)
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberLongType, &value);
    return value;
}

std::string TypeOf(CGImageSourceRef source)
{
    CFStringRef type = CGImageSourceGetType(source);
    char text[64] = "";
    if (type != nullptr)
        CFStringGetCString(type, text, sizeof text, kCFStringEncodingUTF8);
    return text;
}

struct SourceCase {
    const char* name;
    std::string bytes;
    const char* type;  // "" when the bytes are of no kind the sources read
    long width, height;
    bool image;
};

// One entry of a walk of a page: where it was met, the object handed out and its values.
struct Entry {
    std::string path;
    CGPDFObjectRef object;
    CGPDFObjectType type;
    std::string value;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.path << " " << static_cast<const void*>(e.object) << " type " << e.type << " " << e.value;
}

struct Walk {
    std::string path;
    std::vector<Entry> entries;
};

void Record(const char* key, CGPDFObjectRef object, void* info);

void RecordObject(const std::string& key, CGPDFObjectRef object, Walk& walk)
{
    std::string value;
    CGPDFInteger integer = 0;
    CGPDFReal real = 0;
    CGPDFBoolean flag = 0;
    const char* name = nullptr;
    CGPDFStringRef string = nullptr;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeInteger, &integer))
        value = "int " + std::to_string(integer);
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeReal, &real))
        value += " real " + std::to_string(real);
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeBoolean, &flag))
        value = flag != 0 ? "true" : "false";
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeName, &name))
        value = std::string("/") + name;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeString, &string))
        value = "(" + std::string(reinterpret_cast<const char*>(CGPDFStringGetBytePtr(string)), CGPDFStringGetLength(string)) + ")";
    std::string outer = walk.path;
    walk.path += "/" + key;
    walk.entries.push_back({walk.path, object, CGPDFObjectGetType(object), value});
    CGPDFDictionaryRef dict = nullptr;
    CGPDFArrayRef array = nullptr;
    CGPDFStreamRef stream = nullptr;
    if (key != "Parent" && CGPDFObjectGetValue(object, kCGPDFObjectTypeDictionary, &dict)) {
        CGPDFDictionaryApplyFunction(dict, Record, &walk);
    } else if (CGPDFObjectGetValue(object, kCGPDFObjectTypeStream, &stream)) {
        CGPDFDictionaryRef streamDict = CGPDFStreamGetDictionary(stream);
        walk.entries.push_back({walk.path + " dict", streamDict, CGPDFObjectGetType(streamDict), ""});
        CGPDFDictionaryApplyFunction(streamDict, Record, &walk);
    } else if (CGPDFObjectGetValue(object, kCGPDFObjectTypeArray, &array)) {
        for (size_t i = 0; i < CGPDFArrayGetCount(array); ++i) {
            CGPDFObjectRef element = nullptr;
            ASSERT_TRUE(CGPDFArrayGetObject(array, i, &element));
            RecordObject(std::to_string(i), element, walk);
        }
    }
    walk.path = outer;
}

void Record(const char* key, CGPDFObjectRef object, void* info)
{
    RecordObject(key, object, *static_cast<Walk*>(info));
}

std::vector<Entry> WalkOf(CGPDFPageRef page)
{
    Walk walk;
    CGPDFDictionaryApplyFunction(CGPDFPageGetDictionary(page), Record, &walk);
    return walk.entries;
}

CGPDFDocumentRef DocumentOf(const std::string& bytes)
{
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CFRelease(data);  // the provider keeps its own copy
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    CGDataProviderRelease(provider);  // and the document its bytes
    return doc;
}

const Entry* Find(const std::vector<Entry>& entries, const std::string& path)
{
    for (const Entry& e : entries)
        if (e.path == path)
            return &e;
    return nullptr;
}

}  // namespace

TEST(PictureSources, EachKindGivesItsTypeFactsAndImageInWhateverOrderAsked)
{
    qm_test::TempFolder folder;
    ASSERT_TRUE(folder.Make("qmsources-"));
    auto grey = Pixels(6, 4, 1, [](int x, int, uint8_t* c) { c[0] = static_cast<uint8_t>(x * 40); });
    std::string png = folder.Path() + "/grey.png", tif = folder.Path() + "/rgb.tif";
    ASSERT_TRUE(WritePNG(png, 6, 4, PNG_COLOR_TYPE_GRAY, grey, 0));
    auto rgb = Pixels(5, 7, 3, [](int, int y, uint8_t* c) { c[0] = c[1] = c[2] = static_cast<uint8_t>(y * 30); });
    ASSERT_TRUE(WriteTIFF(tif, 5, 7, rgb, 96));
    auto colours = Pixels(9, 3, 3, [](int x, int, uint8_t* c) { c[0] = c[1] = c[2] = static_cast<uint8_t>(x * 20); });
    std::vector<uint8_t> jpeg = JPEGBytes(9, 3, 3, colours, 0);
    std::string jpegBytes(jpeg.begin(), jpeg.end());

    const SourceCase cases[] = {
        {"PNG", qm_test::ReadFileBytes(png), "public.png", 6, 4, true},
        {"JPEG", jpegBytes, "public.jpeg", 9, 3, true},
        {"TIFF", qm_test::ReadFileBytes(tif), "public.tiff", 5, 7, true},
        // A PDF document has facts (its first page's media box) but no image of its own.
        {"PDF", OnePagePDF(30, 20, "/DeviceRGB"), "com.adobe.pdf", 30, 20, false},
        {"damaged PDF", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n", "", -1, -1, false},
        {"damaged JPEG header", std::string("\xFF\xD8\xFF\x01garbage", 11), "", -1, -1, false},
        {"text", "certainly not a picture", "", -1, -1, false},
    };
    for (const SourceCase& c : cases) {
        // First the facts, then the image; then, from a new source, the image first.
        CGImageSourceRef factsFirst = SourceOf(c.bytes);
        ASSERT_NE(factsFirst, nullptr) << c.name;
        EXPECT_EQ(TypeOf(factsFirst), c.type) << c.name;
        EXPECT_EQ(CGImageSourceGetCount(factsFirst), c.type[0] != 0 ? 1u : 0u) << c.name;
        CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(factsFirst, 0, nullptr);
        EXPECT_EQ(properties != nullptr, c.type[0] != 0) << c.name;
        EXPECT_EQ(PropertyLong(properties, kCGImagePropertyPixelWidth), c.width) << c.name;
        EXPECT_EQ(PropertyLong(properties, kCGImagePropertyPixelHeight), c.height) << c.name;
        if (properties != nullptr)
            CFRelease(properties);
        CGImageRef image = CGImageSourceCreateImageAtIndex(factsFirst, 0, nullptr);
        EXPECT_EQ(image != nullptr, c.image) << c.name;
        CGImageRelease(image);
        CFRelease(factsFirst);

        CGImageSourceRef imageFirst = SourceOf(c.bytes);
        image = CGImageSourceCreateImageAtIndex(imageFirst, 0, nullptr);
        ASSERT_EQ(image != nullptr, c.image) << c.name;
        if (image != nullptr) {
            EXPECT_EQ(static_cast<long>(CGImageGetWidth(image)), c.width) << c.name;
            EXPECT_EQ(static_cast<long>(CGImageGetHeight(image)), c.height) << c.name;
            EXPECT_NE(QMCGImageGetRGBA(image), nullptr) << c.name;
        }
        CGImageRelease(image);
        EXPECT_EQ(TypeOf(imageFirst), c.type) << c.name;
        CFRelease(imageFirst);
    }
}

TEST(PictureSources, PageAndItsObjectsAreTheSameWithTheSameValuesEachTimeTheyAreRead)
{
    std::string pdf = PDFOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Shared 4 0 R /Both [4 0 R 4 0 R] "
        "/Inner << /N 7 /R 2.5 /F true /S (two words) /List [1 /Two (three)] >> /Contents 5 0 R >>",
        "<< /ColorSpace /DeviceRGB >>",
        Stream("/Filter /None", "0 0 1 1 re f\n"),
    });
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(pdf.data()), static_cast<CFIndex>(pdf.size()));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    CGDataProviderRelease(provider);
    CFRelease(data);
    ASSERT_NE(doc, nullptr);

    CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CGPDFDocumentGetPage(doc, 1), page);
    EXPECT_EQ(CGPDFDocumentGetPage(doc, 0), nullptr);
    EXPECT_EQ(CGPDFDocumentGetPage(doc, 2), nullptr);
    std::vector<Entry> first = WalkOf(page);
    std::vector<Entry> again = WalkOf(CGPDFDocumentGetPage(doc, 1));
    EXPECT_EQ(first, again);
    EXPECT_EQ(CGPDFDictionaryGetCount(CGPDFPageGetDictionary(page)), 7u);

    // Values, each read through every type it may be read as.
    const struct {
        const char* path;
        CGPDFObjectType type;
        const char* value;
    } values[] = {
        {"/Type", kCGPDFObjectTypeName, "/Page"},
        {"/MediaBox/3", kCGPDFObjectTypeInteger, "int 10 real 10.000000"},
        {"/Inner/N", kCGPDFObjectTypeInteger, "int 7 real 7.000000"},
        {"/Inner/R", kCGPDFObjectTypeReal, " real 2.500000"},
        {"/Inner/F", kCGPDFObjectTypeBoolean, "true"},
        {"/Inner/S", kCGPDFObjectTypeString, "(two words)"},
        {"/Inner/List/1", kCGPDFObjectTypeName, "/Two"},
        {"/Inner/List/2", kCGPDFObjectTypeString, "(three)"},
        {"/Shared/ColorSpace", kCGPDFObjectTypeName, "/DeviceRGB"},
        {"/Contents dict", kCGPDFObjectTypeDictionary, ""},
        {"/Contents/Filter", kCGPDFObjectTypeName, "/None"},
    };
    for (const auto& v : values) {
        const Entry* e = Find(first, v.path);
        ASSERT_NE(e, nullptr) << v.path;
        EXPECT_EQ(e->type, v.type) << v.path;
        EXPECT_EQ(e->value, v.value) << v.path;
    }
    // One indirect object met three times is one object.
    ASSERT_NE(Find(first, "/Both/0"), nullptr);
    EXPECT_EQ(Find(first, "/Shared")->object, Find(first, "/Both/0")->object);
    EXPECT_EQ(Find(first, "/Shared")->object, Find(first, "/Both/1")->object);

    CGRect media = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
    CGRect crop = CGPDFPageGetBoxRect(page, kCGPDFCropBox);
    EXPECT_EQ(media.size.width, 20);
    EXPECT_EQ(media.size.height, 10);
    EXPECT_EQ(crop.size.width, 20);
    EXPECT_EQ(crop.size.height, 10);
    CGPDFDocumentRelease(doc);
}

TEST(PictureSources, DamagedTreeGivesTheSameAnswerEveryTimeAndClosingWritesNothing)
{
    const char* const kPages =
        "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 8 6]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    const struct {
        const char* name;
        std::string bytes;
        bool opens, page;  // whether the document opens and whether page 1 can be read
    } cases[] = {
        // Read by the page library, but an object's generation is too large for the tree.
        {"generation too large", std::string("%PDF-1.4\n1 099999999999999999999999 obj<<>>endobj\n") + kPages, false, false},
        // The page tree counts pages but leads back to itself: no page can be given.
        {"page tree loop",
         "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [2 0 R] /Count 99999 >> endobj\ntrailer << /Root 1 0 R >>\n",
         true, false},
        // A page holding a number too large for any integer: the page is given, though its
        // object cannot be read.
        {"integer too large", OnePagePDF(8, 6, "/DeviceRGB", " /Big 99999999999999999999999"), true, true},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        CGPDFDocumentRef doc = DocumentOf(c.bytes);
        EXPECT_EQ(doc != nullptr, c.opens) << c.name;
        if (doc != nullptr) {
            CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
            EXPECT_EQ(page != nullptr, c.page) << c.name;
            EXPECT_EQ(CGPDFDocumentGetPage(doc, 1), page) << c.name;
            EXPECT_EQ(CGPDFDocumentGetPage(doc, 2), nullptr) << c.name;
            EXPECT_EQ(CGPDFDocumentGetPage(doc, 1), page) << c.name;
            if (page != nullptr) {
                std::vector<Entry> walked = WalkOf(page);
                EXPECT_EQ(WalkOf(page), walked) << c.name;
            }
            CGPDFDocumentRelease(doc);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    }
}

// poppler makes a table entry for every object number up to the largest one a document
// names, whether or not the object is there: a document naming objects far beyond what its
// bytes can hold is refused before either library reads it, however it spells the number (a
// comment before it, a name escape in its key, a cross-reference section starting or running
// there, a cross-reference stream's /Index, inside a string a cross-reference offset may
// point into); one naming numbers within that opens as ever, an entry's offset and
// generation taken for no section. Each refused document opens
// without the bound: the libraries take all of them.
TEST(PictureSources, ADocumentNamingObjectsFarBeyondItsBytesIsRefusedUnread)
{
    const std::string pages =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 8 6]>>endobj\n";
    const std::string start = "startxref\n" + std::to_string(pages.size()) + "\n%%EOF\n";
    // A cross-reference stream of objects 0 to 3 (type, offset and generation a byte each),
    // and of a free one after them where the /Index given names a fifth.
    auto xrefStream = [&](const std::string& index, bool fifth) {
        const std::string entries = std::string("\0\0\0\1\11\0\1\64\0\1\145\0\0\0\0", fifth ? 15 : 12);
        return pages + "4 0 obj<</Type/XRef/Size 5/W[1 1 1]" + index + "/Root 1 0 R/Length " +
               std::to_string(entries.size()) + ">>stream\n" + entries + "\nendstream endobj\n" + start;
    };
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"an object numbered far beyond", pages + "22222222 0 obj<<>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n", false},
        {"an object numbered far beyond mid-line", pages + "4 0 obj 1 endobj 22222222 0 obj<<>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n", false},
        {"a table far beyond", pages + "trailer<</Root 1 0 R/Size 22222222>>\n%%EOF\n", false},
        {"a table far beyond after a comment", pages + "trailer<</Root 1 0 R/Size %c\n22222222>>\n%%EOF\n", false},
        {"a table far beyond under an escaped key", pages + "trailer<</Root 1 0 R/Si#7Ae 22222222>>\n%%EOF\n", false},
        {"a section starting far beyond", pages + "xref\n22222222 1\n0000000009 00000 n \ntrailer<</Root 1 0 R>>\n" + start, false},
        {"a section running far beyond", pages + "xref\n0 22222222\n0000000000 65535 f \ntrailer<</Root 1 0 R>>\n" + start, false},
        {"a stream's section far beyond", xrefStream("/Index[0 4 22222222 1]", true), false},
        {"a stream's section far beyond under an escaped key", xrefStream("/In#64ex[0 4 %c\n22222222 1]", true), false},
        {"a section far beyond in a string", pages + "4 0 obj(xref\n22222222 1\n0000000009 00000 n \ntrailer<</Root 1 0 R>>)endobj\n" +
                                                 "startxref\n" + std::to_string(pages.size() + 8) + "\n%%EOF\n", false},
        {"an object numbered within", pages + "60000 0 obj<<>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n", true},
        {"a table within", pages + "trailer<</Root 1 0 R/Size 60000>>\n%%EOF\n", true},
        {"a section within", pages + "xref\n0 4\n0000000004 65535 f \n0000000009 00000 n \n0000000052 00000 n \n"
                                     "0000000101 00000 n \ntrailer<</Root 1 0 R/Size 4>>\n" + start, true},
        {"a stream's sections within", xrefStream("/Index[0 4]", false), true},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        CGPDFDocumentRef doc = DocumentOf(c.bytes);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(doc != nullptr, c.opens) << c.name;
        if (doc != nullptr) {
            EXPECT_NE(CGPDFDocumentGetPage(doc, 1), nullptr) << c.name;
            CGPDFDocumentRelease(doc);
        }
    }
}
