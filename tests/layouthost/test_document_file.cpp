// test_document_file.cpp — `.lhd` files: a save and a load keep UIDs and content, plug-in
// data survives, and malformed or oversized files give an error naming the line.
#include "lh_test_support.h"

#include "layouthost/LHCommands.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>

#include <malloc.h>

using namespace lh;

namespace {

class DocumentFile : public lh_test::HostTest {};

// The content two databases must share after a save and a load (the dirty flag aside).
void ExpectSameContent(const Database& a, const Database& b)
{
    EXPECT_TRUE(a.Content().objects == b.Content().objects);
    EXPECT_TRUE(a.Root() == b.Root());
    EXPECT_EQ(a.PeekNextUID(), b.PeekNextUID());
}

std::string ReadError(const std::string& text)
{
    Database db;
    std::string error;
    EXPECT_EQ(ReadDocument(text, db, &error), kFailure) << text;
    // A failed read leaves nothing half-read behind.
    EXPECT_EQ(db.ObjectCount(), 1);
    EXPECT_TRUE(db.Root() == DocumentRoot());
    return error;
}

}  // namespace

TEST_F(DocumentFile, SaveThenLoadKeepsUIDsAndContent)
{
    auto db = LoadSample();
    // Changes of every kind first, so the file has to carry their results.
    UIDList group;
    ASSERT_EQ(ProcessSimpleCommand(kGroupCmdClass, UIDList(db.get(), {40, 46}), &group), kSuccess);
    ASSERT_EQ(ProcessSimpleCommand(kUngroupCmdClass, UIDList(db.get(), {82})), kSuccess);
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {43})), kSuccess);
    auto move = CreateCommand(kTransformCmdClass);
    move->SetItemList(UIDList(db.get(), {group.At(0), 51}));
    move->Data().point = {12.5, -3.25};
    ASSERT_EQ(ProcessCommand(move.get()), kSuccess);
    ASSERT_EQ(db->SetExtension(31, 0xA7104, {0x00, 0xFF, 0x10}), kSuccess);
    db->Get(70)->paragraphs[0].text = u"\u00c7a \u2014 <b> & \U0001F600";

    std::string text = WriteDocument(*db);
    Database again;
    std::string error;
    ASSERT_EQ(ReadDocument(text, again, &error), kSuccess) << error << "\n" << text;
    ExpectSameContent(*db, again);
    EXPECT_EQ(WriteDocument(again), text);  // and the second save writes the same file
    // A new object after the load does not reuse a UID of the old session.
    EXPECT_EQ(again.NewUID(kGraphicFrameClass), db->NewUID(kGraphicFrameClass));
}

TEST(DocumentFileData, PlugInDataIsWrittenWhileAnyObjectHoldsSome)
{
    // The writer looks objects over for plug-in data only while a map of it lives anywhere in
    // the process: the count of maps follows copies, moves and removals.
    auto db = std::make_unique<Database>();
    InitNewDocument(*db);
    ASSERT_FALSE(ExtensionMap::AnyInProcess()) << "a new document holds no plug-in data";
    EXPECT_EQ(WriteDocument(*db).find("<ext "), std::string::npos);
    {
        Object holder;
        holder.extensions[7] = {1};
        Object copied = holder;
        Object moved = std::move(copied);
        holder.extensions.erase(7);
        copied = holder;  // a moved-from object given a copy of one without data
        EXPECT_TRUE(ExtensionMap::AnyInProcess()) << "the moved map still lives";
        moved = Object();
        EXPECT_FALSE(ExtensionMap::AnyInProcess());
        moved.extensions[8] = {2};
    }
    EXPECT_FALSE(ExtensionMap::AnyInProcess());
    // Data given to the document is written while it is there, not once removed (though a
    // copy of the content still holds it), and again when the copy is put back.
    const UID page = AllPages(*db).front();
    ASSERT_EQ(db->SetExtension(page, 0x10, {0x0A}), kSuccess);
    const std::string ext = "<ext owner=\"" + std::to_string(page) + "\" impl=\"0x10\" hex=\"0A\" />";
    EXPECT_NE(WriteDocument(*db).find(ext), std::string::npos);
    DatabaseContent kept = db->Snapshot();
    ASSERT_EQ(db->RemoveExtension(page, 0x10), kSuccess);
    EXPECT_TRUE(ExtensionMap::AnyInProcess()) << "the copy still holds its data";
    EXPECT_EQ(WriteDocument(*db).find("<ext "), std::string::npos);
    db->Restore(kept);
    EXPECT_NE(WriteDocument(*db).find(ext), std::string::npos);
}

TEST(DocumentFileData, AnObjectsUIDReadsAsAWholeNumberInAnyOfItsForms)
{
    // Plain digits, as written, and the other forms of a whole number; texts that are none, or
    // out of range, are errors.
    struct Case {
        const char* uid;
        UID want;  // kInvalidUID: an error naming the range
    };
    for (const Case& c : {Case{"7", 7}, Case{"0000000007", 7}, Case{"000000000007", 7}, Case{"0x1F", 31}, Case{"2147483647", 2147483647},
                          Case{"0", kInvalidUID}, Case{"2147483648", kInvalidUID}, Case{"9999999999", kInvalidUID}, Case{"+5", kInvalidUID},
                          Case{"", kInvalidUID}, Case{"12a", kInvalidUID}, Case{"-3", kInvalidUID}}) {
        const std::string text = std::string("<document><layers><layer uid=\"") + c.uid + "\" name=\"a\"/></layers></document>";
        Database db;
        std::string error;
        if (c.want == kInvalidUID) {
            EXPECT_EQ(ReadDocument(text, db, &error), kFailure) << c.uid;
            EXPECT_NE(error.find("uid must be a whole number from 1 to 2147483647"), std::string::npos) << c.uid << ": " << error;
            continue;
        }
        ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << c.uid << ": " << error;
        ASSERT_EQ(db.Root().layers.size(), 1u) << c.uid;
        EXPECT_EQ(db.Root().layers[0], c.want) << c.uid;
        EXPECT_EQ(db.GetClass(c.want), kDocumentLayerClass) << c.uid;
    }
}

TEST_F(DocumentFile, SaveAndOpenThroughFiles)
{
    qm_test::TempFolder dir("lhdoc", qm_test::TestTempBase());
    auto db = LoadSample();
    std::string path = dir.Path() + "/copy.lhd";
    std::string error;
    ASSERT_EQ(WriteDocumentFile(*db, path, &error), kSuccess) << error;
    Database again;
    ASSERT_EQ(ReadDocumentFile(path, again, &error), kSuccess) << error;
    ExpectSameContent(*db, again);
    EXPECT_FALSE(qm_test::Exists(path + ".lhtmp"));
    // A folder that is not there: an error, and no stray temporary file.
    EXPECT_EQ(WriteDocumentFile(*db, dir.Path() + "/none/x.lhd", &error), kFailure);
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_EQ(ReadDocumentFile(dir.Path() + "/missing.lhd", again, &error), kFailure);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(DocumentFile, SpreadLayersMadeAtLoadNeverTakeAUIDTheFileUsesLater)
{
    // The spread comes before a frame with UID 13; its spread layers must not take 13.
    const char* text = R"(<document>
<layers><layer uid="2" name="A"/><layer uid="3" name="B"/></layers>
<spreads><spread uid="4"><page uid="5" w="100" h="100"/>
<frame uid="13" layer="3" bounds="0 0 10 10"/></spread></spreads>
</document>)";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    EXPECT_EQ(db.GetClass(13), kGraphicFrameClass);
    EXPECT_EQ(db.Get(db.Get(13)->parent)->layer, 3);
    for (UID sl : db.Get(4)->children)
        EXPECT_GT(sl, 13);
}

TEST_F(DocumentFile, UnnumberedSpreadLayersTakeUIDsAboveAllTheFileNamesWhateverItsNextUID)
{
    // A spread without spreadLayers gets its spread layers above the highest UID the file
    // names (13, a frame after it), whether the document's next UID says so, is too low, too
    // high or missing; the next UID after the load is the one the file names.
    struct Case {
        const char* nextUID;  // the attribute, or empty
        UID wantNext;
    };
    const Case kCases[] = {{"", 15}, {" nextUID=\"14\"", 15}, {" nextUID=\"5\"", 15}, {" nextUID=\"40\"", 40},
                           // A UID on the document element itself names no object.
                           {" uid=\"39\" nextUID=\"40\"", 40}};
    for (const Case& c : kCases) {
        const std::string text = std::string("<document") + c.nextUID +
                                 "><layers><layer uid=\"2\" name=\"A\"/></layers>"
                                 "<spreads><spread uid=\"4\"><page uid=\"5\" w=\"100\" h=\"100\"/>"
                                 "<frame uid=\"13\" layer=\"2\" bounds=\"0 0 10 10\"/></spread></spreads></document>";
        Database db;
        std::string error;
        ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error << c.nextUID;
        EXPECT_EQ(db.Get(4)->children, std::vector<UID>{14}) << c.nextUID;
        EXPECT_EQ(db.Get(13)->parent, 14) << c.nextUID;
        EXPECT_EQ(db.PeekNextUID(), c.wantNext) << c.nextUID;
    }
}

TEST_F(DocumentFile, PartsReadTheSameInAnyOrder)
{
    // Layers are read before the parts that refer to them wherever they stand; the file read
    // with its parts in another order holds the same document.
    const std::string layers = "<layers><layer uid=\"2\" name=\"A\"/><layer uid=\"3\" name=\"B\"/></layers>";
    const std::string ext = "<ext owner=\"6\" impl=\"0x10\" hex=\"0A\" />";
    const std::string spreads =
        "<spreads><spread uid=\"4\" spreadLayers=\"20 21\"><page uid=\"5\" w=\"100\" h=\"100\"/>"
        "<frame uid=\"6\" layer=\"3\" bounds=\"0 0 10 10\"/></spread></spreads>";
    const std::string stories = "<stories><story uid=\"8\"><p>a</p></story></stories>";
    Database first;
    std::string error;
    ASSERT_EQ(ReadDocument("<document nextUID=\"30\">" + layers + spreads + ext + stories + "</document>", first, &error), kSuccess)
        << error;
    for (const std::string& body : {spreads + layers + ext + stories, ext + stories + spreads + layers, stories + layers + ext + spreads}) {
        Database db;
        ASSERT_EQ(ReadDocument("<document nextUID=\"30\">" + body + "</document>", db, &error), kSuccess) << error << "\n" << body;
        ExpectSameContent(first, db);
    }
    // A layer list after the parts names its own errors first, as it is read first.
    EXPECT_NE(ReadError("<document>" + spreads + "\n<layers><layer uid=\"x\" name=\"A\"/></layers></document>").find("line 2: uid must be"),
              std::string::npos);
}

TEST_F(DocumentFile, ReadingHoldsTheTreeOfOneSpreadAtATime)
{
    // Five spreads of three pictured frames: each spread is read and freed before the next
    // is parsed, so that no more than one spread's elements and those above it are held.
    std::string spreads;
    UID uid = 10;
    auto next = [&uid] { return std::to_string(uid++); };
    for (int s = 0; s < 5; ++s) {
        spreads += "<spread uid=\"" + next();
        spreads += "\" spreadLayers=\"" + next() + "\">";
        for (int f = 0; f < 3; ++f) {
            spreads += "<frame uid=\"" + next();
            spreads += "\" layer=\"2\" bounds=\"0 0 10 10\"><image uid=\"" + next();
            spreads += "\"><link uid=\"" + next() + "\" path=\"/p.png\"/></image></frame>";
        }
        spreads += "</spread>";
    }
    const std::string layers = "<layers><layer uid=\"2\" name=\"A\"/></layers>";
    const long elementsOfASpread = 1 + 3 * 3;
    const long elements = 1 + 2 + 1 + 5 * elementsOfASpread;
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument("<document nextUID=\"100\">" + layers + "<spreads>" + spreads + "</spreads></document>", db, &error), kSuccess)
        << error;
    EXPECT_EQ(db.Root().spreads.size(), 5u);
    EXPECT_EQ(lh_testing::MostDocumentElementsHeldInRead(), 2 + elementsOfASpread);
    const std::string saved = WriteDocument(db);
    Database again;
    ASSERT_EQ(ReadDocument(saved, again, &error), kSuccess) << error;
    ExpectSameContent(db, again);
    // Layers after the spreads: the whole tree is parsed and held, and read as before.
    Database late;
    ASSERT_EQ(ReadDocument("<document nextUID=\"100\"><spreads>" + spreads + "</spreads>" + layers + "</document>", late, &error), kSuccess)
        << error;
    EXPECT_EQ(lh_testing::MostDocumentElementsHeldInRead(), elements);
    ExpectSameContent(db, late);
}

TEST_F(DocumentFile, TheNumbersOfSpreadsLaidOutAlikeAreWrittenOnce)
{
    // Spreads of three frames at different places of their page, each spread laid out like
    // the others: the texts of the frames' bounds and places are written once for all
    // spreads.
    auto madeSaving = [](int spreads) {
        std::string text = "<document nextUID=\"10\"><layers><layer uid=\"2\" name=\"A\"/></layers><spreads>";
        int uid = 10;
        auto next = [&uid] { return std::to_string(uid++); };
        for (int s = 0; s < spreads; ++s) {
            text += "<spread uid=\"" + next() + "\" spreadLayers=\"" + next() + "\"><page uid=\"" + next() + "\" w=\"100\" h=\"100\"/>";
            for (int f = 0; f < 3; ++f) {
                const std::string top = std::to_string(20 * f);
                text += "<frame uid=\"" + next() + "\" layer=\"2\" bounds=\"" + top + " 5 " + top + "5 30\"><image uid=\"" + next() +
                        "\"><link uid=\"" + next() + "\" path=\"/s" + std::to_string(s) + "f" + std::to_string(f) + ".png\"/></image></frame>";
            }
            text += "</spread>";
        }
        Database db;
        std::string error;
        EXPECT_EQ(ReadDocument(text + "</spreads></document>", db, &error), kSuccess) << error;
        const std::string saved = WriteDocument(db);
        Database again;
        EXPECT_EQ(ReadDocument(saved, again, &error), kSuccess) << error;
        ExpectSameContent(db, again);
        return lh_testing::DocumentNumberTextsMadeInSave();
    };
    madeSaving(8);  // texts of numbers are kept from one save to the next
    const long numbersOfSix = madeSaving(6);
    const long numbersOfEight = madeSaving(8);
    // The frames' bounds and places are written once for their places, not for each spread;
    // only the pages' width and height are written again.
    EXPECT_EQ(numbersOfEight - numbersOfSix, 2 * 2);
}

TEST_F(DocumentFile, EachSpreadIsSavedAsItWouldBeFirstWhateverSpreadsCameBeforeIt)
{
    // Spreads whose elements carry different optional attributes, in different orders: a
    // frame with a stroke, a story and an override or with fewer of them, a frame in a
    // group (no layer), images of different facts, links with and without state, data and
    // kept facts (the same as the link before or not), pages with and without name, margins
    // and master. Each spread's text must be the text it has when it is the first of its
    // list, whatever was written before it, and the saved text reads back as the document.
    auto spreadsText = [](int first, int copies) {
        std::string out;
        int uid = first;
        auto next = [&uid] { return std::to_string(uid++); };
        for (int c = 0; c < copies; ++c) {
            out += "<spread uid=\"" + next() + "\" spreadLayers=\"" + next() + "\"><page uid=\"" + next() +
                   "\" name=\"one\" w=\"100\" h=\"100\" margins=\"1 2 3 4\" master=\"10\" masterIndex=\"0\"/>"
                   "<frame uid=\"" + next() + "\" layer=\"2\" bounds=\"0 0 10 10\" stroke=\"2\" story=\"900\" columns=\"2\" "
                   "columnCapacity=\"5\" overrides=\"13\"/>"
                   "<frame uid=\"" + next() + "\" layer=\"2\" bounds=\"0 0 10 10\"><image uid=\"" + next() +
                   "\" format=\"png\" width=\"8\"><link uid=\"" + next() +
                   "\" path=\"/a.png\" embedded=\"1\" data=\"0A0B\" state=\"1\" facts=\"format=png width=" + std::to_string(8 + c) +
                   "\"/></image></frame></spread>";
            out += "<spread uid=\"" + next() + "\" spreadLayers=\"" + next() + "\"><page uid=\"" + next() +
                   "\" w=\"100\" h=\"100\"/><frame uid=\"" + next() + "\" layer=\"2\" bounds=\"0 0 10 10\"><image uid=\"" + next() +
                   "\"><link uid=\"" + next() + "\" path=\"/b.png\"/></image></frame><frame uid=\"" + next() +
                   "\" layer=\"2\" bounds=\"0 0 20 20\" overrides=\"13\"/></spread>";
            out += "<spread uid=\"" + next() + "\" spreadLayers=\"" + next() + "\"><page uid=\"" + next() +
                   "\" w=\"100\" h=\"100\" master=\"10\"/><group uid=\"" + next() + "\" layer=\"2\"><frame uid=\"" + next() +
                   "\" bounds=\"0 0 10 10\" stroke=\"1\"/></group><frame uid=\"" + next() +
                   "\" layer=\"2\" bounds=\"5 5 10 10\" stroke=\"3\" overrides=\"13\"><image uid=\"" + next() +
                   "\" colour=\"rgb\" format=\"jpeg\"><link uid=\"" + next() + "\" path=\"/c.png\" state=\"2\" facts=\"format=jpeg\"/></image></frame></spread>";
        }
        return out;
    };
    const std::string text = "<document nextUID=\"5000\"><layers><layer uid=\"2\" name=\"A\"/></layers><masterSpreads>"
                             "<spread uid=\"10\" name=\"M\" spreadLayers=\"11\"><page uid=\"12\" w=\"100\" h=\"100\"/>"
                             "<frame uid=\"13\" layer=\"2\" bounds=\"0 0 10 10\"/></spread></masterSpreads><spreads>" +
                             spreadsText(100, 3) + "</spreads><stories><story uid=\"900\"><p>x</p></story></stories></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    ASSERT_EQ(db.Root().spreads.size(), 9u);
    // Links of other facts than the link read before them, and of the same: the n-th link
    // to a.png keeps a width of 8 + n.
    int aLinks = 0;
    for (const auto& [uid, o] : db.Content().objects) {
        if (o.cls != kLinkClass)
            continue;
        const std::vector<FactList::Pair> facts(o.keptFacts);
        if (o.path == "/a.png")
            EXPECT_EQ(facts, (std::vector<FactList::Pair>{{"format", "png"}, {"width", std::to_string(8 + aLinks++)}})) << uid;
        else if (o.path == "/c.png")
            EXPECT_EQ(facts, (std::vector<FactList::Pair>{{"format", "jpeg"}})) << uid;
        else
            EXPECT_TRUE(facts.empty()) << uid;
    }
    EXPECT_EQ(aLinks, 3);
    // The lines of spread uid in a saved text, from its start tag to its end.
    auto spreadIn = [](const std::string& saved, UID uid) {
        const size_t from = saved.find("    <spread uid=\"" + std::to_string(uid) + "\"");
        const size_t to = saved.find("\n    </spread>\n", from);
        return from == std::string::npos || to == std::string::npos ? std::string() : saved.substr(from, to - from);
    };
    const std::string saved = WriteDocument(db);
    const std::vector<UID> order = db.Root().spreads;
    for (size_t k = 1; k < order.size(); ++k) {
        std::vector<UID> firstHere = order;
        std::rotate(firstHere.begin(), firstHere.begin() + static_cast<long>(k), firstHere.end());
        db.Root().spreads = firstHere;
        const std::string alone = spreadIn(WriteDocument(db), order[k]);
        ASSERT_FALSE(alone.empty()) << order[k];
        EXPECT_EQ(spreadIn(saved, order[k]), alone) << "spread " << order[k];
    }
    db.Root().spreads = order;
    EXPECT_EQ(WriteDocument(db), saved);
    Database again;
    ASSERT_EQ(ReadDocument(saved, again, &error), kSuccess) << error;
    ExpectSameContent(db, again);
}

// Pictures whose files are gone answer the facts their own links kept, also where the kept
// texts of links read one after the other are of one length (only a digit differs).
TEST_F(DocumentFile, EachMissingPictureAnswersTheFactsItsOwnLinkKept)
{
    const char* const widths[] = {"200", "300", "300", "400"};
    std::string frames;
    int uid = 100;
    for (const char* width : widths) {
        const std::string frame = std::to_string(uid), image = std::to_string(uid + 1), link = std::to_string(uid + 2);
        uid += 3;
        frames += "<frame uid=\"" + frame + "\" layer=\"2\" bounds=\"0 0 10 10\"><image uid=\"" + image +
                  "\"><link uid=\"" + link + "\" path=\"/gone/p" + frame + ".png\" state=\"2\" facts=\"format=png width=" +
                  width + "\"/></image></frame>";
    }
    const std::string text = "<document nextUID=\"500\"><layers><layer uid=\"2\" name=\"A\"/></layers><spreads>"
                             "<spread uid=\"10\" spreadLayers=\"11\"><page uid=\"12\" w=\"100\" h=\"100\"/>" +
                             frames + "</spread></spreads></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    for (size_t k = 0; k < std::size(widths); ++k) {
        const UID image = static_cast<UID>(101 + 3 * k), link = static_cast<UID>(102 + 3 * k);
        SCOPED_TRACE(widths[k]);
        EXPECT_EQ(std::vector<FactList::Pair>(db.Get(link)->keptFacts),
                  (std::vector<FactList::Pair>{{"format", "png"}, {"width", widths[k]}}));
        EXPECT_EQ(FactsOfImage(db, image).attributes[kAttrPixelWidth], std::stoi(widths[k]));
    }
}

TEST_F(DocumentFile, MalformedFilesNameTheirLine)
{
    struct Case {
        const char* text;
        const char* want;  // a part of the error
    };
    const Case kCases[] = {
        {"<document>\n<layers>\n</document>", "line 3: </document> closes <layers> of line 2"},
        // A name ends at any blank, '/' or '>'; the blanks inside a tag count their lines.
        {"<document\t>\n<layers\r\n>\n</document\n>", "line 4: </document> closes <layers> of line 2"},
        {"<document\nnextUID=\"9\"><layers/><spreads\f>\n</document>", "line 3: </document> closes <spreads> of line 2"},
        {"<document>\n<layers>", "line 2: <layers> is never closed"},
        {"<document/>\n<document/>", "line 2: a second document element"},
        {"<document/>\ntrailing", "line 2: text outside the document element"},
        {"<!DOCTYPE document>\n<document/>", "line 1: declarations"},
        {"<document>\n<layers><layer uid=\"x\" name=\"a\"/></layers></document>", "line 2: uid must be a whole number"},
        {"<document>\n\n<layers><layer uid=\"5\"/></layers></document>", "line 3: <layer> needs the attribute name"},
        {"<document><layers>\n<layer uid=\"5\" name=\"a\"/>\n<layer uid=\"5\" name=\"b\"/></layers></document>", "line 3: uid 5 is used twice"},
        {"<document><layers><layer uid=\"5\" name=\"a\" visible=\"2\"/></layers></document>", "visible must be a whole number from 0 to 1"},
        {"<document><spreads><spread uid=\"4\">\n<frame uid=\"6\" layer=\"9\" bounds=\"0 0 1 1\"/></spread></spreads></document>",
         "line 2: layer 9 is not a document layer"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">\n<frame uid=\"6\" layer=\"2\" bounds=\"0 0 1\"/>"
         "</spread></spreads></document>",
         "line 2: bounds need four numbers"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">\n<frame uid=\"6\" layer=\"2\" bounds=\"0 0 1 nan\"/>"
         "</spread></spreads></document>",
         "line 2: bounds need four numbers"},
        // The exact form and the page's margins take exactly their count of numbers.
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">\n"
         "<frame uid=\"6\" layer=\"2\" inner=\"0 0 1 1 1\" matrix=\"1 0 0 1 0 0\"/></spread></spreads></document>",
         "line 2: inner needs four numbers"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">\n"
         "<frame uid=\"6\" layer=\"2\" inner=\"0 0 1 1\" matrix=\"1 0 0 1 0\"/></spread></spreads></document>",
         "line 2: matrix needs six numbers"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">\n"
         "<group uid=\"6\" layer=\"2\" matrix=\"1 0 0 1 0 0 0\"/></spread></spreads></document>",
         "line 2: matrix needs six numbers"},
        {"<document><spreads><spread uid=\"4\">\n<page uid=\"5\" w=\"1\" h=\"1\" margins=\"1 2 3\"/></spread></spreads></document>",
         "line 2: margins need four numbers"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\"><frame uid=\"6\" layer=\"2\" bounds=\"0 0 1 1\">"
         "<image uid=\"7\">\n<link uid=\"8\" path=\"/a\" facts=\"format=png width\"/></image></frame></spread></spreads></document>",
         "line 2: facts holds name=value pairs"},
        // Lines are counted through tags that span them, quoted values and all.
        {"<document>\n<layers\nid=\"a\"\n>\n<x></layers></document>", "line 5: </layers> closes <x> of line 5"},
        {"<document>\n<layers id='a\nb' name=\"c\nd\">\n<x></layers></document>", "line 5: </layers> closes <x> of line 5"},
        {"<document>\n<layers id=\"a>", "line 2: the file ends inside a tag"},
        // Long runs of text and long values, their line breaks counted wherever they stand.
        {"<document>\n<layers id=\"aaaaaaaaaaaa\nbbbbbbbbbbbbbbbb\ncccc\" name='x\n'>\n<x></layers></document>",
         "line 6: </layers> closes <x> of line 6"},
        {"<document>\n\n\n\n\n\n\n\n\n\n<x></y></document>", "line 11: </y> closes <x> of line 11"},
        {"<document>\n<layers>abcdefghijklmnop\nqrstuvwx\xff</layers></document>", "line 3: the text is not valid UTF-8"},
        {"<document>\n<layers>abcdefghijklmnop\nqrstuvwx\xc3\xa9\n\n</layers><x></y></document>", "line 5: </y> closes <x>"},
        {"<document>\n<layers id=\"abcdefghijklmnop\xc3\xa9\n\">\n<x></layers></document>", "line 4: </layers> closes <x>"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">\n<frame uid=\"6\" layer=\"2\" bounds=\"0 0 1 1\" story=\"7\"/>"
         "</spread></spreads></document>",
         "line 2: story 7 does not exist"},
        {"<document><spreads><spread uid=\"4\">\n<page uid=\"5\" w=\"1\" h=\"1\" master=\"4\"/></spread></spreads></document>",
         "line 2: master 4 is not a master spread"},
        {"<document><spreads><spread uid=\"4\">\n<page uid=\"5\" w=\"0\" h=\"1\"/></spread></spreads></document>", "positive width"},
        {"<document>\n<ext owner=\"1\" impl=\"0x1\" hex=\"ABC\"/></document>", "line 2: hex needs two digits per byte"},
        {"<document>\n<ext owner=\"1\" impl=\"0x1\" hex=\"zz\"/></document>", "not a hexadecimal digit"},
        {"<document>\n<ext owner=\"77\" impl=\"1\" hex=\"\"/></document>", "line 2: ext owner 77 does not exist"},
        {"<document>\n<pictures/></document>", "line 2: <pictures> is not allowed in <document>"},
        {"<library/>", "must be <document>"},
        {"<document><stories><story uid=\"3\"><p>a<b/>c</p></story></stories></document>", "not allowed in a paragraph"},
        {"<document>\n<layers>\xff</layers></document>", "line 2: the text is not valid UTF-8"},
        // Inside markup that spans lines, the line of the byte itself.
        {"<document>\n<layers\nid=\"\xff\"></layers></document>", "line 3: the text is not valid UTF-8"},
        {"<document><!-- a\n\n\xff --></document>", "line 3: the text is not valid UTF-8"},
        {"<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\"><frame uid=\"6\" layer=\"2\" bounds=\"0 0 1 1\">\n"
         "<image uid=\"7\" forma\"ua=tto\"/></frame></spread></spreads></document>",
         "line 2: an image attribute needs a plain name"},
        {"<document><layers>\n<layer uid=\"2\" name=\"a&#1;b\"/></layers></document>", "control character"},
        {"<document>&bogus;</document>", ""},
        {"", "no document element"},
        {"<document", "ends inside a tag"},
        {"<document><!-- open comment", "ends inside a comment"},
    };
    for (const Case& c : kCases) {
        std::string error = ReadError(c.text);
        EXPECT_FALSE(error.empty()) << c.text;
        EXPECT_NE(error.find(c.want), std::string::npos) << "got \"" << error << "\" for " << c.text;
    }
    // A part that is read and refused before the parser fails further on: the parser's error.
    const std::string both = ReadError("<document><layers><layer uid=\"x\" name=\"a\"/></layers>\n<spreads>&bogus;</spreads></document>");
    EXPECT_EQ(both.find("uid"), std::string::npos) << both;
    EXPECT_NE(both.find("under parent <spreads>"), std::string::npos) << both;
    std::string withNul = "<document>\n<layers/>\n";
    withNul.push_back('\0');
    withNul += "</document>";
    EXPECT_NE(ReadError(withNul).find("line 3: a NUL byte"), std::string::npos);
    std::string nulInValue = "<document>\n<layers id=\"a\nb";
    nulInValue.push_back('\0');
    nulInValue += "\"/></document>";
    EXPECT_NE(ReadError(nulInValue).find("line 3: a NUL byte"), std::string::npos) << ReadError(nulInValue);
    for (const char* head : {"<document>\n<layers id=\"abcdefghij\nklmnopqrstuvw", "<document>\n<layers>abcdefghijklmnopq\nrstuvwxyz"}) {
        std::string nul = head;
        nul.push_back('\0');
        nul += "\"/></document>";
        EXPECT_NE(ReadError(nul).find("line 3: a NUL byte"), std::string::npos) << ReadError(nul);
    }
}

TEST_F(DocumentFile, ControlCharactersAndImageFactNamesAreCheckedAtEveryPlace)
{
    // A control character other than tab, line feed and carriage return is refused wherever
    // it stands in a value of any length; those three are kept.
    const std::string before = "<document><layers><layer uid=\"2\" name=\"";
    const std::string after = "\"/></layers></document>";
    for (size_t length : {1u, 7u, 8u, 9u, 16u, 23u}) {
        for (size_t at = 0; at < length; ++at) {
            std::string bad(length, 'n'), good(length, 'n');
            bad.replace(at, 1, "&#1;");
            good.replace(at, 1, at % 3 == 0 ? "&#9;" : at % 3 == 1 ? "&#10;" : "&#13;");
            EXPECT_NE(ReadError(before + bad + after).find("control character"), std::string::npos) << bad;
            Database db;
            std::string error;
            ASSERT_EQ(ReadDocument(before + good + after, db, &error), kSuccess) << good << ": " << error;
            EXPECT_EQ(db.Get(2)->name.size(), length) << good;
        }
    }
    // Image facts are kept under names of ASCII letters, digits, '-', '_' and '.' that do not
    // begin with a digit, '-' or '.'.
    struct Case {
        const char* name;
        bool plain;
    };
    const Case kCases[] = {{"a", true},   {"Z9", true},   {"_x", true},   {"x-y_z.w", true}, {"zZ", true},
                           {"9a", false}, {"-a", false},  {".a", false},  {"a@b", false},    {"a[", false},
                           {"a`", false}, {"a{", false},  {"\xC3\xA9", false}, {"a\xC3\xA9", false}, {"a/b", false}};
    for (const Case& c : kCases) {
        const std::string text = std::string("<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">"
                                             "<frame uid=\"6\" layer=\"2\" bounds=\"0 0 1 1\"><image uid=\"7\" ") +
                                 c.name + "=\"v\"/></frame></spread></spreads></document>";
        Database db;
        std::string error;
        EXPECT_EQ(ReadDocument(text, db, &error), c.plain ? kSuccess : kFailure) << c.name << ": " << error;
        if (c.plain)
            EXPECT_EQ(std::vector<FactList::Pair>(db.Get(7)->facts), (std::vector<FactList::Pair>{{c.name, "v"}})) << c.name;
    }
}

TEST_F(DocumentFile, ReadingIsBounded)
{
    std::string deep;
    for (int i = 0; i <= kMaxDocumentDepth; ++i)
        deep += "<document>";
    EXPECT_NE(ReadError(deep).find("nested deeper than"), std::string::npos);

    std::string huge = "<document>" + std::string(kMaxDocumentBytes, ' ') + "</document>";
    EXPECT_NE(ReadError(huge).find("larger than"), std::string::npos);

    const char* bigUID = "<document><layers><layer uid=\"2147483648\" name=\"a\"/></layers></document>";
    EXPECT_NE(ReadError(bigUID).find("uid must be a whole number from 1 to 2147483647"), std::string::npos);
    // The root's UID belongs to the document.
    EXPECT_NE(ReadError("<document><layers><layer uid=\"1\" name=\"a\"/></layers></document>").find("uid 1 is used twice"),
              std::string::npos);
}

TEST_F(DocumentFile, ADocumentOpensOnlyWhereWhatASaveWritesFitsTheBound)
{
    // Another program may spell a document shorter than the host's writer does: without its
    // blanks and with a frame's place given only by its bounds. Whatever opens must save, and
    // what a save writes must open again: a document whose text as saved would pass the bound
    // does not open, however short its file; at the bound it opens, saves and opens again.
    const std::string compact =
        "<document name=\"c\"><layers><layer uid=\"10\" name=\"P\"/></layers><spreads><spread uid=\"11\">"
        "<page uid=\"12\" w=\"595\" h=\"842\"/><frame uid=\"13\" layer=\"10\" bounds=\"20 20 160 150\"/>"
        "</spread></spreads></document>";
    qm_test::TempFolder dir("lhdocsaved", qm_test::TestTempBase());
    const std::string path = dir.Path() + "/compact.lhd";
    qm_test::WriteFileBytes(path, compact);
    std::string saved;
    {
        Database db;
        std::string error;
        ASSERT_EQ(ReadDocument(compact, db, &error), kSuccess) << error;
        saved = WriteDocument(db);
    }
    ASSERT_GT(saved.size(), compact.size());

    lh_testing::SetDocumentByteLimit(saved.size() - 1);
    Database db;
    std::string error;
    EXPECT_EQ(ReadDocumentFile(path, db, &error), kFailure);
    EXPECT_EQ(error, "the document would take " + std::to_string(saved.size()) + " bytes once saved, more than the " +
                         std::to_string(saved.size() - 1) + " a document file may hold");
    EXPECT_EQ(db.ObjectCount(), 1);
    EXPECT_EQ(Application::Get().OpenDocument(path, &error), nullptr);

    lh_testing::SetDocumentByteLimit(saved.size());
    ASSERT_EQ(ReadDocumentFile(path, db, &error), kSuccess) << error;
    ASSERT_EQ(WriteDocumentFile(db, path, &error), kSuccess) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(path), saved);
    Database again;
    ASSERT_EQ(ReadDocumentFile(path, again, &error), kSuccess) << error;
    ExpectSameContent(db, again);
}

TEST_F(DocumentFile, AHundredThousandPictureFramesOpenAndOpenAgainOnceSaved)
{
    // A large document is bounded by its bytes, not by how many elements it holds: each frame
    // is three elements, a page every twenty frames. Saved, each frame is written with its
    // exact place and its link with its picture's facts, which make the text longer than the
    // file it was read from: it opens again all the same.
    constexpr long kFrames = 100000;
    std::string doc = "<document nextUID=\"1000000\"><layers><layer uid=\"10\" name=\"P\"/></layers><spreads>\n";
    long uid = 100;
    for (long f = 0; f < kFrames; ++f) {
        if (f % 20 == 0) {
            doc += f > 0 ? "</spread>\n" : "";
            doc += "<spread uid=\"" + std::to_string(uid) + "\"><page uid=\"" + std::to_string(uid + 1) +
                   "\" w=\"595\" h=\"842\"/>\n";
            uid += 2;
        }
        doc += "<frame uid=\"" + std::to_string(uid) + "\" layer=\"10\" bounds=\"20 20 160 150\"><image uid=\"" +
               std::to_string(uid + 1) + "\"><link uid=\"" + std::to_string(uid + 2) + "\" path=\"/gone/pic" +
               std::to_string(f) + ".png\" facts=\"format=png width=640 height=480 bits=8 channels=3 colour=rgb "
               "xdpi=300 ydpi=300\"/></image></frame>\n";
        uid += 3;
    }
    doc += "</spread></spreads></document>\n";
    ASSERT_LT(doc.size(), kMaxDocumentBytes);
    const UID last = uid - 3;
    qm_test::TempFolder dir("lhdocbig", qm_test::TestTempBase());
    const std::string path = dir.Path() + "/big.lhd";
    std::string error;
    long objects = 0;
    {
        // Each copy of the document is let go before the next is made.
        Database db;
        ASSERT_EQ(ReadDocument(doc, db, &error), kSuccess) << error;
        std::string().swap(doc);
        EXPECT_EQ(db.GetClass(last), kGraphicFrameClass);
        ASSERT_NE(db.Get(last + 2), nullptr);
        EXPECT_EQ(db.Get(last + 2)->path, "/gone/pic" + std::to_string(kFrames - 1) + ".png");
        objects = db.ObjectCount();
        ASSERT_EQ(WriteDocumentFile(db, path, &error), kSuccess) << error;
    }
    {
        Database again;
        ASSERT_EQ(ReadDocumentFile(path, again, &error), kSuccess) << error;
        EXPECT_EQ(again.ObjectCount(), objects);
        ASSERT_NE(again.Get(last + 2), nullptr);
        EXPECT_EQ(again.Get(last + 2)->path, "/gone/pic" + std::to_string(kFrames - 1) + ".png");
        EXPECT_EQ(std::vector<FactList::Pair>(again.Get(last + 2)->keptFacts),
                  (std::vector<FactList::Pair>{{"format", "png"}, {"width", "640"}, {"height", "480"}, {"bits", "8"},
                                               {"channels", "3"}, {"colour", "rgb"}, {"xdpi", "300"}, {"ydpi", "300"}}));
    }
    // The memory of the documents goes back to the system, so that a test after this one in
    // the same process that measures how its own memory grows is not served from it.
    malloc_trim(0);
}

TEST_F(DocumentFile, WhatASaveWritesOpensAgainAndALongerDocumentIsNotSaved)
{
    // The bound of a document file holds for the reader and the writer alike: a text of
    // exactly that many bytes is saved and opens again; a document one byte longer is not
    // saved, and the file it would replace stays as it was, with nothing left beside it.
    qm_test::TempFolder dir("lhdoclimit", qm_test::TestTempBase());
    const std::string path = dir.Path() + "/doc.lhd";
    auto db = LoadSample();
    const std::string text = WriteDocument(*db);
    lh_testing::SetDocumentByteLimit(text.size());
    std::string error;
    ASSERT_EQ(WriteDocumentFile(*db, path, &error), kSuccess) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(path), text);
    Database again;
    ASSERT_EQ(ReadDocumentFile(path, again, &error), kSuccess) << error;
    ExpectSameContent(*db, again);

    db->SetName(db->GetName() + "x");
    const std::string longer = WriteDocument(*db);
    ASSERT_EQ(longer.size(), text.size() + 1);
    EXPECT_EQ(WriteDocumentFile(*db, path, &error), kFailure);
    EXPECT_EQ(error, "the document would take " + std::to_string(longer.size()) + " bytes, more than the " +
                         std::to_string(text.size()) + " a document file may hold");
    EXPECT_EQ(qm_test::ReadFileBytes(path), text);
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
    // Such a text, written by other means, is refused by the reader for its length.
    qm_test::WriteFileBytes(path, longer);
    EXPECT_EQ(ReadDocumentFile(path, again, &error), kFailure);
    EXPECT_EQ(error, "the file is larger than " + std::to_string(text.size()) + " bytes");

    // The host's save says why, and the document still has changes to save.
    qm_test::WriteFileBytes(path, text);
    lh::Application& app = lh::Application::Get();
    Database* open = app.OpenDocument(path, &error);
    ASSERT_NE(open, nullptr) << error;
    const UID pictures = lh::SpreadLayerOf(*open, open->Root().spreads.front(), 11);  // on a layer not locked
    ASSERT_NE(lh::CreateRectangleFrame(*open, pictures, {0, 0, 10, 10}), kInvalidUID);
    EXPECT_EQ(app.SaveDocument(open, "", &error), kFailure);
    EXPECT_EQ(error.find("the document would take "), 0u) << error;
    EXPECT_TRUE(open->IsDirty());
    EXPECT_EQ(qm_test::ReadFileBytes(path), text);
}

TEST_F(DocumentFile, EntitiesAndCommentsRead)
{
    const char* text = "<?xml version=\"1.0\"?>\n<!-- a comment -->\n<document decimal=\",\">"
                       "<stories><story uid=\"3\"><p style=\"B&amp;W\">x &lt; y &#x2014; <!-- inner --> z</p></story></stories></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    ASSERT_EQ(db.Get(3)->paragraphs.size(), 1u);
    EXPECT_EQ(db.Get(3)->paragraphs[0].style, "B&W");
    EXPECT_EQ(db.Get(3)->paragraphs[0].text, u"x < y \u2014  z");
}

TEST_F(DocumentFile, ParagraphWhitespaceIsKeptWhereverItStands)
{
    // Text between elements is not kept by the reader; a paragraph's text is, blanks and all.
    const char* text = "<document>\n  <stories>\n    <story uid=\"3\">\n      <p> </p>\n      <p>\n  </p>\n"
                       "      <p>a <anchor/> <anchor/>\n</p>\n    </story>\n  </stories>\n</document>\n";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    ASSERT_EQ(db.Get(3)->paragraphs.size(), 3u);
    EXPECT_EQ(db.Get(3)->paragraphs[0].text, u" ");
    EXPECT_EQ(db.Get(3)->paragraphs[1].text, u"\n  ");
    EXPECT_EQ(db.Get(3)->paragraphs[2].text, u"a \uFEFF \uFEFF\n");
    std::string written = WriteDocument(db);
    Database again;
    ASSERT_EQ(ReadDocument(written, again, &error), kSuccess) << error << "\n" << written;
    EXPECT_TRUE(again.Get(3)->paragraphs == db.Get(3)->paragraphs);
}

TEST_F(DocumentFile, TextOutsideParagraphsIsLeftOut)
{
    // Only a paragraph's text is read; other text between elements changes nothing.
    const char* text = "<document> a <layers>b<layer uid=\"2\" name=\"L\"/>&amp; c</layers>\n"
                       "<stories>\t<story uid=\"3\">d<p>e</p> f </story></stories></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    EXPECT_EQ(db.Root().layers, std::vector<UID>{2});
    ASSERT_EQ(db.Get(3)->paragraphs.size(), 1u);
    EXPECT_EQ(db.Get(3)->paragraphs[0].text, u"e");
}

TEST_F(DocumentFile, NumbersAreWrittenInTheShortestFormThatReadsBack)
{
    // Whole numbers keep their digits up to where the exponent form is shorter; every other
    // number is the shortest text that reads back to it; no "-0".
    struct Case {
        double value;
        const char* want;
    };
    const Case kCases[] = {
        {0.0, "0"},         {-0.0, "0"},      {1, "1"},           {-1, "-1"},          {612, "612"},
        {99999, "99999"},   {-99999, "-99999"}, {100000, "1e+05"}, {123456, "123456"}, {1e6, "1e+06"},
        {0.5, "0.5"},       {99999.5, "99999.5"}, {-0.25, "-0.25"}, {1e-7, "1e-07"},   {0.1, "0.1"},
        {123456789012.0, "123456789012"}, {1e21, "1e+21"}, {1.0 / 3, "0.3333333333333333"},
        {1.92, "1.92"},     {-0.001, "-0.001"}, {0.0015, "0.0015"}, {0.0005, "5e-04"}, {99999.9999, "99999.9999"},
        {0.1 + 0.2, "0.30000000000000004"}, {12.34567, "12.34567"}, {0.00099, "0.00099"}, {-31.7, "-31.7"},
    };
    for (const Case& c : kCases) {
        Database db;
        std::string error;
        ASSERT_EQ(ReadDocument("<document><spreads><spread uid=\"4\"><page uid=\"5\" w=\"1\" h=\"1\"/></spread></spreads></document>", db,
                               &error),
                  kSuccess)
            << error;
        db.Get(5)->width = c.value;
        db.Get(5)->margins = {c.value, 0, 0, 0};
        const std::string text = WriteDocument(db);
        EXPECT_NE(text.find(std::string(" w=\"") + c.want + "\""), std::string::npos) << c.want << "\n" << text;
        if (c.value != 0) {  // margins of zero are not written
            EXPECT_NE(text.find(std::string(" margins=\"") + c.want + " 0 0 0\""), std::string::npos) << c.want << "\n" << text;
        }
        if (std::fabs(c.value) <= kMaxDocumentCoordinate) {
            // Read back to the same number, sign and all (a page's width must be positive).
            db.Get(5)->width = c.value > 0 ? c.value : 1;
            Database again;
            ASSERT_EQ(ReadDocument(WriteDocument(db), again, &error), kSuccess) << error;
            EXPECT_EQ(again.Get(5)->width, c.value > 0 ? c.value : 1) << c.want;
            EXPECT_EQ(again.Get(5)->margins.top, c.value) << c.want;
            EXPECT_EQ(std::signbit(again.Get(5)->margins.top), c.value < 0) << c.want;
        }
    }
}

TEST_F(DocumentFile, NumbersOfFewDecimalsAreWrittenAsTheGeneralShortestForm)
{
    // Numbers of one to six decimals on both sides of zero, near the bounds of the plain form
    // and beyond: each written exactly as the general shortest form writes it.
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument("<document><layers><layer uid=\"2\" name=\"L\"/></layers><spreads><spread uid=\"4\">"
                           "<page uid=\"5\" w=\"1\" h=\"1\"/><group uid=\"6\" layer=\"2\"/></spread></spreads></document>",
                           db, &error),
              kSuccess)
        << error;
    std::vector<double> values;
    for (double scale : {10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0})
        for (long n : {1L, 7L, 9L, 11L, 99L, 101L, 125L, 192L, 999L, 1001L, 31415L, 99999L, 123457L, 999999999L, 1000000001L})
            for (double sign : {1.0, -1.0})
                values.push_back(sign * static_cast<double>(n) / scale);
    values.insert(values.end(), {0.1 + 0.2, 1.0 / 3, 2.0 / 3, 99999.99995, 0.0009999999999999998, 1e-3 * 7, 5e-4});
    for (size_t at = 0; at < values.size(); at += 6) {
        double m[6] = {1, 1, 1, 1, 1, 1};
        std::string want;
        for (size_t k = 0; k < 6; ++k) {
            if (at + k < values.size())
                m[k] = values[at + k];
            char buf[32];
            if (!want.empty())
                want += ' ';
            want.append(buf, std::to_chars(buf, buf + sizeof buf, m[k]).ptr);
        }
        db.Get(6)->toParent = {m[0], m[1], m[2], m[3], m[4], m[5]};
        const std::string text = WriteDocument(db);
        EXPECT_NE(text.find(" matrix=\"" + want + "\""), std::string::npos) << want << "\n" << text;
    }
}

TEST_F(DocumentFile, NumbersInAFileReadAsTheStandardReaderReadsThem)
{
    // Whole numbers, signed or with leading zeros, and every other form; what is no number,
    // or is beyond the bound, is refused, in a single attribute and in a list alike.
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case kCases[] = {
        {"7", true, 7},         {"007", true, 7},     {"-0", true, -0.0},         {"-12", true, -12},
        {"5.", true, 5},        {"1e3", true, 1000},  {"0.25", true, 0.25},       {"999999999999", true, 999999999999.0},
        {"+5", false, 0},       {"-", false, 0},      {"0x10", false, 0},         {"1000000000001", false, 0},
        {"12a", false, 0},      {"nan", false, 0},    {"123456789012345678", false, 0},
    };
    for (const Case& c : kCases) {
        const std::string text = std::string("<document><spreads><spread uid=\"4\"><page uid=\"5\" w=\"1\" h=\"") + c.text +
                                 "\" margins=\"" + c.text + " 0 0 0\"/></spread></spreads></document>";
        Database db;
        std::string error;
        if (!c.ok || c.value <= 0) {
            // A height that is no positive number is refused; the margins alone then.
            EXPECT_EQ(ReadDocument(text, db, &error), kFailure) << c.text;
            const std::string marginsOnly = std::string("<document><spreads><spread uid=\"4\"><page uid=\"5\" w=\"1\" h=\"1\" margins=\"") +
                                            c.text + " 0 0 0\"/></spread></spreads></document>";
            ASSERT_EQ(ReadDocument(marginsOnly, db, &error), c.ok ? kSuccess : kFailure) << c.text << ": " << error;
        } else {
            ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << c.text << ": " << error;
            EXPECT_EQ(db.Get(5)->height, c.value) << c.text;
        }
        if (c.ok) {
            EXPECT_EQ(db.Get(5)->margins.top, c.value) << c.text;
            EXPECT_EQ(std::signbit(db.Get(5)->margins.top), std::signbit(c.value)) << c.text;
        }
    }
}

TEST_F(DocumentFile, SavedTextHasOneElementALineWithEntitiesAndParagraphsKeptInline)
{
    const char* text = "<document name=\"A&amp;B\" nextUID=\"60\"><layers><layer uid=\"2\" name=\"&lt;1&gt; &quot;q&quot; 'a' \xC3\xBC\"/></layers>"
                       "<masterSpreads/><spreads><spread uid=\"5\"><page uid=\"6\" w=\"300\" h=\"200.5\"/>"
                       "<frame uid=\"7\" layer=\"2\" bounds=\"0 0 100 100\"/></spread></spreads>"
                       "<stories><story uid=\"30\"><p style=\"B&amp;W\">x &lt; &quot;y&quot;<anchor/> z</p><p/></story></stories></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    db.SetName("A&B.lhd");
    // Written out by hand: the declaration; two spaces a level; an element without content
    // closed in its start tag; a paragraph's content on its line as it is; `&`, `<`, `>` and
    // `"` as entities in values and text alike.
    const std::string want =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<document name=\"A&amp;B.lhd\" facing=\"0\" decimal=\".\" nextUID=\"60\">\n"
        "  <layers>\n"
        "    <layer uid=\"2\" name=\"&lt;1&gt; &quot;q&quot; 'a' \xC3\xBC\" visible=\"1\" locked=\"0\" />\n"
        "  </layers>\n"
        "  <masterSpreads />\n"
        "  <spreads>\n"
        "    <spread uid=\"5\" spreadLayers=\"31\">\n"
        "      <page uid=\"6\" w=\"300\" h=\"200.5\" />\n"
        "      <frame uid=\"7\" layer=\"2\" bounds=\"0 0 100 100\" rotation=\"0\" inner=\"-50 -50 50 50\" matrix=\"1 0 0 1 50 50\" />\n"
        "    </spread>\n"
        "  </spreads>\n"
        "  <stories>\n"
        "    <story uid=\"30\">\n"
        "      <p style=\"B&amp;W\">x &lt; &quot;y&quot;<anchor /> z</p>\n"
        "      <p />\n"
        "    </story>\n"
        "  </stories>\n"
        "</document>\n";
    EXPECT_EQ(WriteDocument(db), want);
}

TEST_F(DocumentFile, EveryElementAndAttributeIsSavedInItsExactText)
{
    // A document of every element and attribute the writer writes: masters, pages with and
    // without name, margins and master, frames with every optional attribute, a group with
    // its own place inside a group, images of facts and links of state, data and kept facts,
    // paragraphs with style, tabs, anchors and text, inline frames, owned items (one
    // anchor without its entry), a hidden thread, sections, swatches and plug-in data.
    const char* text =
        "<document nextUID=\"200\" facing=\"1\" decimal=\",\"><layers><layer uid=\"2\" name=\"L\" locked=\"1\"/>"
        "<layer uid=\"3\" name=\"H\" visible=\"0\"/></layers>"
        "<masterSpreads><spread uid=\"10\" name=\"M\" spreadLayers=\"11 14\"><page uid=\"12\" name=\"A\" w=\"300\" h=\"200\" "
        "margins=\"1 2 3 4.5\"/><frame uid=\"13\" layer=\"2\" bounds=\"0 0 10 10\"/></spread></masterSpreads>"
        "<spreads><spread uid=\"20\" spreadLayers=\"21 22\"><page uid=\"23\" w=\"300\" h=\"200.5\" master=\"10\" masterIndex=\"0\"/>"
        "<frame uid=\"30\" layer=\"2\" bounds=\"5 5 25 45\" stroke=\"0.5\" story=\"70\" columns=\"2\" columnCapacity=\"5\" "
        "overrides=\"13\"/>"
        "<frame uid=\"31\" layer=\"3\" bounds=\"50 0 150 100\"><image uid=\"32\" format=\"png\" width=\"8\">"
        "<link uid=\"33\" path=\"/p.png\" embedded=\"1\" mtime=\"-5\" state=\"2\" data=\"0AFF\" facts=\"format=png width=8\"/>"
        "</image></frame>"
        "<group uid=\"40\" layer=\"2\"><group uid=\"41\" matrix=\"1 0 0 1 3 -4\"><frame uid=\"42\" bounds=\"0 0 1 1\"/></group></group>"
        "</spread><spread uid=\"25\" spreadLayers=\"26 27\"><page uid=\"28\" w=\"300\" h=\"200\"/></spread></spreads>"
        "<stories><story uid=\"70\"><p style=\"Body\" tabs=\"10 20.25\">one<anchor/>two&#xFFFC;<anchor/></p><p/>"
        "<inline uid=\"80\"><frame uid=\"81\" inner=\"0 0 20 20\" matrix=\"1 0 0 1 0 0\"/></inline>"
        "<owned uid=\"90\" class=\"0x7777\"/><owned/><thread dictionary=\"90\" hex=\"780D\"/></story></stories>"
        "<sections><section page=\"23\" start=\"5\" prefix=\"B-\" marker=\"m\" showPrefix=\"1\" style=\"2\"/>"
        "<section page=\"28\" start=\"0\" style=\"0\"/></sections>"
        "<swatches><swatch name=\"Sky\" model=\"2\" values=\"20 120.5 250\"/></swatches>"
        "<ext owner=\"70\" impl=\"0xA7104\" hex=\"00FF10\"/></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    // Values that need entities, with control characters and characters beyond ASCII, in
    // every kind of value that takes text; a zero byte ends a value or text.
    const std::string odd = std::string("&<>\"' \t\x01\x7f\xC3\xA9 \xF0\x9F\x98\x80", 16);
    db.SetName(odd + ".lhd");
    db.Get(2)->name = odd;
    db.Get(10)->name = "M" + odd;
    db.Get(12)->name = "A" + odd;
    // A fact under a name given before it takes that attribute's place.
    db.Get(32)->facts = FactList({{"format", "p&g"}, {"note", odd}, {"inner", "<i>"}, {"note", "2"}, {"cut", std::string("a\0b", 3)}});
    db.Get(33)->path = "/p" + odd + ".png";
    db.Get(33)->keptFacts = FactList({{"format", "<png>"}, {"by", "\"q\""}});
    db.Get(70)->paragraphs[0].style = "B&W " + odd;
    db.Get(70)->paragraphs[0].text = u"one & <two> \"'\t\u0001\u00e9\U0001F600\xD800 \uFEFFx\n  y\uFFFC\uFEFF";
    db.Get(70)->paragraphs[1].text = std::u16string(u"cut\0here", 8);
    db.Root().sections[0].prefix = "<" + odd;
    db.Root().sections[0].marker = "&";
    db.Root().swatches[0].name = "S" + odd;
    db.Root().decimal = '&';
    const std::string want =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<document name=\"&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80.lhd\" facing=\"1\" decimal=\"&amp;\" nextUID=\"200\">\n"
        "  <layers>\n"
        "    <layer uid=\"2\" name=\"&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80\" visible=\"1\" locked=\"1\" />\n"
        "    <layer uid=\"3\" name=\"H\" visible=\"0\" locked=\"0\" />\n"
        "  </layers>\n"
        "  <masterSpreads>\n"
        "    <spread uid=\"10\" name=\"M&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80\" spreadLayers=\"11 14\">\n"
        "      <page uid=\"12\" name=\"A&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80\" w=\"300\" h=\"200\" margins=\"1 2 3 4.5\" />\n"
        "      <frame uid=\"13\" layer=\"2\" bounds=\"0 0 10 10\" rotation=\"0\" inner=\"-5 -5 5 5\" matrix=\"1 0 0 1 5 5\" />\n"
        "    </spread>\n"
        "  </masterSpreads>\n"
        "  <spreads>\n"
        "    <spread uid=\"20\" spreadLayers=\"21 22\">\n"
        "      <page uid=\"23\" w=\"300\" h=\"200.5\" master=\"10\" masterIndex=\"0\" />\n"
        "      <frame uid=\"30\" layer=\"2\" bounds=\"5 5 25 45\" rotation=\"0\" inner=\"-20 -10 20 10\" matrix=\"1 0 0 1 25 15\" stroke=\"0.5\" columns=\"2\" story=\"70\" columnCapacity=\"5\" overrides=\"13\" />\n"
        "      <group uid=\"40\" layer=\"2\">\n"
        "        <group uid=\"41\" matrix=\"1 0 0 1 3 -4\">\n"
        "          <frame uid=\"42\" bounds=\"0 0 1 1\" rotation=\"0\" inner=\"-0.5 -0.5 0.5 0.5\" matrix=\"1 0 0 1 -2.5 4.5\" />\n"
        "        </group>\n"
        "      </group>\n"
        "      <frame uid=\"31\" layer=\"3\" bounds=\"50 0 150 100\" rotation=\"0\" inner=\"-50 -50 50 50\" matrix=\"1 0 0 1 50 100\">\n"
        "        <image uid=\"32\" inner=\"&lt;i&gt;\" matrix=\"1 0 0 1 0 0\" format=\"p&amp;g\" note=\"2\" cut=\"a\">\n"
        "          <link uid=\"33\" path=\"/p&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80.png\" embedded=\"1\" mtime=\"-5\" state=\"2\" data=\"0AFF\" facts=\"format=&lt;png&gt; by=&quot;q&quot;\" />\n"
        "        </image>\n"
        "      </frame>\n"
        "    </spread>\n"
        "    <spread uid=\"25\" spreadLayers=\"26 27\">\n"
        "      <page uid=\"28\" w=\"300\" h=\"200\" />\n"
        "    </spread>\n"
        "  </spreads>\n"
        "  <stories>\n"
        "    <story uid=\"70\">\n"
        "      <p style=\"B&amp;W &amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80\" tabs=\"10 20.25\">one &amp; &lt;two&gt; &quot;'\t\x01\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD <anchor />x\n"
        "  y\xEF\xBF\xBC<anchor /></p>\n"
        "      <p>cut</p>\n"
        "      <inline uid=\"80\">\n"
        "        <frame uid=\"81\" bounds=\"0 0 20 20\" rotation=\"0\" inner=\"0 0 20 20\" matrix=\"1 0 0 1 0 0\" />\n"
        "      </inline>\n"
        "      <owned uid=\"90\" class=\"0x7777\" />\n"
        "      <owned />\n"
        "      <thread dictionary=\"90\" hex=\"780D\" />\n"
        "    </story>\n"
        "  </stories>\n"
        "  <sections>\n"
        "    <section page=\"23\" start=\"5\" prefix=\"&lt;&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80\" marker=\"&amp;\" showPrefix=\"1\" style=\"2\" />\n"
        "    <section page=\"28\" start=\"0\" showPrefix=\"0\" style=\"0\" />\n"
        "  </sections>\n"
        "  <swatches>\n"
        "    <swatch name=\"S&amp;&lt;&gt;&quot;' \t\x01\x7F\xC3\xA9 \xF0\x9F\x98\x80\" model=\"2\" values=\"20 120.5 250\" />\n"
        "  </swatches>\n"
        "  <ext owner=\"70\" impl=\"0xA7104\" hex=\"00FF10\" />\n"
        "</document>\n";
    EXPECT_EQ(WriteDocument(db), want);
}

TEST_F(DocumentFile, AZeroWidthNoBreakSpaceIsSavedAsAReferenceAndReadBackWhole)
{
    // U+FEFF in a value is written as a character reference: written as its bytes, a reader
    // that drops it as a byte order mark would lose it. Other characters of the same first
    // byte (U+F8FF, U+FFFD) are written as they are, in values and text. (In a paragraph's
    // text the character stands for an anchor, which is written as an element.)
    const char* text = "<document nextUID=\"60\"><layers><layer uid=\"2\" name=\"a&#xFEFF;b\xEF\xA3\xBF\"/></layers>"
                       "<spreads/><stories><story uid=\"30\"><p>x\xEF\xBF\xBD</p></story></stories></document>";
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    ASSERT_EQ(db.Get(2)->name, "a\xEF\xBB\xBF" "b\xEF\xA3\xBF");
    const std::string saved = WriteDocument(db);
    EXPECT_NE(saved.find("name=\"a&#xFEFF;b\xEF\xA3\xBF\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<p>x\xEF\xBF\xBD</p>"), std::string::npos) << saved;
    Database again;
    ASSERT_EQ(ReadDocument(saved, again, &error), kSuccess) << error;
    EXPECT_EQ(again.Get(2)->name, db.Get(2)->name);
    EXPECT_EQ(WriteDocument(again), saved);
}

TEST_F(DocumentFile, SavedFilesKeepTheirBytes)
{
    // Documents of every part (masters, nested groups, pictures, plug-in data, inline and
    // owned frames, sections, swatches, overrides, spreads with and without content) saved as
    // they were saved before; the saved text read and saved again gives the same bytes.
    qm_test::TempFolder dir("lhdocsaved", qm_test::TestTempBase());
    for (const char* name : {"sample", "saved/inline_frames", "saved/links_sections_swatches", "saved/master_override", "saved/empty_spreads"}) {
        std::string stem = name;
        const std::string want = qm_test::ReadFileBytes(lh_test::FixturePath("saved/" + stem.substr(stem.find('/') + 1) + ".saved.lhd"));
        ASSERT_FALSE(want.empty()) << name;
        Database db;
        std::string error;
        ASSERT_EQ(ReadDocumentFile(lh_test::FixturePath(stem + ".lhd"), db, &error), kSuccess) << name << ": " << error;
        EXPECT_EQ(WriteDocument(db), want) << name;
        const std::string path = dir.Path() + "/doc.lhd";
        ASSERT_EQ(WriteDocumentFile(db, path, &error), kSuccess) << error;
        EXPECT_EQ(qm_test::ReadFileBytes(path), want) << name;
        Database again;
        ASSERT_EQ(ReadDocument(want, again, &error), kSuccess) << name << ": " << error;
        EXPECT_EQ(WriteDocument(again), want) << name;
    }
}

TEST_F(DocumentFile, TextsOfAnyLengthAreSavedWholeWhateverFileTheyReplace)
{
    // The writer guesses the text's length from the objects and from the file it replaces;
    // a text longer or much shorter than the guess is written whole all the same.
    qm_test::TempFolder dir("lhdoclen", qm_test::TestTempBase());
    const std::string path = dir.Path() + "/doc.lhd";
    for (size_t length : {size_t(0), size_t(5000), size_t(300000), size_t(10)}) {
        auto db = LoadSample();
        db->Get(70)->paragraphs[0].text = std::u16string(length, u'\u00e9');
        std::string text = WriteDocument(*db);
        EXPECT_EQ(text.compare(text.size() - 12, 12, "</document>\n"), 0) << length;
        std::string error;
        ASSERT_EQ(WriteDocumentFile(*db, path, &error), kSuccess) << error;
        EXPECT_EQ(qm_test::ReadFileBytes(path), text) << length;
        Database again;
        ASSERT_EQ(ReadDocumentFile(path, again, &error), kSuccess) << error;
        ExpectSameContent(*db, again);
    }
}

TEST_F(DocumentFile, ATextOfEachLengthAroundTheWritersFirstRoomIsSavedWhole)
{
    // The writer writes into room guessed from the document's objects (some thousands of bytes
    // for a small one), and again into more room only when the text is longer: a text of each
    // length up to well past that room, the room's own length to the byte included, is whole.
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument("<document nextUID=\"40\"><layers><layer uid=\"2\" name=\"L\"/></layers></document>", db, &error), kSuccess)
        << error;
    db.SetName("");
    const std::string empty = WriteDocument(db);
    for (size_t n = 0; n < 6000; ++n) {
        db.SetName(std::string(n, 'n'));
        const std::string text = WriteDocument(db);
        ASSERT_EQ(text.size(), empty.size() + n) << n;
        ASSERT_EQ(text.compare(text.size() - 12, 12, "</document>\n"), 0) << n;
    }
}

// The writer keeps the texts of numbers it wrote from one save to the next, on each thread: a
// new thread's first save, before it keeps any, writes the numbers every save writes, zeros
// (a picture's empty place) included.
TEST_F(DocumentFile, AThreadsFirstSaveWritesTheSameBytes)
{
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument("<document nextUID=\"40\"><layers><layer uid=\"2\" name=\"L\"/></layers><spreads><spread uid=\"4\">"
                           "<frame uid=\"6\" layer=\"2\" bounds=\"0 0 10 10\"><image uid=\"7\" inner=\"0 0 0 0\" "
                           "matrix=\"0 0 0 0 0 0\"/></frame></spread></spreads></document>",
                           db, &error),
              kSuccess)
        << error;
    std::string onThread;
    std::thread([&] { onThread = WriteDocument(db); }).join();
    EXPECT_NE(onThread.find("\n        <image uid=\"7\" inner=\"0 0 0 0\" matrix=\"0 0 0 0 0 0\" />\n"), std::string::npos) << onThread;
    EXPECT_EQ(onThread, WriteDocument(db));
}

// A zero byte ends every value the writer writes, the decimal mark's too.
TEST(DocumentFileData, ADecimalMarkOfAZeroByteIsSavedAsAnEmptyValue)
{
    Database db;
    InitNewDocument(db);
    db.Root().decimal = '\0';
    const std::string text = WriteDocument(db);
    EXPECT_NE(text.find(" decimal=\"\" "), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(DocumentFileData, WholeNumbersReadAlikeInEveryFormAndRange)
{
    // Plain digits, the other forms of a whole number and the bounds of each attribute's
    // range, on a link (mtime may be negative and longer than a UID) and a page.
    struct Case {
        const char* attr;
        const char* value;  // null: the attribute is left out
        long long want;     // ignored when an error is wanted
        bool error;
    };
    const Case kCases[] = {
        {"state", "2", 2, false},          {"state", "02", 2, false},         {"state", "0x2", 2, false},
        {"state", "3", 0, true},           {"state", "", 0, true},            {"state", " 1", 0, true},
        {"state", "1 ", 0, true},          {"state", nullptr, 0, false},      {"mtime", "0", 0, false},
        {"mtime", "1700000000", 1700000000, false},                          {"mtime", "-5", -5, false},
        {"mtime", "12345678901", 12345678901, false},                        {"mtime", "00000000000000000001", 1, false},
        {"mtime", "4611686018427387903", 4611686018427387903, false},        {"mtime", "4611686018427387904", 0, true},
        {"masterIndex", "9999", 9999, false},                                {"masterIndex", "10000", 0, true},
        {"masterIndex", "0000009999", 9999, false},                          {"masterIndex", "+1", 0, true},
    };
    for (const Case& c : kCases) {
        const bool onLink = std::string(c.attr) != "masterIndex";
        std::string attr = c.value == nullptr ? "" : std::string(" ") + c.attr + "=\"" + c.value + "\"";
        const std::string text = std::string("<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">") +
                                 "<page uid=\"5\" w=\"10\" h=\"10\"" + (onLink ? "" : attr) + "/>" +
                                 "<frame uid=\"6\" layer=\"2\" bounds=\"0 0 1 1\"><image uid=\"7\"><link uid=\"8\" path=\"/p\"" +
                                 (onLink ? attr : "") + "/></image></frame></spread></spreads></document>";
        Database db;
        std::string error;
        const std::string label = std::string(c.attr) + "=" + (c.value == nullptr ? "(none)" : c.value);
        if (c.error) {
            EXPECT_EQ(ReadDocument(text, db, &error), kFailure) << label;
            EXPECT_NE(error.find(std::string(c.attr) + " must be a whole number from"), std::string::npos) << label << ": " << error;
            continue;
        }
        ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << label << ": " << error;
        const Object* link = db.Get(8);
        ASSERT_NE(link, nullptr) << label;
        const long long got = std::string(c.attr) == "state"   ? link->linkState
                              : std::string(c.attr) == "mtime" ? link->mtime
                                                               : db.Get(5)->masterIndex;
        EXPECT_EQ(got, c.want) << label;
        EXPECT_TRUE(link->data.empty()) << label;
    }
}

TEST(DocumentFileData, AFramePlacedByItsBoundsIsTurnedThenMovedIntoItsParent)
{
    // Bounds and a rotation place a frame by the turn, then the move to the bounds' centre,
    // then the map into its parent: bit for bit, signed zeros included, whether the frame
    // stands on a spread or in a turned group, and whatever its rotation.
    for (const char* rotation : {"", "0", "-0", "90", "-90", "30", "180"}) {
        const std::string turn = rotation[0] == 0 ? "" : std::string(" rotation=\"") + rotation + "\"";
        const std::string text = "<document><layers><layer uid=\"2\" name=\"a\"/></layers><spreads><spread uid=\"4\">"
                                 "<frame uid=\"6\" layer=\"2\" bounds=\"-3 10 20 41.5\"" +
                                 turn +
                                 "/><group uid=\"7\" layer=\"2\" matrix=\"0 1 -1 0 5 -7\">"
                                 "<frame uid=\"8\" bounds=\"0 -0 12 9\"" +
                                 turn + "/></group></spread></spreads></document>";
        Database db;
        std::string error;
        ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << rotation << ": " << error;
        double degrees = 0;
        std::from_chars(rotation, rotation + strlen(rotation), degrees);
        struct Frame {
            UID uid;
            double top, left, bottom, right;
        };
        for (const Frame& f : {Frame{6, -3, 10, 20, 41.5}, Frame{8, 0, -0.0, 12, 9}}) {
            const Object* o = db.Get(f.uid);
            ASSERT_NE(o, nullptr);
            const PMMatrix want = PMMatrix::Rotation(degrees)
                                      .Then(PMMatrix::Translation((f.left + f.right) / 2, (f.top + f.bottom) / 2))
                                      .Then(InnerToPasteboard(db, o->parent).Inverse());
            EXPECT_EQ(memcmp(&o->toParent, &want, sizeof want), 0) << rotation << " frame " << f.uid;
        }
    }
}

TEST_F(DocumentFile, LinesNulBytesAndUTF8AreFoundAtEveryPlaceOfAValueOrText)
{
    // One special byte at each place of runs of many lengths, inside a quoted value and in
    // text between elements: a line feed moves the line of what follows, a NUL byte or a byte
    // that is not UTF-8 is an error on its own line, and the other quote ends nothing.
    struct Kind {
        char byte;
        const char* want;  // the error
    };
    const Kind kKinds[] = {{'\n', "line 4: </y> closes <x> of line 4"},
                           {'\0', "line 2: a NUL byte in the text"},
                           {'\xff', "line 2: the text is not valid UTF-8"},
                           {'\'', "line 3: </y> closes <x> of line 3"},
                           {'v', "line 3: </y> closes <x> of line 3"}};
    for (size_t length = 1; length < 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (const Kind& kind : kKinds) {
                std::string run(length, 'v');
                run[at] = kind.byte;
                const std::string inValue = "<document>\n<layers><layer uid=\"2\" name=\"" + run + "\"/></layers>\n<x></y></document>";
                const std::string inText = "<document>\n<layers>" + run + "</layers>\n<x></y></document>";
                for (const std::string& text : {inValue, inText})
                    EXPECT_NE(ReadError(text).find(kind.want), std::string::npos)
                        << "length " << length << " at " << at << " byte " << int(kind.byte) << ": " << ReadError(text);
            }
        }
    }
}
