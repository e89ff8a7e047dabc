// test_text_box.cpp — the text-box adapter on a text frame of the front document: binding,
// length and overset text, text changes, new frames, loading text by flags (plain, UTF-8,
// tagged, a file that replaces the frame), partial loads and exports.
#include "text_box_fixture.h"

#include "HostAdapterFactory.h"
#include "CSFile.h"
#include "HidTxtCommands.h"
#include "HidTxtFacade.h"
#include "IOS_LayoutHelpers.h"
#include "image_fixtures.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTaggedText.h"
#include "layouthost/testing.h"
#include "qm_test_support.h"

namespace {

using text_box_test::TextBoxTest;

std::string Exported(CInTextBox& box, long flags, long start = -1, long end = -1)
{
    CString out;
    short err = start < 0 ? box.ExportText(out, flags) : box.ExportTextPart(out, start, end, flags);
    EXPECT_EQ(err, 0) << flags;
    return out.Get() == nullptr ? std::string() : std::string(out.Get());
}

TEST_F(TextBoxTest, BindingNeedsAFrameThatShowsText)
{
    CInTextBox box;
    EXPECT_EQ(box.Initalize(frame), 0);
    EXPECT_EQ(box.Length(), 0);
    Put(frame, u"abc\rde");
    EXPECT_EQ(box.Length(), 6);

    lh::UID empty = lh::CreateRectangleFrame(*doc, layer, {0, 0, 50, 50});
    CInTextBox picture;
    EXPECT_EQ(picture.Initalize(empty), -1);
    EXPECT_EQ(picture.Length(), 0);
    EXPECT_EQ(picture.HasOverflow(), 0);
    EXPECT_EQ(picture.ClearText(), -1);
    EXPECT_EQ(picture.Initalize(999999), -1);

    // The factory hands out this adapter for identifier 6.
    auto* made = static_cast<IOS_TextBox*>(CreateHostAdapter(6));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Initalize(frame), 0);
    EXPECT_EQ(made->Length(), 6);
    EXPECT_EQ(made->GetLastBoxidFromChain(5), 5);
    made->Release();
}

TEST_F(TextBoxTest, OversetTextIsFoundFromItsFirstCharacter)
{
    Put(frame, u"abcd\u00E9\u20AC");
    auto box = Bind(frame);
    CString out;
    out.Set(const_cast<char*>("untouched"));
    EXPECT_EQ(box->HasOverflow(), 0);
    EXPECT_EQ(box->GetOverflow(&out), 0);
    EXPECT_STREQ(out.Get(), "untouched");

    doc->Get(frame)->columnCapacity = 4;
    EXPECT_EQ(box->HasOverflow(), 1);
    EXPECT_EQ(box->GetOverflow(nullptr), 4);
    EXPECT_EQ(box->GetOverflow(&out), 4);
    EXPECT_STREQ(out.Get(), "\x8E\xDB") << "the rest in Mac Roman";
}

TEST_F(TextBoxTest, ClearingAndDeletingKeepWhatComesBefore)
{
    struct Case {
        const char* what;
        std::function<short(CInTextBox&)> change;
        short result;
        std::u16string left;
    };
    const Case cases[] = {
        {"clear all", [](CInTextBox& b) { return b.ClearText(); }, 0, u""},
        {"clear from 2", [](CInTextBox& b) { return b.ClearTextPart(2); }, 0, u"ab"},
        {"clear past the end", [](CInTextBox& b) { return b.ClearTextPart(9); }, 0, u"abcdef"},
        {"delete 2 at 1", [](CInTextBox& b) { return b.DeleteTextPart(1, 2); }, 0, u"adef"},
        {"delete none", [](CInTextBox& b) { return b.DeleteTextPart(1, 0); }, 0, u"abcdef"},
        {"delete past the end", [](CInTextBox& b) { return b.DeleteTextPart(4, 5); }, -1, u"abcdef"},
        {"insert at 0", [](CInTextBox& b) { return b.SetText(lh::HostString(u"xy")); }, 0, u"xyabcdef"},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(frame, u"abcdef");
        auto box = Bind(frame);
        EXPECT_EQ(c.change(*box), c.result) << c.what;
        EXPECT_EQ(TextOf(frame), c.left) << c.what;
        TearDown();
    }
}

TEST_F(TextBoxTest, ZeroWidthSpacesGoButHiddenTextAnchorsAndTheFirstCharacterStay)
{
    RegisterHiddenText();
    Put(frame, u"\uFEFFab\uFEFFc\uFEFF");
    lh::UIDRef story{doc, StoryOf(frame)};
    // A hidden text on its own anchor at 3.
    ASSERT_EQ(lh::ProcessDeleteText(*doc, story.uid, 3, 1), lh::kSuccess);
    ASSERT_EQ(HidTxtFacade(story, 3).CreateHiddenText(u"BFQT:link"), lh::kSuccess);
    ASSERT_EQ(TextOf(frame), u"\uFEFFab\uFEFFc\uFEFF");

    auto box = Bind(frame);
    EXPECT_EQ(box->RemoveAllZeroSpaceNoBreaks(), 0);
    EXPECT_EQ(TextOf(frame), u"\uFEFFab\uFEFFc");
    EXPECT_TRUE(HidTxtFacade(story, 3).CanGetHiddenText());
    UnregisterHiddenText();
}

TEST_F(TextBoxTest, NewTextFramesStandOnTheCurrentPageInTheCurrentLayer)
{
    lh::PMRect page = lh::PageBounds(*doc, lh::Application::Get().FrontView()->page);
    long made = CInTextBox::CreateTextBox({10, 20, 110, 70});
    ASSERT_NE(made, 0);
    EXPECT_EQ(lh::PathBoundsInPasteboard(*doc, made), (lh::PMRect{page.left + 10, page.top + 20, page.left + 110, page.top + 70}));
    EXPECT_EQ(doc->Get(made)->parent, layer);
    EXPECT_NE(StoryOf(made), lh::kInvalidUID);
}

// --- loading and exporting

TEST_F(TextBoxTest, LoadingByFlagsReplacesTheText)
{
    struct Case {
        std::string data;
        long flags;
        std::u16string text;
    };
    const Case cases[] = {
        {"abc", 0x02, u"abc"},
        {"caf\xC3\xA9", 0x22, u"caf\u00E9"},
        {"caf\xC3\xA9", 0x02, u"caf\u221A\u00A9"},  // the same bytes as Mac Roman characters
        {"caf\x8E \xDB", 0x02, u"caf\u00E9 \u20AC"},  // Mac Roman, not Latin-1
        {"<ASCII-MAC>\r<ParaStyle:Body>one\rtwo", 0x04, u"one\rtwo"},
        {"<ParaStyle:Body>caf\xC3\xA9", 0x24, u"caf\u00E9"},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(frame, u"old text");
        auto box = Bind(frame);
        EXPECT_EQ(box->LoadText(const_cast<char*>(c.data.c_str()), c.flags), 0) << c.data;
        EXPECT_EQ(TextOf(frame), c.text) << c.data;
        TearDown();
    }
    SetUp();
    auto box = Bind(frame);
    EXPECT_EQ(box->LoadText(nullptr, 0x02), -1);
    // Without a link service a load still answers for itself: the frame is not automatic.
    withLinks = false;
    EXPECT_EQ(box->LoadText(const_cast<char*>("abc"), 0x02), 0);
}

// With 0x10 a tagged load gives every paragraph it brings the stops of the frame's first
// paragraph; without it only the text after the last imported return (which joins the
// frame's own paragraph) has them. A plain load keeps them by itself. The stops are in the
// document that is saved and read again.
TEST_F(TextBoxTest, KeptTabStopsReachEveryLoadedParagraphAndTheSavedDocument)
{
    const std::vector<lh::PMReal> stops = {36, 72.5};
    const std::vector<lh::PMReal> none;
    struct Case {
        std::string data;
        long flags;
        std::vector<std::vector<lh::PMReal>> want;  // per paragraph
    };
    const Case cases[] = {
        {"<ASCII-MAC>\r<ParaStyle:Body>a\tb\rc\td\re", 0x14, {stops, stops, stops}},
        {"<ParaStyle:Body>caf\xC3\xA9\t1\r2", 0x34, {stops, stops}},
        {"plain\tone", 0x14, {stops}},
        {"<ASCII-MAC>\r<ParaStyle:Body>a\tb\rc\td\re", 0x04, {none, none, stops}},
        {"a\tb\rc\td", 0x12, {stops, stops}},
        {"a\tb\rc\td", 0x02, {stops, stops}},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(frame, u"old\rtext");
        ASSERT_EQ(lh::ProcessApplyTabStops(*doc, StoryOf(frame), 0, 0, stops), lh::kSuccess);
        EXPECT_EQ(Bind(frame)->LoadText(const_cast<char*>(c.data.c_str()), c.flags), 0) << c.data;
        std::vector<std::vector<lh::PMReal>> got;
        for (const lh::Paragraph& p : doc->Get(StoryOf(frame))->paragraphs)
            got.push_back(p.tabStops);
        EXPECT_EQ(got, c.want) << c.data << " " << c.flags;

        lh::Database reread;
        std::string error;
        ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(*doc), reread, &error), lh::kSuccess) << error;
        std::vector<std::vector<lh::PMReal>> saved;
        for (const lh::Paragraph& p : reread.Get(StoryOf(frame))->paragraphs)
            saved.push_back(p.tabStops);
        EXPECT_EQ(saved, c.want) << c.data << " " << c.flags;
        TearDown();
    }
}

// The load answers the first step that failed: a refused apply is not a success, and an
// apply that works does not cover a failed paste.
TEST_F(TextBoxTest, AKeepTabStopsLoadAnswersItsFirstFailure)
{
    struct Case {
        lh::ClassID failing;
        lh::ErrorCode code;
    };
    const Case cases[] = {{lh::kApplyTabStopsCmdClass, 7}, {lh::kPasteTextCmdClass, 5}, {lh::kApplyTabStopsCmdClass, 65536}};
    for (const Case& c : cases) {
        SetUp();
        Put(frame, u"old");
        ASSERT_EQ(lh::ProcessApplyTabStops(*doc, StoryOf(frame), 0, 0, {20}), lh::kSuccess);
        lh_testing::FailNextCommand(c.failing, c.code);
        short answer = Bind(frame)->LoadText(const_cast<char*>("<ASCII-MAC>\r<ParaStyle:Body>new"), 0x14);
        EXPECT_EQ(answer, c.code == 65536 ? -1 : c.code) << "a code that does not fit a short still fails";
        TearDown();
    }
}

TEST_F(TextBoxTest, ATaggedLoadThatTheFilterCutsShortAnswersTheFilterFailure)
{
    Put(frame, u"old");
    auto box = Bind(frame);
    lh_testing::DropTaggedTextCharacters(1);
    EXPECT_EQ(box->LoadText(const_cast<char*>("lost"), 0x24), kTaggedTextFilterFailed);
    EXPECT_EQ(TextOf(frame), u"");
}

TEST_F(TextBoxTest, AFilePathLoadReplacesTheFrameByThePlacedFile)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("loadfile"));
    std::string png = dir.Path() + "/p.png";
    auto px = img_test::Pixels(20, 10, 4, [](int, int, uint8_t* c) { c[0] = 255; c[3] = 255; });
    ASSERT_TRUE(img_test::WritePNG(png, 20, 10, PNG_COLOR_TYPE_RGBA, px, 72));

    Put(frame, u"text");
    auto box = Bind(frame);
    std::string missing = plugin_test::ColonPathOf(dir.Path()).GetUTF8() + ":missing.png";
    EXPECT_EQ(box->LoadText(const_cast<char*>(missing.c_str()), 0x01), 0);
    EXPECT_EQ(TextOf(frame), u"");
    EXPECT_EQ(box->LoadText(const_cast<char*>("not a colon path"), 0x01), -1);

    // Through the layout helpers' text import, which binds a text box to the frame.
    auto* helpers = static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers));
    ASSERT_NE(helpers, nullptr);
    std::string colon = plugin_test::ColonPathOf(png).GetUTF8();
    EXPECT_EQ(helpers->ImportText(frame, const_cast<char*>(colon.c_str()), 0), 0);
    helpers->Release();
    EXPECT_EQ(doc->Get(frame)->story, lh::kInvalidUID);
    EXPECT_NE(lh::PictureOfFrame(*doc, frame), lh::kInvalidUID);
    EXPECT_EQ(lh::PathBoundsInPasteboard(*doc, frame).left, 100);
}

TEST_F(TextBoxTest, AFilePathLoadOfATextFilePutsItsTextInTheFrame)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("loadtext"));
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"utf8.txt", "caf\xC3\xA9\none\r\ntwo", u"caf\u00E9\rone\rtwo"},
        {"roman.txt", "caf\x8E", u"caf\u00E9"},  // not UTF-8: Mac Roman
    };
    for (const Case& c : cases) {
        SetUp();
        std::string path = dir.Path() + "/" + c.name;
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        fclose(f);
        Put(frame, u"old text");
        lh::UID oldStory = StoryOf(frame);
        auto box = Bind(frame);
        std::string colon = plugin_test::ColonPathOf(path).GetUTF8();
        EXPECT_EQ(box->LoadText(const_cast<char*>(colon.c_str()), 0x01), 0) << c.name;
        EXPECT_EQ(TextOf(frame), c.text) << c.name;
        EXPECT_NE(StoryOf(frame), oldStory) << "the placed file's story replaces the frame's";
        EXPECT_FALSE(doc->Exists(oldStory));
        EXPECT_EQ(lh::PathBoundsInPasteboard(*doc, frame).left, 100) << "the frame stays where it was";
        TearDown();
    }
    // A file that holds no text is not placed: the frame stays empty.
    SetUp();
    std::string binary = dir.Path() + "/zero.bin";
    FILE* f = fopen(binary.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite("a\0b", 1, 3, f);
    fclose(f);
    Put(frame, u"old");
    std::string colon = plugin_test::ColonPathOf(binary).GetUTF8();
    EXPECT_EQ(Bind(frame)->LoadText(const_cast<char*>(colon.c_str()), 0x01), 0);
    EXPECT_EQ(TextOf(frame), u"");
}

TEST_F(TextBoxTest, PartialLoadsReplaceARangeAndRefuseAnEndPastTheText)
{
    struct Case {
        std::string data;
        long flags, start, end;
        short result;
        std::u16string text;
    };
    const Case cases[] = {
        {"XY", 0x02, 1, 3, 0, u"aXYdef"},
        {"", 0x02, 1, 3, 0, u"adef"},
        {"XY", 0x02, 6, 6, 0, u"abcdefXY"},
        {"XY", 0x02, 2, 7, -1, u"abcdef"},
        {"<ParaStyle:Body>Z", 0x04, 0, 1, 0, u"Zbcdef"},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(frame, u"abcdef");
        auto box = Bind(frame);
        EXPECT_EQ(box->LoadTextPart(const_cast<char*>(c.data.c_str()), c.start, c.end, c.flags), c.result) << c.data;
        EXPECT_EQ(TextOf(frame), c.text) << c.data;
        TearDown();
    }
}

// A host that calls through the interface gives the range before the flags: a part loaded at
// [1, 2) replaces the one character there, and the part exported from 1 to 1 is that character.
TEST_F(TextBoxTest, ThePartCallsTakeTheRangeBeforeTheFlags)
{
    Put(frame, u"abc");
    auto* box = static_cast<IOS_TextBox*>(CreateHostAdapter(6));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->Initalize(frame), 0);
    EXPECT_EQ(box->LoadTextPart(const_cast<char*>("X"), 1, 2, 0x02), 0);
    EXPECT_EQ(TextOf(frame), u"aXc");
    CString out;
    EXPECT_EQ(box->ExportTextPart(out, 1, 1, 0x02), 0);
    EXPECT_STREQ(out.Get(), "X");
    box->Release();
}

// The frame's story holds "ab" and a 2 x 2 table: its own model is "ab", the table's anchor
// and the final return (indexes 0 to 3); the cells' threads follow ("xy" and its end 4-6,
// "" 7, "q" 8-9, "" 10). A start at the end of the text still goes into the story; from the
// end of its model on it goes into the cell that holds it, and past the last cell nowhere.
TEST_F(TextBoxTest, APartialLoadPastTheStoryGoesIntoTheTableCellThatHoldsItsStart)
{
    struct Case {
        std::string data;
        long flags, start;
        std::u16string story;
        std::vector<std::u16string> cells;
    };
    const std::u16string own = u"ab\uFEFF";
    const Case cases[] = {
        {"Z", 0x02, 3, own + u"Z", {u"xy", u"", u"q", u""}},
        {"Z", 0x02, 4, own, {u"Zxy", u"", u"q", u""}},
        {"Z", 0x02, 6, own, {u"xyZ", u"", u"q", u""}},
        {"Z", 0x02, 7, own, {u"xy", u"Z", u"q", u""}},
        {"Z", 0x02, 9, own, {u"xy", u"", u"qZ", u""}},
        {"<ParaStyle:Body>T\rU", 0x04, 8, own, {u"xy", u"", u"T\rUq", u""}},
        {"caf\xC3\xA9", 0x22, 10, own, {u"xy", u"", u"q", u"caf\u00E9"}},
        {"Z", 0x02, 11, own, {u"xy", u"", u"q", u""}},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(frame, u"ab");
        lh::UID table = lh::NewTable(*doc, StoryOf(frame), 2, 2, 2, 20, 50);
        ASSERT_NE(table, lh::kInvalidUID);
        ASSERT_EQ(lh::ProcessTableEdit(*doc, table, "fill",
                                       [](lh::Database& d, lh::TableGrid& g) {
                                           lh::SetTableCellText(d, g, 0, 0, u"xy");
                                           return lh::SetTableCellText(d, g, 1, 0, u"q");
                                       }),
                  lh::kSuccess);
        auto box = Bind(frame);
        EXPECT_EQ(box->LoadTextPart(const_cast<char*>(c.data.c_str()), c.start, 0, c.flags), 0) << c.start;
        EXPECT_EQ(TextOf(frame), c.story) << c.start;
        lh::TableGrid grid;
        ASSERT_TRUE(lh::ReadTableGrid(*doc, table, &grid));
        std::vector<std::u16string> cells;
        for (const lh::TableCell& cell : grid.cells)
            cells.push_back(lh::ReadText(*doc, cell.story, 0, lh::StoryTextLength(*doc, cell.story)));
        EXPECT_EQ(cells, c.cells) << c.start;
        TearDown();
    }
    // Without a table nothing lies past the story's model.
    SetUp();
    Put(frame, u"ab");
    EXPECT_EQ(Bind(frame)->LoadTextPart(const_cast<char*>("Z"), 3, 0, 0x02), 0);
    EXPECT_EQ(TextOf(frame), u"ab");
}

TEST_F(TextBoxTest, ExportsGiveTheTextInTheAskedForm)
{
    Put(frame, u"abcdef");
    auto box = Bind(frame);
    EXPECT_EQ(Exported(*box, 0x02), "abcdef");
    EXPECT_EQ(Exported(*box, 0x02, 2, 4), "cde");
    std::string tagged = Exported(*box, 0x04, 2, 4);
    EXPECT_NE(tagged.find("cd"), std::string::npos) << tagged;
    EXPECT_EQ(tagged.find("cde"), std::string::npos) << tagged;
    EXPECT_NE(Exported(*box, 0x04).find("abcdef"), std::string::npos);

    CString out;
    EXPECT_EQ(box->ExportTextPart(out, 4, 2, 0x02), -108);
    EXPECT_EQ(box->ExportText(out, 0), -1);

    SetUp();
    Put(frame, u"\u00E9\u20AC\u0101?!");
    auto wide = Bind(frame);
    EXPECT_EQ(Exported(*wide, 0x22), "\xC3\xA9\xE2\x82\xAC\xC4\x81?!");
    // Mac Roman holds the euro sign (above U+00FF) but not U+0101.
    EXPECT_EQ(Exported(*wide, 0x02), "\x8E\xDB??!");
    EXPECT_EQ(Exported(*wide, 0x82), "\x8E\xDB\x01?!");
}

}  // namespace
