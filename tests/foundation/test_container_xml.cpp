// test_container_xml.cpp — the container's XML form: the exported document (declaration byte
// for byte, the tree compared as parsed), what the import takes and skips, hostile documents
// refused within the reader's limits with the items left as they were, and the conversions
// between container files and XML text files.
#include "paths_test_support.h"

#include <mxml.h>

#include <list>
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLResArray.h"

using namespace paths_test;

namespace {

using qm_test::U;

// The line ends in a bare carriage return, not a newline. The export tests compare these leading
// bytes exactly and the rest as a parsed tree, so white space between the elements is free to
// change but this string is not.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r";

// An element as "name(attr=value,...){children}"; text that is only white space is left out.
std::string Tree(mxml_node_t* node)
{
    // Text nodes carry their string. Other non-element kinds give a null text here, so they drop
    // out of the description just as blank text does.
    if (mxmlGetType(node) != MXML_ELEMENT) {
        const char* text = mxmlGetText(node, nullptr);
        return text != nullptr && text[0] != 0 ? std::string("'") + text + "'" : std::string();
    }
    std::string out = mxmlGetElement(node);
    out += "(";
    // Attributes are listed in the order the parser stored them, so two elements with the same
    // attributes in another order give different strings. That is how the export tests pin the
    // attribute order.
    for (int i = 0; i < mxmlElementGetAttrCount(node); ++i) {
        const char* name = nullptr;
        const char* value = mxmlElementGetAttrByIndex(node, i, &name);
        out += std::string(i > 0 ? "," : "") + name + "=" + value;
    }
    out += ")";
    std::string children;
    for (mxml_node_t* child = mxmlGetFirstChild(node); child != nullptr; child = mxmlGetNextSibling(child))
        children += Tree(child);
    if (!children.empty())
        out += "{" + children + "}";
    return out;
}

// The "ZMRoot" element of a document as Tree describes it; "" when it does not parse.
std::string ParsedRoot(const std::string& xml)
{
    mxml_node_t* top = mxmlLoadString(nullptr, xml.c_str(), MXML_NO_CALLBACK);
    if (top == nullptr)
        return "";
    mxml_node_t* root = top;
    // With a declaration the parser's top node is the declaration and "ZMRoot" lies below it;
    // without one the top node is "ZMRoot" itself. mxmlFindElement starts behind the node it is
    // given, so the top has to be checked by name first. Exported texts take the first way, the
    // hand-written expected texts the second.
    if (strcmp(mxmlGetElement(top), "ZMRoot") != 0)
        root = mxmlFindElement(top, top, "ZMRoot", nullptr, nullptr, MXML_DESCEND);
    // The description is built as a separate string before mxmlDelete frees the nodes and the
    // names and values they own.
    std::string out = root != nullptr ? Tree(root) : "";
    mxmlDelete(top);
    return out;
}

// The items with their values: "1=5" int32, "2='x'" text, "3[...]" nested array, "4:1"
// another kind with its tag.
std::string Items(CB_LLArray* a)
{
    // Nested arrays are described by recursion, in list order. An int32 1 with value 1 followed by
    // an array 2 that holds the text "kept" as item 3 gives "1=1 2[3='kept']". An empty container
    // gives "".
    std::string out;
    for (CB_LLItem* item = a->GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (!out.empty())
            out += " ";
        out += std::to_string(typed->GetID());
        // The type tag decides which class the item is cast to. The casts are unchecked, so a new
        // case must pair its tag with the matching class.
        switch (typed->GetType()) {
        case kZIMTag_Int32:
            out += "=" + std::to_string(static_cast<CX_LLInt32*>(typed)->GetPayload()->Get()->Get());
            break;
        case kZIMTag_CString:
            out += "='" + std::string(static_cast<CX_LLCString*>(typed)->GetPayload()->Get()->Get()) + "'";
            break;
        case kZIMTag_Array:
            out += "[" + Items(static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>()) + "]";
            break;
        default:
            out += ":" + std::to_string(typed->GetType());
            break;
        }
    }
    return out;
}

// Hands back the result code of ImportXml: the tests expect 0 for a document that was taken and -1
// for one that was refused. The text goes in as a C string, so a zero byte in `xml` would end it
// early.
short Import(CB_LLArray& a, const std::string& xml)
{
    CString text(T(xml.c_str()));
    return a.ImportXml(text);
}

std::string Export(CB_LLArray& a)
{
    CString out;
    // A failed export is recorded here without stopping the helper, so the line below must cope
    // with an output that has no text; building a std::string from null is undefined.
    EXPECT_EQ(a.ExportXml(out), 0);
    return out.Get() != nullptr ? out.Get() : "";
}

std::string Repeat(const std::string& piece, long times)
{
    std::string out;
    // The limit tests build very long texts from short pieces, so the whole size is reserved at
    // once instead of growing step by step.
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (long i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `levels` nested arrays, each holding the next, with an int32 at the bottom.
std::string NestedArrays(long levels)
{
    // The document holds levels + 1 items: two levels read back as "1[1[2=7]]", which is two
    // arrays and one int32.
    return "<ZMRoot>" + Repeat("<Item ID=\"1\" Type=\"Array\">", levels) + "<Item ID=\"2\" Type=\"int32\" Value=\"7\"/>" +
           Repeat("</Item>", levels) + "</ZMRoot>";
}

}  // namespace

// --- Export ----------------------------------------------------------------------------------

TEST(ContainerXmlExport, AnEmptyContainerIsTheDeclarationAndAnEmptyRoot)
{
    CB_LLArray a;
    std::string xml = Export(a);
    // substr gives back what there is when the export is shorter than the declaration, so a short
    // result fails the comparison rather than throwing.
    ASSERT_EQ(xml.substr(0, kDeclaration.size()), kDeclaration);
    EXPECT_EQ(ParsedRoot(xml), "ZMRoot()");
}

TEST(ContainerXmlExport, CarriesInt32TextAndNestedArraysOnlyWithTheirAttributesInOrder)
{
    CB_LLArray a;
    // Items 1 and 3 to 9 are of kinds the XML form leaves out. They stand between the exported
    // ones to show that leaving them out does not disturb the order of the rest.
    a.AddInt16(1, 5);
    a.AddInt32(2, 6);
    a.AddUint16(3, 1);
    a.AddUint32(4, 1);
    a.InsCWString(5, U(u"wide").data());
    CTmpHandle bytes(T("ab"), 2);
    a.InsCStreamHandle(6, bytes);
    a.InsXRect32(7, 1, 2, 3, 4);
    a.InsXRectFix(8, 1, 2, 3, 4);
    a.InsResArray(9, 1, T("named"));
    a.AddInt32(10, 10);  // inside the named sub-array: not visited
    a.AddEndArray();
    a.InsCString(-11, T("<&\"'>"));
    // With 1 as second argument the new array becomes the place where later items go, until
    // AddEndArray; with 0 it does not. So 13 and 14 both land in 12, and the one AddEndArray below
    // closes 12, not 14.
    a.InsArray(12, 1);
    // The lowest int32 is written as a subtraction because 2147483648 does not fit an int literal.
    a.AddInt32(13, -2147483647 - 1);
    a.InsArray(14, 0);
    a.AddEndArray();

    std::string xml = Export(a);
    ASSERT_EQ(xml.substr(0, kDeclaration.size()), kDeclaration);
    const std::string expected =
        "<ZMRoot>"
        "<Item ID=\"2\" Type=\"int32\" Value=\"6\"/>"
        "<Item ID=\"-11\" Type=\"CString\" Value=\"&lt;&amp;&quot;'&gt;\"/>"
        "<Item ID=\"12\" Type=\"Array\">"
        "<Item ID=\"13\" Type=\"int32\" Value=\"-2147483648\"/>"
        "<Item ID=\"14\" Type=\"Array\"/>"
        "</Item>"
        "</ZMRoot>";
    // Both sides go through the same parser, so how a character was escaped does not matter, while
    // its decoded value, the nesting and the attribute order do.
    EXPECT_EQ(ParsedRoot(xml), ParsedRoot(expected));
}

TEST(ContainerXmlExport, TextIsTakenAsMacRomanAndWrittenAsUtf8)
{
    CB_LLArray a;
    a.InsCString(1, T("\x8A"));  // a-umlaut in Mac Roman
    std::string xml = Export(a);
    // The raw text is searched here, not the tree, because the point is the bytes themselves: Mac
    // Roman 0x8A must be written as the two UTF-8 bytes C3 A4.
    EXPECT_NE(xml.find("Value=\"\xC3\xA4\""), std::string::npos) << xml;

    CB_LLArray b;
    ASSERT_EQ(Import(b, xml), 0);
    EXPECT_STREQ(b.GetAsChar(1), "\x8A");
    CB_LLArray c;
    // The same letter comes once as a character reference (228 is U+00E4) and once as UTF-8 bytes.
    // Both must end up as the single byte 0x8A.
    ASSERT_EQ(Import(c, "<ZMRoot><Item ID=\"1\" Type=\"CString\" Value=\"&#228;\xC3\xA4\"/></ZMRoot>"), 0);
    EXPECT_STREQ(c.GetAsChar(1), "\x8A\x8A");
}

TEST(ContainerXmlExport, ExportAndImportGiveBackTheItemsInTheirOrder)
{
    CB_LLArray a;
    // A conforming XML reader turns bare tabs and line ends inside an attribute value into spaces,
    // so this text shows whether they come back exactly.
    a.InsCString(3, T("first line\rsecond\tcolumn\n"));
    a.AddInt32(1, -5);
    a.InsArray(2, 1);
    // ID 2 is used again inside array 2, and the IDs are not sorted. The outline is 3, 1, 2[2,
    // 9[0], 4], 5, so a result ordered by ID, or one that loses a level, would show.
    a.InsCString(2, T("a long text that is long enough to make the saved line wrap between its attributes"));
    a.InsArray(9, 1);
    a.AddInt32(0, 2147483647);
    a.AddEndArray();
    a.AddInt32(4, 4);
    a.AddEndArray();
    a.InsCString(5, T(""));

    CB_LLArray b;
    b.AddInt32(99, 99);  // replaced by the import
    ASSERT_EQ(Import(b, Export(a)), 0);
    EXPECT_EQ(Items(&b), Items(&a));
    // Compare is the container's own check on top of the description, which the test helper builds
    // by itself.
    EXPECT_EQ(b.Compare(&a), 0);
}

TEST(ContainerXmlExport, AFailedExportLeavesTheOutputAsItWas)
{
    CB_LLArray a;
    a.InsCString(1, T("x"));
    CString out(T("before"));
    // Arms a single failure. The expectation that follows does not leave the test when it fails,
    // so the reset to 0 is reached and no armed failure is carried into a later test.
    qm_testing::FailNextCFStringCreations(1);  // the text cannot be converted
    EXPECT_EQ(a.ExportXml(out), -1);
    qm_testing::FailNextCFStringCreations(0);
    EXPECT_STREQ(out.Get(), "before");
}

TEST(ContainerXmlExport, ATextWithAControlCharacterIsRefusedNotWrittenUnreadable)
{
    CB_LLArray a;
    // Tab, line feed and carriage return are the characters below 0x20 that XML 1.0 allows. The
    // export must succeed with them before the same container is given a text that it has to
    // refuse.
    a.InsCString(1, T("tab\tline\ncr\r"));   // these three XML carries
    CString out;
    ASSERT_EQ(a.ExportXml(out), 0);
    CB_LLArray back;
    EXPECT_EQ(back.ImportXml(out), 0);
    a.InsCString(2, T("a\x01b"));   // this one no XML reader takes
    CString refused(T("before"));
    EXPECT_EQ(a.ExportXml(refused), -1);
    EXPECT_STREQ(refused.Get(), "before");
}

// --- Import ----------------------------------------------------------------------------------

struct ImportCase {
    // Printed when a check fails, since the loops run through many documents and the line number
    // alone does not tell which one it was.
    const char* what;
    std::string xml;
    // The expected content in the notation of Items. The table of refused documents leaves it
    // empty and its loop does not read it; there the items must equal what was put in before.
    std::string items;
};

TEST(ContainerXmlImport, TakesTheItemsItKnowsAndSkipsTheRest)
{
    // Each document here must import with 0, even when nothing in it is usable. An unknown or
    // missing type drops the element together with its children. Numbers are read from their
    // leading digits and held to 32 bits: "12abc" gives 12, "abc" gives 0 and "99999999999" gives
    // 2147483647.
    const ImportCase cases[] = {
        {"the empty text", "", ""},
        {"no declaration", "<ZMRoot><Item ID=\"1\" Type=\"int32\" Value=\"5\"/></ZMRoot>", "1=5"},
        {"the root nested in other elements",
         kDeclaration + "<doc><meta/><body><ZMRoot><Item ID=\"1\" Type=\"CString\" Value=\"x\"/></ZMRoot></body></doc>",
         "1='x'"},
        {"another element name", "<ZMRoot><Entry ID=\"4\" Type=\"int32\" Value=\"9\"/></ZMRoot>", "4=9"},
        {"an unknown type with its children",
         "<ZMRoot><Item ID=\"1\" Type=\"int16\" Value=\"3\"><Item ID=\"2\" Type=\"int32\" Value=\"3\"/></Item>"
         "<Item ID=\"3\" Type=\"int32\" Value=\"3\"/></ZMRoot>",
         "3=3"},
        {"type names are case-sensitive", "<ZMRoot><Item ID=\"1\" Type=\"Int32\" Value=\"1\"/></ZMRoot>", ""},
        {"no type", "<ZMRoot><Item ID=\"1\" Value=\"1\"><Item ID=\"2\" Type=\"int32\"/></Item></ZMRoot>", ""},
        {"missing value and ID", "<ZMRoot><Item ID=\"1\" Type=\"int32\"/><Item Type=\"CString\"/></ZMRoot>", "1=0 0=''"},
        {"numbers as leading digits",
         "<ZMRoot><Item ID=\" -7\" Type=\"int32\" Value=\"12abc\"/><Item ID=\"x\" Type=\"int32\" Value=\"abc\"/>"
         "<Item ID=\"99999999999\" Type=\"int32\" Value=\"-99999999999\"/></ZMRoot>",
         "-7=12 0=0 2147483647=-2147483648"},
        {"entities", "<ZMRoot><Item ID=\"1\" Type=\"CString\" Value=\"&lt;&amp;&gt;&quot;&apos;&#65;\"/></ZMRoot>",
         "1='<&>\"'A'"},
        {"comments, instructions, text and extra attributes between items",
         "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<ZMRoot>\n  <!-- one -->\n  text\n"
         "  <Item ID=\"1\" Type=\"int32\" Value=\"1\" Note=\"x\"/>\n  <![CDATA[<Item ID=\"2\" Type=\"int32\"/>]]>\n"
         "  <Item ID=\"3\" Type=\"Array\"><?pi data?>\n<Item ID=\"4\" Type=\"int32\" Value=\"4\"/></Item>\n</ZMRoot>\n",
         "1=1 3[4=4]"},
        {"only the first root", "<doc><ZMRoot><Item ID=\"1\" Type=\"int32\" Value=\"1\"/></ZMRoot>"
                                "<ZMRoot><Item ID=\"2\" Type=\"int32\" Value=\"2\"/></ZMRoot></doc>",
         "1=1"},
        {"unquoted and single-quoted values", "<ZMRoot><Item ID=1 Type='int32' Value=5/></ZMRoot>", "1=5"},
    };
    for (const ImportCase& c : cases) {
        CB_LLArray a;
        // Item 100 must be gone afterwards in each case, the empty text included: a successful
        // import replaces the content and does not add to it.
        a.AddInt32(100, 100);
        EXPECT_EQ(Import(a, c.xml), 0) << c.what;
        EXPECT_EQ(Items(&a), c.items) << c.what;
    }
}

TEST(ContainerXmlImport, FollowsNestedArraysAsDeepAsTheStreamReaderAndNoDeeper)
{
    CB_LLArray a;
    ASSERT_EQ(Import(a, NestedArrays(kZIMStream_MaxNesting)), 0);
    CB_LLArray copy(a);  // what was imported can be copied through the stream form
    EXPECT_FALSE(copy.IsConstructFailed());
    // The count takes in all depths: one array for each level plus the int32 at the bottom.
    EXPECT_EQ(copy.CountItems(), kZIMStream_MaxNesting + 1);

    CB_LLArray b;
    b.AddInt32(1, 1);
    // One level more is refused as a whole. The import does not cut the document at the limit, and
    // b keeps its item.
    EXPECT_EQ(Import(b, NestedArrays(kZIMStream_MaxNesting + 1)), -1);
    EXPECT_EQ(Items(&b), "1=1");
}

TEST(ContainerXmlImport, RefusesTextsThatFailOrPassTheLimitsAndKeepsTheItems)
{
    // The attribute b brings the count to one above the limit. The quoted '>' and '<' check that
    // the counting does not take a bracket inside a value for the end of the tag.
    const std::string manyAttributes = "<ZMRoot><Item" + Repeat(" a=\">\"", kZIMXml_MaxAttributes) + " b=\"<\"/></ZMRoot>";
    // The limit cases go just past their bound. The node case has as many children as the limit
    // plus the root, the size case gets over it by the markup around its filler, and words of text
    // are refused from just over half the node limit.
    const ImportCase cases[] = {
        {"not XML", "this is not XML", ""},
        {"unclosed", kDeclaration + "<ZMRoot><Item ID=\"1\" Type=\"int32\" Value=\"1\"/>", ""},
        {"cut off after an item", "<ZMRoot><Item ID=\"1\" Type=\"int32\" Value=\"1\"/>", ""},
        {"cut off inside the first tag", "<ZMRoot ID=\"1", ""},
        {"mismatched", "<ZMRoot></Item>", ""},
        {"no root element", "<Root><Item ID=\"1\" Type=\"int32\" Value=\"1\"/></Root>", ""},
        {"a control character", "<ZMRoot><Item ID=\"1\" Type=\"CString\" Value=\"a\x01\"/></ZMRoot>", ""},
        {"an attribute without value", "<ZMRoot><Item ID/></ZMRoot>", ""},
        {"bytes that would switch to UTF-16", "<ZMRoot>\xFF\xFE</ZMRoot>", ""},
        {"too many attributes", manyAttributes, ""},
        {"too many unquoted attributes", "<ZMRoot><Item" + Repeat(" a=>", kZIMXml_MaxAttributes + 1) + "/></ZMRoot>",
         ""},
        {"too many nodes", "<ZMRoot>" + Repeat("<a/>", kZIMXml_MaxNodes) + "</ZMRoot>", ""},
        {"too many words of text", "<ZMRoot>" + Repeat("w ", kZIMXml_MaxNodes / 2 + 1) + "</ZMRoot>", ""},
        {"too large", "<ZMRoot><!--" + std::string(kZIMXml_MaxTextBytes, 'x') + "--></ZMRoot>", ""},
    };
    for (const ImportCase& c : cases) {
        CB_LLArray a;
        a.AddInt32(1, 1);
        // The nested item shows that a refused import leaves the inner arrays alone too, not just
        // the top level.
        a.InsArray(2, 0)->InsCString(3, T("kept"));
        EXPECT_EQ(Import(a, c.xml), -1) << c.what;
        EXPECT_EQ(Items(&a), "1=1 2[3='kept']") << c.what;
    }

    // Exactly at the attribute limit the document is read.
    CB_LLArray a;
    // The attributes are counted for each element: together the two elements have three more than
    // the limit, and the document is still read. "Other" has no type, so it adds no item.
    std::string atLimit = "<ZMRoot><Item ID=\"1\" Type=\"int32\" Value=\"1\"/><Other";
    for (long i = 0; i < kZIMXml_MaxAttributes; ++i)
        atLimit += " a" + std::to_string(i) + "=\">\"";
    atLimit += "/></ZMRoot>";
    EXPECT_EQ(Import(a, atLimit), 0);
    EXPECT_EQ(Items(&a), "1=1");
}

TEST(ContainerXmlImport, ManyAttributesAreRefusedBeforeTheParserSeesThem)
{
    // The parser compares each attribute with all earlier ones: a few hundred thousand in one
    // element would keep it busy for minutes. Values that hold '<' and '>' must not hide them.
    std::string hostile = "<ZMRoot><Item";
    // The names are all different, so no attribute can be matched early: 200000 of them would need
    // about 20 billion comparisons. The test takes no time itself; a parser reached too early
    // would show as a run that hardly ends.
    for (long i = 0; i < 200000; ++i)
        hostile += " a" + std::to_string(i) + "=\"<>\"";
    hostile += "/></ZMRoot>";
    CB_LLArray a;
    EXPECT_EQ(Import(a, hostile), -1);
}

// Adds colon paths as char* to the base fixture. The container's file calls take those, while the
// tests read and write the same files through Path.
class ContainerXmlFileTest : public PathsTest {
protected:
    char* P(const std::string& name)
    {
        // P is called twice within one argument list, so the first pointer must still hold after
        // the second call. A vector could move its strings when it grows; a list leaves them in
        // place.
        mPaths.push_back(ColonOf(name));
        return T(mPaths.back().c_str());
    }
    std::list<std::string> mPaths;  // stable addresses for the char* paths handed out
};

TEST_F(ContainerXmlFileTest, ExternalEntitiesAreNeverRead)
{
    // The file exists and is readable, so the refusal below cannot come from a target that is
    // missing.
    WriteFileBytes(Path("secret.txt"), "TOPSECRET");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE ZMRoot [<!ENTITY xxe SYSTEM \"file://" +
                            Path("secret.txt") + "\"><!ENTITY local \"inner\">]>\n"
                            "<ZMRoot><Item ID=\"1\" Type=\"CString\" Value=\"&xxe;\"/></ZMRoot>";
    CB_LLArray a;
    a.AddInt32(1, 1);
    EXPECT_EQ(Import(a, xml), -1);
    EXPECT_EQ(Items(&a), "1=1");

    CB_LLArray b;
    // Predefined entities and character references are decoded, as the import table shows, but a
    // reference to a declared entity fails the whole document, even when its text is given inside
    // it.
    EXPECT_EQ(Import(b, "<!DOCTYPE ZMRoot [<!ENTITY local \"inner\">]><ZMRoot>"
                        "<Item ID=\"1\" Type=\"CString\" Value=\"&local;\"/></ZMRoot>"),
              -1)
        << "declared entities are not expanded either";
}

TEST_F(ContainerXmlFileTest, ConvertsContainerFilesToXmlTextFilesAndBack)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    a.InsArray(2, 1);
    a.InsCString(3, T("\x8A"));
    a.AddEndArray();
    ASSERT_EQ(a.WriteToFile(P("in.xres"), 0), 0);

    CB_LLArray work;
    // Item 50 must not turn up in the XML: the conversion writes what it read from the file, not
    // what the container held before.
    work.AddInt32(50, 50);
    ASSERT_EQ(work.ConvertCB_LLArraytoXml(P("in.xres"), P("out.xml")), 0);
    std::string xml = ReadFileBytes(Path("out.xml"));
    EXPECT_EQ(xml.substr(0, kDeclaration.size()), kDeclaration);
    EXPECT_EQ(ParsedRoot(xml), ParsedRoot("<ZMRoot><Item ID=\"1\" Type=\"int32\" Value=\"1\"/><Item ID=\"2\" "
                                          "Type=\"Array\"><Item ID=\"3\" Type=\"CString\" Value=\"\xC3\xA4\"/>"
                                          "</Item></ZMRoot>"));
    // The file's type and creator are kept outside its bytes, so they are looked up through the
    // File Manager, which takes the colon path with its length.
    FSSpec spec = {};
    FInfo info = {};
    std::string colon = ColonOf("out.xml");
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, static_cast<OSType>(0x54455854));     // 'TEXT'
    EXPECT_EQ(info.fdCreator, static_cast<OSType>(0x43574945));  // 'CWIE'

    CB_LLArray back;
    ASSERT_EQ(back.ConvertXmlToCB_LLArray(P("out.xml"), P("back.xres")), 0);
    CB_LLArray reread(P("back.xres"));
    EXPECT_EQ(Items(&reread), "1=1 2[3='\x8A']");
    // Equal bytes are the stronger check: the way through XML must restore the container file
    // exactly, including the Mac Roman byte that was UTF-8 in between.
    EXPECT_EQ(ReadFileBytes(Path("back.xres")), ReadFileBytes(Path("in.xres")));
}

TEST_F(ContainerXmlFileTest, AFailingStepLeavesTheTargetFileAlone)
{
    CB_LLArray a;
    a.InsCString(1, T("x"));
    ASSERT_EQ(a.WriteToFile(P("in.xres"), 0), 0);
    WriteFileBytes(Path("out.xml"), "OLD");

    CB_LLArray work;
    // For a missing file the tests ask just for some error, whereas failures of the XML step
    // itself are pinned to -1.
    EXPECT_NE(work.ConvertCB_LLArraytoXml(P("missing.xres"), P("out.xml")), 0);
    EXPECT_EQ(ReadFileBytes(Path("out.xml")), "OLD");

    // The export fails after a good read: the target keeps its content and the failure is
    // reported, instead of an empty file and success.
    qm_testing::FailNextCFStringCreations(1);
    // The source file is good here, so the error can arise no earlier than the text conversion,
    // and the target must not have been opened for writing or emptied by then.
    EXPECT_EQ(work.ConvertCB_LLArraytoXml(P("in.xres"), P("out.xml")), -1);
    qm_testing::FailNextCFStringCreations(0);
    EXPECT_EQ(ReadFileBytes(Path("out.xml")), "OLD");

    WriteFileBytes(Path("bad.xml"), "not XML");
    WriteFileBytes(Path("out.xres"), "OLD");
    EXPECT_EQ(work.ConvertXmlToCB_LLArray(P("bad.xml"), P("out.xres")), -1);
    EXPECT_EQ(ReadFileBytes(Path("out.xres")), "OLD");
    EXPECT_NE(work.ConvertXmlToCB_LLArray(P("missing.xml"), P("out.xres")), 0);
    EXPECT_EQ(ReadFileBytes(Path("out.xres")), "OLD");
    // A file larger than the reader takes is refused without being read into memory.
    WriteFileBytes(Path("huge.xml"), "<ZMRoot/>" + std::string(kZIMXml_MaxTextBytes, ' '));
    // The file is a valid document padded with spaces, nine bytes above the limit, so its size is
    // the one reason to refuse it.
    EXPECT_EQ(work.ConvertXmlToCB_LLArray(P("huge.xml"), P("out.xres")), -1);
    EXPECT_EQ(ReadFileBytes(Path("out.xres")), "OLD");
}
