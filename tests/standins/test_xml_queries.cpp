// XPath queries on the XML document stand-in: a document answers each query as if it were
// its first, whatever queries ran on it before (their namespaces, errors and places), and a
// parse leaves no error record of libxml2 behind.
#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <CoreFoundation/CFNumber.h>
#include <Foundation/NSXMLDocument.h>

#include <string>
#include <vector>

#include "cf_test_support.h"

namespace {

using qm_test::Text;

CFStringRef Str(const std::string& utf8)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                   static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
}

NSXMLDocument* Parse(const std::string& xml, NSError** error = nullptr)
{
    CFStringRef text = Str(xml);
    NSXMLDocument* doc = NSXMLDocument::alloc()->initWithXMLString(text, 0, error);
    CFRelease(text);
    return doc;
}

// One query's answer as text: the error's code and message, or each result.
std::string Answer(const NSXMLNode* where, const std::string& query)
{
    CFStringRef q = Str(query);
    NSError* error = nullptr;
    CFArrayRef found = where->objectsForXQuery(q, &error);
    CFRelease(q);
    if (found == nullptr)
        return "error " + std::to_string(error != nullptr ? error->code() : 0) + ": " +
               (error != nullptr ? Text(error->localizedDescription()) : std::string());
    std::string out;
    for (CFIndex i = 0; i < CFArrayGetCount(found); ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(found, i);
        if (const NSXMLNode* node = NSXMLNode::FromObject(value)) {
            out += Text(node->XMLString());
        } else if (CFGetTypeID(value) == CFStringGetTypeID()) {
            out += "'" + Text(static_cast<CFStringRef>(value)) + "'";
        } else if (CFGetTypeID(value) == CFNumberGetTypeID()) {
            double d = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberFloat64Type, &d);
            out += std::to_string(d);
        } else if (CFGetTypeID(value) == CFBooleanGetTypeID()) {
            out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "true" : "false";
        }
        out += "|";
    }
    return out;
}

const char* const kDocument =
    "<r xmlns:a='urn:a'><a:x n='1'/><a:x n='2'/>"
    "<s xmlns:b='urn:b' xmlns:a='urn:other'><b:y/><a:x n='3'/></s></r>";

// Where a query starts: the document, or the first node another query finds.
struct Query {
    const char* from;  // null: the document
    const char* query;
};

const Query kQueries[] = {
    {nullptr, "//a:x"},
    {"/r/s", "b:y"},           // a prefix declared only where this query starts
    {nullptr, "//b:y"},        // not declared at the root: an error
    {"/r/s", "a:x/@n"},        // the prefix bound to another namespace here
    {nullptr, "//a:x[last()]"},
    {nullptr, "//item["},      // malformed
    {nullptr, "count(//a:x)"},
    {"/r/s", "namespace::*"},
    {nullptr, "string(/r/a:x[position() = 2]/@n)"},
    {nullptr, "substring()"},   // too few arguments
    {"/r/s", "name(.)"},
    {nullptr, "//a:x"},
    {nullptr, "boolean(//zz:q)"},
};

std::string RunQuery(NSXMLDocument* doc, const Query& q)
{
    if (q.from == nullptr)
        return Answer(doc, q.query);
    CFStringRef path = Str(q.from);
    CFArrayRef start = doc->objectsForXQuery(path, nullptr);
    CFRelease(path);
    if (start == nullptr || CFArrayGetCount(start) == 0)
        return "no start";
    return Answer(NSXMLNode::FromObject(CFArrayGetValueAtIndex(start, 0)), q.query);
}

TEST(XmlQueries, EachQueryAnswersAsOnAFreshDocumentWhateverRanBefore)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    std::vector<std::string> alone;
    for (const Query& q : kQueries) {
        NSXMLDocument* doc = Parse(kDocument);
        ASSERT_NE(doc, nullptr);
        alone.push_back(RunQuery(doc, q));
        doc->release();
    }
    // The answers are worth comparing: errors and results of each kind are among them.
    EXPECT_EQ(alone[0], "<a:x n=\"1\"/>|<a:x n=\"2\"/>|");
    EXPECT_EQ(alone[1], "<b:y/>|");
    EXPECT_EQ(alone[2].rfind("error ", 0), 0u) << alone[2];
    EXPECT_EQ(alone[3], "n=\"3\"|");
    EXPECT_EQ(alone[5].rfind("error ", 0), 0u) << alone[5];
    EXPECT_NE(alone[2], alone[5]) << "two different failures report two different errors";
    EXPECT_EQ(alone[6], "2.000000|");

    NSXMLDocument* shared = Parse(kDocument);
    ASSERT_NE(shared, nullptr);
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(kQueries); ++i)
            EXPECT_EQ(RunQuery(shared, kQueries[i]), alone[i]) << "round " << round << ": " << kQueries[i].query;
    }
    shared->release();
    pool->drain();
}

TEST(XmlQueries, AQueryOnAReplacedOrCopiedDocumentSeesItsOwnTree)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSXMLDocument* doc = Parse("<r><x/></r>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Answer(doc, "count(//x)"), "1.000000|");
    NSXMLDocument* copy = doc->copy();
    ASSERT_NE(copy, nullptr);
    CFStringRef other = Str("<r><x/><x/><x/></r>");
    ASSERT_EQ(doc->initWithXMLString(other, 0, nullptr), doc);  // the same object, a new tree
    CFRelease(other);
    EXPECT_EQ(Answer(doc, "count(//x)"), "3.000000|");
    EXPECT_EQ(Answer(copy, "count(//x)"), "1.000000|");
    copy->release();
    doc->release();
    pool->drain();
}

TEST(XmlQueries, AParseLeavesNoErrorRecordOfTheLibraryBehind)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSError* error = nullptr;
    EXPECT_EQ(Parse("<a>\n<b></a>", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->code(), 0) << "the caller still learns what failed";
    EXPECT_EQ(xmlGetLastError(), nullptr);
    NSXMLDocument* doc = Parse("<?xml version='1.0' encoding='nonsense'?><a/>");
    if (doc != nullptr)
        doc->release();
    EXPECT_EQ(xmlGetLastError(), nullptr);
    pool->drain();
}

}  // namespace
