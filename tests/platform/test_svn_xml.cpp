// test_svn_xml.cpp — the Mini-XML document (lookups, first-word text, attributes, the child
// cursor) and the version-control information reader on Subversion's information output.
#include <gtest/gtest.h>

#include <mxml.h>

#include <string>

#include "../foundation/resource_file_support.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "platform/USvnXml.h"
#include "platform/Umxml.h"

namespace {

char* C(const char* s)
{
    // Casts const away for parameters declared as char*; what is passed is often a string literal,
    // so nothing may be written through the result.
    return const_cast<char*>(s);
}

// What "svn info --xml" prints for a working copy.
const char* const kSvnInfo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<info>\n"
    "<entry kind=\"dir\" path=\"trunk\" revision=\"1234\">\n"
    "<url>https://svn.example.org/repo/trunk</url>\n"
    "<repository><root>https://svn.example.org/repo</root></repository>\n"
    "<commit revision=\"1229\">\n"
    "<author>Anna Berg</author>\n"
    "<date>2009-03-12T10:22:33.123456Z</date>\n"
    "</commit>\n"
    "</entry>\n"
    "</info>\n";

// Presets the output to "unchanged" before calling the getter through its member pointer, so a
// getter that leaves the output alone can be told from one that empties it. The getter's result
// goes to err, which must not be null; a null text comes back as "".
std::string Read(CSvnXml& svn, short (CSvnXml::*getter)(CString&), short* err)
{
    CString out;
    out.Set(C("unchanged"));
    *err = (svn.*getter)(out);
    return out.Get() != nullptr ? out.Get() : "";
}

// The date is pasted in without escaping, so it must hold no markup characters.
std::string SvnWithDate(const char* date)
{
    return std::string("<?xml version=\"1.0\"?><info><entry revision=\"7\"><commit revision=\"6\"><date>") + date +
           "</date></commit></entry></info>";
}

}  // namespace

TEST(MiniXmlDocument, ParsesOnceAndAnswersLookupsTextAndAttributes)
{
    Cmxml xml;
    CString empty;
    // The refused empty text does not use the object up: the same one still parses the sample
    // below.
    EXPECT_EQ(xml.SetWithCString(empty), kZIMErr_NotSupported);
    CString text(C(kSvnInfo));
    ASSERT_EQ(xml.SetWithCString(text), 0);
    CString other(C("<?xml version=\"1.0\"?><other/>"));
    EXPECT_EQ(xml.SetWithCString(other), kZIMErr_NotFound) << "a second text must not replace the tree";
    // Looking for the root of the second text shows that the first tree still stands.
    EXPECT_EQ(xml.SelectTag(C("other"), nullptr, nullptr, nullptr), nullptr);

    mxml_node_t* author = xml.SelectTag(C("author"), nullptr, nullptr, nullptr);
    ASSERT_NE(author, nullptr);
    CString out;
    EXPECT_EQ(xml.GetTagText(out, author), 0);
    EXPECT_STREQ(out.Get(), "Anna");  // one text node per word: the first word only

    mxml_node_t* entry = xml.SelectTag(C("entry"), C("kind"), C("dir"), nullptr);
    ASSERT_NE(entry, nullptr);
    // Name, attribute and value must all match: the only entry has the kind "dir".
    EXPECT_EQ(xml.SelectTag(C("entry"), C("kind"), C("file"), nullptr), nullptr);
    EXPECT_EQ(xml.GetTagAttribute(out, C("path"), entry), 0);
    EXPECT_STREQ(out.Get(), "trunk");
    // An absent attribute is no error. The output still held "trunk", so its length of 0 shows
    // that the call empties it.
    EXPECT_EQ(xml.GetTagAttribute(out, C("absent"), entry), 0);
    EXPECT_EQ(out.Len(), 0);
    // A search below a node stays inside it.
    mxml_node_t* commit = xml.SelectTag(C("commit"), nullptr, nullptr, nullptr);
    // The url is a sibling of commit, both below entry, so this search finds nothing although the
    // document has one.
    EXPECT_EQ(xml.SelectTag(C("url"), nullptr, nullptr, commit), nullptr);

    // Text of an element without children, attribute of a text node.
    mxml_node_t* repository = xml.SelectTag(C("repository"), nullptr, nullptr, nullptr);
    EXPECT_EQ(xml.GetTagText(out, repository), kZIMErr_NotFound) << "first child is an element";
    // The first child of author is the text node "Anna". Asking a text node for an attribute is an
    // error, unlike asking an element for one it lacks, which answers 0.
    EXPECT_EQ(xml.GetTagAttribute(out, C("x"), mxmlGetFirstChild(author)), kZIMErr_NotFound);

    // The search by value returns the text node that holds the value, not the url element around
    // it, so a caller who needs the element must go to its parent.
    mxml_node_t* value = xml.SelectTagWithValue(C("url"), C("https://svn.example.org/repo/trunk"), nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(mxmlGetType(value), MXML_TEXT);
    EXPECT_EQ(xml.SelectTagWithValue(C("url"), C("https://elsewhere"), nullptr), nullptr);
}

TEST(MiniXmlDocument, WithoutTreeEveryQueryFails)
{
    Cmxml xml;
    CString out;
    CmxmlCursor cursor;
    EXPECT_EQ(xml.SelectTag(C("a"), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(xml.GetTagText(out, nullptr), kZIMErr_NotFound);
    EXPECT_EQ(xml.GetTagAttribute(out, C("a"), nullptr), kZIMErr_NotFound);
    // A cursor whose setup failed may still be asked for the next element; it answers null.
    EXPECT_EQ(xml.SetupNextElement(cursor, nullptr, C("a")), kZIMErr_NotFound);
    EXPECT_EQ(xml.NextElement(cursor), nullptr);
    CString broken(C("no markup here"));
    // A constructor returns no error code, so a text that did not parse shows only in the lookups
    // that find nothing afterwards.
    Cmxml notXml(broken);
    EXPECT_EQ(notXml.SelectTag(C("a"), nullptr, nullptr, nullptr), nullptr);
}

TEST(MiniXmlDocument, CursorWalksDirectChildrenOfOneName)
{
    // Between and inside the matches lie a text, an element of another name and a nested b, so the
    // walk must skip siblings that do not fit and must not descend.
    CString text(C("<?xml version=\"1.0\"?><p><b n=\"1\"/>text<a/><b n=\"2\"><b n=\"inner\"/></b><c/></p>"));
    Cmxml xml(text);
    mxml_node_t* parent = xml.SelectTag(C("p"), nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    CmxmlCursor cursor;
    ASSERT_EQ(xml.SetupNextElement(cursor, parent, C("b")), 0);
    CString n;
    mxml_node_t* first = xml.NextElement(cursor);
    ASSERT_NE(first, nullptr);
    xml.GetTagAttribute(n, C("n"), first);
    EXPECT_STREQ(n.Get(), "1");
    mxml_node_t* second = xml.NextElement(cursor);
    ASSERT_NE(second, nullptr);
    xml.GetTagAttribute(n, C("n"), second);
    EXPECT_STREQ(n.Get(), "2");
    EXPECT_EQ(xml.NextElement(cursor), nullptr) << "the nested b is not a direct child";
    // The end is lasting: a further call answers null again and does not start over.
    EXPECT_EQ(xml.NextElement(cursor), nullptr);
}

TEST(SvnInformation, ReadsEveryValueOfTheSampleOutput)
{
    CString text(C(kSvnInfo));
    CSvnXml svn(text);
    struct Case {
        short (CSvnXml::*getter)(CString&);
        const char* expected;
    };
    // Entry and commit carry different revisions, 1234 and 1229, so reading the wrong element
    // would show. The author is cut to the first word, as in any tag text. In the date the T
    // becomes " - " and everything from the point on is dropped: "2009-03-12T10:22:33.123456Z"
    // gives "2009-03-12 - 10:22:33".
    const Case cases[] = {
        {&CSvnXml::GetSvnRevision, "1234"},
        {&CSvnXml::GetSvnLocalPath, "trunk"},
        {&CSvnXml::GetSvnUrl, "https://svn.example.org/repo/trunk"},
        {&CSvnXml::GetSvnCommitRevision, "1229"},
        {&CSvnXml::GetSvnCommitAuthor, "Anna"},
        {&CSvnXml::GetSvnCommitDate, "2009-03-12 - 10:22:33"},
    };
    for (const Case& c : cases) {
        short err = -1;
        EXPECT_EQ(Read(svn, c.getter, &err), c.expected);
        EXPECT_EQ(err, 0) << c.expected;
    }
}

TEST(SvnInformation, MalformedDatesAnswer29003AndLeaveTheOutputAlone)
{
    // Each date breaks the form in one way: no T between day and time, no point after the seconds,
    // nothing before the T, nothing after it.
    for (const char* date : {"2009-03-12 10:22:33.1Z", "2009-03-12T10:22:33Z", "T10:22:33.5", "2009-03-12T"}) {
        CString text(C(SvnWithDate(date).c_str()));
        CSvnXml svn(text);
        short err = 0;
        EXPECT_EQ(Read(svn, &CSvnXml::GetSvnCommitDate, &err), "unchanged") << date;
        EXPECT_EQ(err, kZIMErr_NotFound) << date;
    }
}

TEST(SvnInformation, MissingDocumentOrElements)
{
    // Built with the ID 0, the object has no document, and its getters answer an error instead of
    // the 0 that a document without the element gives.
    CSvnXml none(0L);
    short err = 0;
    EXPECT_EQ(Read(none, &CSvnXml::GetSvnRevision, &err), "unchanged");
    EXPECT_EQ(err, kZIMErr_NotSupported);
    EXPECT_EQ(Read(none, &CSvnXml::GetSvnCommitDate, &err), "unchanged");
    EXPECT_EQ(err, kZIMErr_NotSupported);
    CString text(C("<?xml version=\"1.0\"?><info/>"));
    // This object does not take a document later either: a text that parses elsewhere is refused
    // here.
    EXPECT_EQ(none.SetWithCString(text), kZIMErr_Missing);

    // A document without the elements: 0 and nothing changed.
    CSvnXml sparse(text);
    for (auto getter : {&CSvnXml::GetSvnUrl, &CSvnXml::GetSvnRevision, &CSvnXml::GetSvnCommitDate}) {
        EXPECT_EQ(Read(sparse, getter, &err), "unchanged");
        EXPECT_EQ(err, 0);
    }
    CString empty;
    // The empty text is refused as such even though the object already holds a document.
    EXPECT_EQ(sparse.SetWithCString(empty), kZIMErr_NotSupported);
    EXPECT_EQ(sparse.SetWithResID(0), kZIMErr_NotSupported);
}

// --- From the version record of the framework's resources

namespace {

class SvnRecordTest : public resource_test::ResourceFileTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up before OpenFramework is called below.
        ResourceFileTest::SetUp();
        // The wrapper tags in mixed letter case: they are removed whatever their case.
        CB_LLArray vers;
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() is valid for the whole call.
        vers.InsCString(15, const_cast<char*>((std::string("<zim_Subversion_Info>") + kSvnInfo + "</ZIM_subversion_INFO>").c_str()));
        // The record gets the ID 3, the one the test below loads, and holds the container in
        // stream form.
        OpenFramework({{resource_test::kXVER, 3, resource_test::StreamBytes(vers)}});
    }
};

}  // namespace

TEST_F(SvnRecordTest, ReadsTheRecordWithItsWrapperTagsRemoved)
{
    CSvnXml svn(3L);
    short err = -1;
    EXPECT_EQ(Read(svn, &CSvnXml::GetSvnRevision, &err), "1234");
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Read(svn, &CSvnXml::GetSvnCommitDate, &err), "2009-03-12 - 10:22:33");

    // After a failed load by ID the getters answer 0 and leave the output alone, unlike the object
    // built with 0L, whose getters report an error. The load's own result is therefore the only
    // sign of the failure.
    CSvnXml missing;
    EXPECT_EQ(missing.SetWithResID(77), kZIMErr_NotFound) << "no such record";
    EXPECT_EQ(Read(missing, &CSvnXml::GetSvnRevision, &err), "unchanged");
    EXPECT_EQ(err, 0);
}
