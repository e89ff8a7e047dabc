// test_xml_query.cpp — the XML query service: documents from memory and from files, queries
// and their results as XML or as cursors, attributes, sub-elements, names, error texts, and
// the carriage returns taken out of the caller's query text.
#include <gtest/gtest.h>

#include <CoreServices/Files.h>
#include <Foundation/Foundation.h>

#include <string>

#include "IOS_XMLQuery.h"
#include "ZIM_ObjectIds.h"
#include "foundation/IUNI_WString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/IMAC_XMLQuery.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "file_services_test_support.h"
#include "qm_test_support.h"

namespace {

// Gives the creation hook a file system object for that one id and null for every other, so the
// tests run with no further product objects.
void* FileSystemOnly(long id, void*)
{
    return id == kZIMObjFileSystem ? ZIM_NewFileSystemObject() : nullptr;
}

using fs_test::Wide;


// Only the first pic carries a kind attribute, which lets the cursor test read it on one pic and
// find it absent on the other.
const char* const kCatalog =
    "<?xml version=\"1.0\"?>"
    "<catalog><pic id=\"p1\" kind=\"tif\"><name>Harbour</name></pic>"
    "<pic id=\"p2\"><name>Bridge</name></pic></catalog>";

class XMLQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened before the query object is made, so what that autoreleases lands in a pool the
        // fixture drains itself.
        mPool = NSAutoreleasePool::alloc()->init();
        ZIM_SetCreateObjectHook(FileSystemOnly);
        mQuery = ZIM_NewXMLQueryObject();
        ASSERT_NE(mQuery, nullptr);
    }
    void TearDown() override
    {
        // Null when a test has already released the query itself, or when SetUp failed to make
        // one, since gtest still runs TearDown then.
        if (mQuery != nullptr)
            mQuery->Release();
        // The hook outlives the fixture, so it is taken out again before the next test.
        ZIM_SetCreateObjectHook(nullptr);
        mPool->drain();
        QMDrainRunLoopAutoreleasePool();
    }

    // Every remaining result as XML text, joined with "|".
    std::string Drain(IOS_XMLQuery* query)
    {
        // Uses the results up, so a second call without a new query gives an empty text. The loop
        // stops at the first non-zero code, and the check after it tells the normal end from a
        // real error. Two results a and b give "a|b".
        std::string all;
        Wide out;
        short err;
        while ((err = query->NextNodeResultAsXML(out.get())) == 0)
            all += (all.empty() ? "" : "|") + out.utf8();
        EXPECT_EQ(err, IOS_XMLQuery::kXMLQueryNoMoreResults);
        return all;
    }

    short Run(IOS_XMLQuery* query, const std::string& text)
    {
        // A local copy takes the removal of carriage returns, so the caller's text stays as it
        // was; the test of that removal calls ExecuteQuery directly.
        Wide q(text);
        return query->ExecuteQuery(q.get());
    }

    NSAutoreleasePool* mPool = nullptr;
    IOS_XMLQuery* mQuery = nullptr;
};

}  // namespace

TEST_F(XMLQueryTest, DocumentFromMemoryAnswersQueriesUntilTheEnd)
{
    ASSERT_EQ(mQuery->InitXMLFromMem(reinterpret_cast<unsigned char*>(const_cast<char*>(kCatalog))), 0);
    EXPECT_EQ(Run(mQuery, "/catalog/pic/name"), 0);
    EXPECT_EQ(Drain(mQuery), "<name>Harbour</name>|<name>Bridge</name>");
    Wide out("kept");
    // Asking again past the end repeats the code and leaves the caller's string alone.
    EXPECT_EQ(mQuery->NextNodeResultAsXML(out.get()), 10003);
    EXPECT_EQ(out.utf8(), "kept");

    // A value result comes back as its string value.
    EXPECT_EQ(Run(mQuery, "count(//pic)"), 0);
    EXPECT_EQ(Drain(mQuery), "2");
}

TEST_F(XMLQueryTest, MalformedTextOrQueryIsAnErrorWithItsText)
{
    // The b element is still open when a is closed, so the text is not well formed.
    short err = mQuery->InitXMLFromMem(reinterpret_cast<unsigned char*>(const_cast<char*>("<a><b></a>")));
    EXPECT_NE(err, 0) << "text that gives no document is not a success";
    Wide message;
    EXPECT_EQ(mQuery->GetLastError(message.get()), 0);
    EXPECT_FALSE(message.utf8().empty());
    // Without a document a query runs against nothing: no results.
    EXPECT_EQ(Run(mQuery, "//b"), 0);
    EXPECT_EQ(Drain(mQuery), "");
    EXPECT_EQ(mQuery->InitXMLFromMem(nullptr), kZIMErr_NotSupported);

    ASSERT_EQ(mQuery->InitXMLFromMem(reinterpret_cast<unsigned char*>(const_cast<char*>(kCatalog))), 0);
    // The query breaks off inside its predicate. The document stays loaded, but a failed query
    // leaves no results behind, neither its own nor older ones.
    EXPECT_NE(Run(mQuery, "//pic[@id="), 0);
    EXPECT_EQ(mQuery->GetLastError(message.get()), 0);
    EXPECT_FALSE(message.utf8().empty());
    EXPECT_EQ(Drain(mQuery), "");
    // XQuery forms beyond XPath 1.0 are errors of the same kind.
    short flwor = Run(mQuery, "for $p in //pic return $p/name");
    EXPECT_NE(flwor, 0);
    EXPECT_EQ(Drain(mQuery), "");
    EXPECT_EQ(Run(mQuery, "//pic"), 0);
    // GetLastError answers 0 with or without an error; only the text tells them apart.
    EXPECT_EQ(mQuery->GetLastError(message.get()), 0);
    EXPECT_EQ(message.utf8(), "") << "each query starts a new error text";
}

TEST_F(XMLQueryTest, CarriageReturnsAreRemovedFromTheCallersQuery)
{
    ASSERT_EQ(mQuery->InitXMLFromMem(reinterpret_cast<unsigned char*>(const_cast<char*>(kCatalog))), 0);
    // Carriage returns stand at the start, doubled in the middle, singly and at the end: five in
    // 32 characters, which leaves the 27 checked below.
    Wide query("\r/catalog/\r\rpic[@id='p2']\r/name\r");
    EXPECT_EQ(mQuery->ExecuteQuery(query.get()), 0);
    EXPECT_EQ(Drain(mQuery), "<name>Bridge</name>");
    // The removal happens in the caller's own string, not in a private copy.
    EXPECT_EQ(query.utf8(), "/catalog/pic[@id='p2']/name");
    EXPECT_EQ(query.get()->Len(), 27);

    Wide returns("\r\r");
    mQuery->ExecuteQuery(returns.get());  // nothing is left to run: the engine's error
    EXPECT_EQ(returns.get()->Len(), 0);
}

TEST_F(XMLQueryTest, CursorsReadNamesAttributesElementsAndRunQueriesOfTheirOwn)
{
    ASSERT_EQ(mQuery->InitXMLFromMem(reinterpret_cast<unsigned char*>(const_cast<char*>(kCatalog))), 0);
    ASSERT_EQ(Run(mQuery, "//pic"), 0);
    IOS_XMLQuery* first = mQuery->NextNodeResultAsCursor();
    ASSERT_NE(first, nullptr);
    IOS_XMLQuery* second = mQuery->NextNodeResultAsCursor();
    ASSERT_NE(second, nullptr);
    // Each cursor call moves the parent on by one result; with two pics the third call has nothing
    // left.
    EXPECT_EQ(mQuery->NextNodeResultAsCursor(), nullptr);
    // The parent stays on the last result.
    Wide out;
    EXPECT_EQ(mQuery->GetNodeAsXMLString(out.get()), 0);
    EXPECT_EQ(out.utf8(), "<pic id=\"p2\"><name>Bridge</name></pic>");

    Wide name("kind");
    Wide value("unchanged");
    EXPECT_EQ(first->GetAttribute(value.get(), name.get()), 0);
    EXPECT_EQ(value.utf8(), "tif");
    // Puts a known mark back, since the string still holds "tif" from the first cursor and must
    // show whether the next call writes to it.
    value.get()->SetUTF8(const_cast<char*>("unchanged"));
    EXPECT_EQ(second->GetAttribute(value.get(), name.get()), 0);
    EXPECT_EQ(value.utf8(), "unchanged") << "an absent attribute leaves out alone";

    Wide element("name");
    EXPECT_EQ(second->GetElement(out.get(), element.get()), 0);
    EXPECT_EQ(out.utf8(), "Bridge");
    EXPECT_EQ(first->GetNodeName(out.get()), 0);
    EXPECT_EQ(out.utf8(), "pic");

    // A cursor's own query runs against its node.
    EXPECT_EQ(Run(first, "name/text()"), 0);
    EXPECT_EQ(Drain(first), "Harbour");
    first->Release();
    second->Release();

    // An empty object has no node to give.
    IOS_XMLQuery* empty = ZIM_NewXMLQueryObject();
    EXPECT_EQ(empty->GetNodeAsXMLString(out.get()), kZIMErr_Missing);
    empty->Release();
}

TEST_F(XMLQueryTest, RootCursorHoldsItsOwnCopyOfTheDocument)
{
    ASSERT_EQ(mQuery->InitXMLFromMem(reinterpret_cast<unsigned char*>(const_cast<char*>(kCatalog))), 0);
    IOS_XMLQuery* root = mQuery->GetRootCursor();
    ASSERT_NE(root, nullptr);
    // Releasing the parent and draining the pool drops whatever only they kept alive. A root
    // cursor that merely borrowed the document would fail in the query below.
    mQuery->Release();
    mQuery = nullptr;
    mPool->drain();
    // TearDown drains mPool again, so it needs a new pool in place of the one just drained.
    mPool = NSAutoreleasePool::alloc()->init();
    EXPECT_EQ(Run(root, "//pic/@id"), 0);
    // An attribute result is written as name="value", not as its bare value.
    EXPECT_EQ(Drain(root), "id=\"p1\"|id=\"p2\"");
    root->Release();
}

TEST_F(XMLQueryTest, DocumentFromFileNeverExpandsEntities)
{
    qm_test::TempFolder folder("qmxmlquery-");
    std::string path = folder.Path() + "/doc.xml";
    qm_test::WriteFileBytes(path, kCatalog);
    // The service takes the colon form of the path, not the POSIX one.
    Wide wpath(fs_test::ColonOf(path));
    ASSERT_EQ(mQuery->InitXMLFromFile(wpath.get()), 0);
    // XPath counts positions from 1, so pic[2] is the Bridge entry.
    EXPECT_EQ(Run(mQuery, "string(//pic[2]/name)"), 0);
    EXPECT_EQ(Drain(mQuery), "Bridge");

    // An external entity is never read, an internal one never expanded.
    qm_test::WriteFileBytes(folder.Path() + "/secret.txt", "SECRET");
    // Overwrites the same file with a document type that declares x as the content of secret.txt
    // and y as "yyyy", and uses both inside r.
    qm_test::WriteFileBytes(path, "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + folder.Path() +
                                      "/secret.txt\"><!ENTITY y \"yyyy\">]><r>&x;&y;</r>");
    // The result is left unchecked, because refusing the document and loading it without the
    // entities are both accepted.
    mQuery->InitXMLFromFile(wpath.get());
    EXPECT_EQ(Run(mQuery, "string(/r)"), 0);
    Wide out;
    // No result at all passes too; when there is one, it may hold neither replacement text.
    if (mQuery->NextNodeResultAsXML(out.get()) == 0) {
        EXPECT_EQ(out.utf8().find("SECRET"), std::string::npos);
        EXPECT_EQ(out.utf8().find("yyyy"), std::string::npos);
    }

    // The folder exists but the file was never written, so this tests a missing file rather than a
    // bad path.
    Wide missing(fs_test::ColonOf(folder.Path()) + ":absent.xml");
    EXPECT_NE(mQuery->InitXMLFromFile(missing.get()), 0);
}
