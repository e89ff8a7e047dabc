// test_window_render.cpp — windows painted to pixels: the pixels are read, never compared
// with golden images. A disabled button is greyed, a list shows its column titles (as wide as
// the font draws them), one row per item and its selection, custom cells drawn by the
// client's own draw callback and pictures drawn into the port come out, a picture button
// shows its picture, an edit frame drawn after its text keeps the text, and a render leaves
// the window's draw log and marks as they were. The picture reader takes cut and hostile
// bytes without reading past them. A checked box's check, a mixed box's bar, the current
// tab's highlight and a popup's chosen text are each found as the drawing of that thing.
// With QM_KEEP_RENDERS=<folder> the windows of these tests are also written there as PNGs.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/MacTextEditor.h"
#include "HIToolbox/testing_databrowser.h"
#include "QD/QMPictPixels.h"
#include "render_test_support.h"
#include "toolkit_test_support.h"

using qm_test::Blue;
using qm_test::CfText;
using qm_test::Green;
using qm_test::IsBluish;
using qm_test::IsInk;
using qm_test::Luma;
using qm_test::Red;
using qm_test::SolidPicture;
using qm_test::ToHandle;
using qm_test::ToolkitTest;
using qm_testing::WindowImage;

namespace {

// The darkest pixel in a content rectangle (h from left to right, v from top to bottom).
uint32_t DarkestLuma(const WindowImage& image, long left, long top, long right, long bottom)
{
    uint32_t darkest = 255;
    for (long v = top; v < bottom; ++v)
        for (long h = left; h < right; ++h)
            darkest = std::min(darkest, Luma(image.AtContent(h, v)));
    return darkest;
}

long CountPixels(const WindowImage& image, long left, long top, long right, long bottom, bool (*test)(uint32_t))
{
    long n = 0;
    for (long v = top; v < bottom; ++v)
        for (long h = left; h < right; ++h)
            n += test(image.AtContent(h, v)) ? 1 : 0;
    return n;
}

// The columns of a content band that hold ink, leftmost and rightmost; -1 when none.
std::pair<long, long> InkSpan(const WindowImage& image, long left, long top, long right, long bottom)
{
    long first = -1, last = -1;
    for (long h = left; h < right; ++h)
        for (long v = top; v < bottom; ++v)
            if (IsInk(image.AtContent(h, v))) {
                if (first < 0)
                    first = h;
                last = h;
                break;
            }
    return {first, last};
}

// A content point (h across, v down).
struct Spot {
    long h, v;
};

// The points of a content rectangle whose pixel passes the test, row by row.
std::vector<Spot> SpotsWhere(const WindowImage& image, long left, long top, long right, long bottom,
                             bool (*test)(uint32_t))
{
    std::vector<Spot> spots;
    for (long v = top; v < bottom; ++v)
        for (long h = left; h < right; ++h)
            if (test(image.AtContent(h, v)))
                spots.push_back({h, v});
    return spots;
}

// The white of a mark drawn on a box's blue (and of a title on a highlighted tab).
bool IsMarkWhite(uint32_t p)
{
    return Red(p) > 180 && Green(p) > 180 && Blue(p) > 180;
}

// The ink of a text as the font draws it: the columns of a content band, each as the rows
// that hold ink, from the first column with ink to the last.
std::vector<std::vector<bool>> InkColumns(const WindowImage& image, long left, long top, long right, long bottom)
{
    std::vector<std::vector<bool>> columns;
    for (long h = left; h < right; ++h) {
        std::vector<bool> column;
        bool any = false;
        for (long v = top; v < bottom; ++v) {
            column.push_back(IsInk(image.AtContent(h, v)));
            any = any || column.back();
        }
        if (any || !columns.empty())
            columns.push_back(column);
    }
    while (!columns.empty() && std::find(columns.back().begin(), columns.back().end(), true) == columns.back().end())
        columns.pop_back();
    return columns;
}

// The share of ink pixels two inks have in common, the rows of b moved to where they fit a
// best (the texts may stand higher or lower in their bands): 1 when they are one drawing.
double InkAgreement(const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b)
{
    if (a.empty() || b.empty())
        return 0;
    double best = 0;
    const long rows = static_cast<long>(a.front().size());
    for (long shift = -8; shift <= 8; ++shift) {
        long common = 0, either = 0;
        for (size_t h = 0; h < std::max(a.size(), b.size()); ++h)
            for (long v = 0; v < rows; ++v) {
                const long w = v + shift;
                const bool inA = h < a.size() && a[h][static_cast<size_t>(v)];
                const bool inB = h < b.size() && w >= 0 && w < rows && b[h][static_cast<size_t>(w)];
                common += inA && inB ? 1 : 0;
                either += inA || inB ? 1 : 0;
            }
        best = std::max(best, either == 0 ? 0.0 : static_cast<double>(common) / static_cast<double>(either));
    }
    return best;
}

class WindowRenderTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Rect content{100, 100, 400, 600};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &content, &mWindow), noErr);
        SetWindowTitleWithCFString(mWindow, CfText("Render"));
        ShowWindow(mWindow);
        SelectWindow(mWindow);
    }
    void TearDown() override
    {
        DisposeWindow(mWindow);
        ToolkitTest::TearDown();
    }

    // A text object in the window, framed by r, holding the text (the caller deletes it).
    TXNObject TextObject(const Rect& r, const std::u16string& text)
    {
        TXNObject object = nullptr;
        EXPECT_EQ(TXNNewObject(nullptr, mWindow, &r, 0, kTXNTextEditStyleFrameType, kTXNTextensionFile,
                               kTXNUnicodeEncoding, &object, nullptr, nullptr),
                  noErr);
        if (object == nullptr)
            return nullptr;
        EXPECT_EQ(TXNSetData(object, kTXNUnicodeTextData, text.data(), text.size() * sizeof(char16_t), kTXNStartOffset,
                             kTXNEndOffset),
                  noErr);
        TXNActivate(object, 1, kScrollBarsAlwaysActive);
        return object;
    }
    WindowImage Render(const char* name)
    {
        WindowImage image;
        EXPECT_TRUE(qm_testing::RenderWindow(mWindow, image));
        if (const char* keep = std::getenv("QM_KEEP_RENDERS"))
            qm_testing::RenderWindowToPNG(mWindow, std::string(keep) + "/" + name + ".png");
        return image;
    }

    ControlRef Push(short top, short left, const char* title)
    {
        Rect r{top, left, static_cast<short>(top + 20), static_cast<short>(left + 100)};
        ControlRef c = nullptr;
        CreatePushButtonControl(mWindow, &r, CfText(title), &c);
        return c;
    }

    // A user pane that draws itself as a framework item does: its draw handler sets the port
    // to the window and calls `draw` with the pane's bounds.
    ControlRef SelfDrawnPane(const Rect& r, void (*draw)(const Rect& bounds))
    {
        ControlRef pane = nullptr;
        CreateUserPaneControl(mWindow, &r, 0, &pane);
        EventTypeSpec event{kEventClassControl, kEventControlDraw};
        InstallControlEventHandler(
            pane,
            [](EventHandlerCallRef, EventRef drawEvent, void* user) -> OSStatus {
                ControlRef control = qm_test::DirectControl(drawEvent);
                Rect bounds{};
                GetControlBounds(control, &bounds);
                SetPortWindowPort(GetControlOwner(control));
                reinterpret_cast<void (*)(const Rect&)>(user)(bounds);
                return noErr;
            },
            1, &event, reinterpret_cast<void*>(draw), nullptr);
        return pane;
    }

    WindowRef mWindow = nullptr;
};

TEST_F(WindowRenderTest, FindsItsFontThroughFontconfig)
{
    std::string file = qm_testing::RendererFontFile();
    ASSERT_FALSE(file.empty()) << "DejaVu Sans is missing (fonts-dejavu-core)";
    struct stat st;
    EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_GT(qm_testing::RenderedTextWidth("Relink", 12), qm_testing::RenderedTextWidth("Re", 12));
}

TEST_F(WindowRenderTest, PaintsTheFrameTitleAndBackground)
{
    WindowImage image = Render("frame");
    ASSERT_EQ(image.width, 502);
    EXPECT_EQ(image.height - image.contentTop - 1, 300);
    EXPECT_GT(image.contentTop, 10) << "a document window has a title bar";
    // The title is drawn in the middle of the bar; the content is the window's background.
    long bar = image.contentTop;
    double titleWidth = qm_testing::RenderedTextWidth("Render", 13);
    long ink = 0;
    for (long y = 2; y < bar - 2; ++y)
        for (long x = 251 - static_cast<long>(titleWidth / 2); x <= 251 + static_cast<long>(titleWidth / 2); ++x)
            ink += IsInk(image.At(x, y)) ? 1 : 0;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(image.AtContent(250, 150) & 0xFFFFFF, 0xECECECu);
}

TEST_F(WindowRenderTest, DisabledButtonIsGreyedAndTheDefaultButtonStandsOut)
{
    ControlRef on = Push(10, 10, "Search");
    ControlRef off = Push(40, 10, "Search");
    ControlRef def = Push(70, 10, "OK");
    DisableControl(off);
    SetWindowDefaultButton(mWindow, def);
    WindowImage image = Render("buttons");
    EXPECT_LT(DarkestLuma(image, 20, 12, 100, 28), 80u) << "an enabled title is dark";
    EXPECT_GT(DarkestLuma(image, 20, 42, 100, 58), 130u) << "a disabled title is grey";
    EXPECT_GT(CountPixels(image, 12, 72, 108, 88, IsBluish), 500) << "the default button is blue";
    EXPECT_EQ(CountPixels(image, 12, 12, 108, 28, IsBluish), 0);
    (void)on;
}

TEST_F(WindowRenderTest, ShowsCheckBoxesRadioButtonsFieldsAndProgress)
{
    Rect r1{10, 10, 28, 200}, r2{40, 10, 58, 200}, r3{70, 10, 92, 200}, r4{100, 10, 112, 210};
    ControlRef checked = nullptr, unchecked = nullptr, field = nullptr, progress = nullptr;
    CreateCheckBoxControl(mWindow, &r1, CfText("Include embedded pictures"), 1, true, &checked);
    CreateCheckBoxControl(mWindow, &r2, CfText("Ignore linked pictures"), 0, true, &unchecked);
    CreateEditUnicodeTextControl(mWindow, &r3, CfText("Pictures"), false, nullptr, &field);
    CreateProgressBarControl(mWindow, &r4, 50, 0, 100, false, &progress);
    WindowImage image = Render("kinds");
    EXPECT_GT(CountPixels(image, 10, 12, 26, 28, IsBluish), 40) << "a checked box is filled";
    EXPECT_EQ(CountPixels(image, 10, 42, 26, 58, IsBluish), 0) << "an empty box is not";
    EXPECT_LT(DarkestLuma(image, 30, 10, 200, 28), 80u) << "the check box's title";
    EXPECT_EQ(image.AtContent(150, 72) & 0xFFFFFF, 0xFFFFFFu) << "a field is white";
    EXPECT_LT(DarkestLuma(image, 12, 72, 80, 90), 80u) << "with its text";
    EXPECT_TRUE(IsBluish(image.AtContent(50, 106))) << "the first half of the bar is filled";
    EXPECT_FALSE(IsBluish(image.AtContent(170, 106))) << "the second is not";
}

// --- Lists ---------------------------------------------------------------------------------

const DataBrowserPropertyID kNameColumn = 1100;
const DataBrowserPropertyID kSizeColumn = 1101;
const DataBrowserPropertyID kCheckColumn = 1102;

OSStatus ListData(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
                  Boolean set)
{
    if (set)
        return errDataBrowserPropertyNotSupported;
    std::string text = property == kNameColumn ? "Picture " + std::to_string(item) : std::to_string(item * 10) + " KB";
    if (property == kNameColumn || property == kSizeColumn)
        return SetDataBrowserItemDataText(data, CfText(text.c_str()));
    return errDataBrowserPropertyNotSupported;
}

// The check column is the client's own drawing: a theme check box, on for even items.
void DrawCheckCell(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID, DataBrowserItemState,
                   const Rect* rect, SInt16, Boolean)
{
    qm_test::DrawCheckBoxCell(browser, *rect, item % 2 == 0 ? 1 : 0);
}

class ListRenderTest : public WindowRenderTest {
protected:
    void SetUp() override
    {
        WindowRenderTest::SetUp();
        mList = qm_test::MakeDrawnList(mWindow, Rect{20, 20, 220, 420}, ListData, DrawCheckCell);
        ASSERT_NE(mList, nullptr);
        AddColumn(kNameColumn, kDataBrowserTextType, "Picture name", 200);
        AddColumn(kSizeColumn, kDataBrowserTextType, "Size", 100);
        AddColumn(kCheckColumn, kDataBrowserCustomType, "Use", 60);
    }

    void AddColumn(DataBrowserPropertyID id, DataBrowserPropertyType type, const char* title, UInt16 width)
    {
        DataBrowserListViewColumnDesc desc{};
        desc.propertyDesc = {id, type, 0};
        desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
        desc.headerBtnDesc.maximumWidth = 1000;
        CfText text(title);
        desc.headerBtnDesc.titleString = text;
        ASSERT_EQ(AddDataBrowserListViewColumn(mList, &desc, kDataBrowserListViewAppendColumn), noErr);
        SetDataBrowserTableViewNamedColumnWidth(mList, id, width);
    }

    void AddRows(UInt32 count)
    {
        std::vector<DataBrowserItemID> ids;
        for (UInt32 i = 1; i <= count; ++i)
            ids.push_back(i);
        AddDataBrowserItems(mList, kDataBrowserNoItem, count, ids.data(), kDataBrowserItemNoProperty);
    }

    ControlRef mList = nullptr;
    // In content coordinates: the header band and the first row's top.
    static constexpr long kTop = 20, kLeft = 20, kHeader = 17, kRow = 18;
};

TEST_F(ListRenderTest, HeaderShowsEachColumnTitleAsWideAsTheFontDrawsIt)
{
    AddRows(3);
    WindowImage image = Render("list_header");
    struct Column {
        const char* title;
        long left, right;
    };
    const Column columns[] = {{"Picture name", 20, 220}, {"Size", 220, 320}, {"Use", 320, 380}};
    for (const Column& c : columns) {
        // Left of the sort indicator a sorted column shows at its right end.
        auto [first, last] = InkSpan(image, c.left + 1, kTop + 2, c.right - 18, kTop + kHeader - 2);
        ASSERT_GE(first, 0) << c.title << ": no title drawn";
        double width = qm_testing::RenderedTextWidth(c.title, 11);
        EXPECT_NEAR(static_cast<double>(last - first + 1), width, 3.0) << c.title;
        EXPECT_LT(first - c.left, 10) << c.title << " starts at its column";
    }
}

TEST_F(ListRenderTest, DrawsOneRowPerItemWithTheSelectionAndTheClientsCells)
{
    AddRows(4);
    DataBrowserItemID selected = 3;
    SetDataBrowserSelectedItems(mList, 1, &selected, kDataBrowserItemsAssign);
    WindowImage image = Render("list_rows");
    for (long row = 0; row < 8; ++row) {
        long top = kTop + kHeader + row * kRow;
        bool shown = row < 4;
        bool isSelected = row == 2;
        long ink = CountPixels(image, kLeft + 4, top + 2, kLeft + 190, top + kRow - 2, IsInk);
        long highlight = CountPixels(image, kLeft + 150, top + 1, kLeft + 190, top + kRow - 1, IsBluish);
        EXPECT_EQ(highlight > 0, isSelected) << "row " << row;
        if (!isSelected)
            EXPECT_EQ(ink > 0, shown) << "row " << row << " text";
        // The check cell: a filled box on even items, drawn by the client through the port.
        long check = CountPixels(image, 322, top + 2, 378, top + kRow - 2, IsBluish);
        EXPECT_EQ(check > 20, shown && (row + 1) % 2 == 0) << "row " << row << " check";
    }
    // The vertical scroll bar sits at the right edge, over the rows: its track, grey beside the
    // white rows.
    EXPECT_NE(image.AtContent(kLeft + 400 - 8, kTop + kHeader + 20) & 0xFFFFFF, 0xFFFFFFu);
}

// A scroll bar shows a thumb only when its list has more rows than it shows; with every row
// shown it has nothing to scroll, and its track is empty.
TEST_F(ListRenderTest, AScrollBarShowsAThumbOnlyWhenThereIsMoreToScrollTo)
{
    const struct {
        UInt32 rows;
        bool thumb;
    } cases[] = {{4, false}, {10, false}, {40, true}};
    for (const auto& c : cases) {
        RemoveDataBrowserItems(mList, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty);
        AddRows(c.rows);
        WindowImage image = Render("list_scroll_bar");
        // The track's inside, from below the header to the list's bottom.
        const long h0 = kLeft + 400 - 12, h1 = kLeft + 400 - 3, v0 = kTop + kHeader + 3, v1 = kTop + 200 - 3;
        const uint32_t track = image.AtContent(h1 - 1, v1 - 1);
        long other = 0;
        for (long v = v0; v < v1; ++v)
            for (long h = h0; h < h1; ++h)
                other += image.AtContent(h, v) != track ? 1 : 0;
        EXPECT_EQ(other > 0, c.thumb) << c.rows << " rows";
    }
}

// What a client draws into its custom cells keeps its shape: a list whose rows are asked
// lower than a line of text (as the framework's lists ask for rows of 6) lays them out as high
// as it shows them, so a square picture drawn into a square of a cell shows square, where it
// was drawn, and a row's cells sit one row height below the last row's.
const DataBrowserPropertyID kPictureColumn = 1103;
Handle sCellPicture = nullptr;

void DrawSquareInCell(ControlRef browser, DataBrowserItemID, DataBrowserPropertyID, DataBrowserItemState,
                      const Rect* rect, SInt16, Boolean)
{
    SetPortWindowPort(GetControlOwner(browser));
    const short side = static_cast<short>(rect->bottom - rect->top - 2);
    const short top = static_cast<short>(rect->top + 1), left = static_cast<short>(rect->left + 4);
    Rect square{top, left, static_cast<short>(top + side), static_cast<short>(left + side)};
    DrawPicture(reinterpret_cast<PicHandle>(sCellPicture), &square);
}

TEST_F(WindowRenderTest, ACellsPictureShowsAtTheShapeItWasDrawnIn)
{
    sCellPicture = ToHandle(SolidPicture(8, 0xFF2040E0));
    ControlRef list = qm_test::MakeDrawnList(mWindow, Rect{20, 20, 220, 220}, ListData, DrawSquareInCell);
    ASSERT_NE(list, nullptr);
    SetDataBrowserTableViewRowHeight(list, 6);
    DataBrowserListViewColumnDesc desc{};
    desc.propertyDesc = {kPictureColumn, kDataBrowserCustomType, 0};
    desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    desc.headerBtnDesc.maximumWidth = 1000;
    ASSERT_EQ(AddDataBrowserListViewColumn(list, &desc, kDataBrowserListViewAppendColumn), noErr);
    SetDataBrowserTableViewNamedColumnWidth(list, kPictureColumn, 100);
    const DataBrowserItemID ids[] = {1, 2};
    AddDataBrowserItems(list, kDataBrowserNoItem, 2, ids, kDataBrowserItemNoProperty);
    WindowImage image = Render("cell_picture");
    qm_testing::WindowImage square;
    for (long row = 0; row < 2; ++row) {
        Rect cell{};
        ASSERT_EQ(
            GetDataBrowserItemPartBounds(list, ids[row], kPictureColumn, kDataBrowserPropertyEnclosingPart, &cell),
            noErr);
        const long side = cell.bottom - cell.top - 2;
        EXPECT_GE(side, 12) << "a row as high as a line of text";
        ASSERT_TRUE(qm_testing::RenderPicture(sCellPicture, side, side, square));
        // The square as the picture draws at that size, where the cell showed it: below the
        // header, one row under the other.
        const long h = cell.left + 4, v = 20 + 17 + row * (cell.bottom - cell.top) + 1;
        long differ = 0;
        for (long y = 0; y < side; ++y)
            for (long x = 0; x < side; ++x) {
                // The picture's pixel over the row's white, as the window shows it.
                const uint32_t p = square.At(x, y), a = p >> 24, shown = image.AtContent(h + x, v + y);
                for (int shift : {16, 8, 0}) {
                    const long want = (((p >> shift) & 0xFF) * a + 255 * (255 - a) + 127) / 255;
                    differ += std::labs(want - static_cast<long>((shown >> shift) & 0xFF)) > 2 ? 1 : 0;
                }
            }
        EXPECT_EQ(differ, 0) << "row " << row;
        EXPECT_EQ(image.AtContent(h + side, v + side / 2) & 0xFFFFFF, 0xFFFFFFu) << "row " << row << ": no wider";
        EXPECT_EQ(image.AtContent(h + side / 2, v + side) & 0xFFFFFF, 0xFFFFFFu) << "row " << row << ": no higher";
    }
    DisposeControl(list);
    DisposeHandle(sCellPicture);
}

// A list that is not active shows its selection grey, and the selected row's text stays dark
// on it (white text would vanish on the grey).
TEST_F(ListRenderTest, AnInactiveListsSelectionKeepsItsTextReadable)
{
    AddRows(3);
    DataBrowserItemID selected = 2;
    SetDataBrowserSelectedItems(mList, 1, &selected, kDataBrowserItemsAssign);
    ASSERT_EQ(DeactivateControl(mList), noErr);
    WindowImage image = Render("list_inactive_selection");
    long top = kTop + kHeader + 1 * kRow;
    EXPECT_EQ(CountPixels(image, kLeft + 150, top + 1, kLeft + 190, top + kRow - 1, IsBluish), 0) << "no blue highlight";
    EXPECT_GT(CountPixels(image, kLeft + 4, top + 2, kLeft + 190, top + kRow - 2, IsInk), 0) << "the row's text shows";
}

TEST_F(ListRenderTest, RenderLeavesTheDrawLogAndTheMarksAsTheyWere)
{
    AddRows(2);
    qm_testing::Redraw(mWindow);
    size_t logged = qm_testing::DrawLog(mWindow).size();
    ControlRef button = Push(250, 20, "Relink");
    qm_testing::WindowImage image;
    ASSERT_TRUE(qm_testing::RenderWindow(mWindow, image));
    EXPECT_EQ(qm_testing::DrawLog(mWindow).size(), logged);
    // The new button is still waiting for its first draw.
    qm_testing::Redraw(mWindow);
    const std::vector<qm_testing::DrawOp>& log = qm_testing::DrawLog(mWindow);
    ASSERT_GT(log.size(), logged);
    EXPECT_EQ(log.back().kind, "push");
    (void)button;
}

// A list that draws again after a render still replaces its earlier cells in the log, each
// time: the render puts back the log and its index of who drew what.
TEST_F(ListRenderTest, AListDrawingAgainAfterARenderReplacesItsCells)
{
    auto cells = [this] {
        const std::vector<qm_testing::DrawOp>& log = qm_testing::DrawLog(mWindow);
        return std::count_if(log.begin(), log.end(), [](const qm_testing::DrawOp& op) { return op.kind == "cell"; });
    };
    AddRows(2);
    qm_testing::Redraw(mWindow);
    ASSERT_EQ(cells(), 4);   // two rows of two text columns
    qm_testing::WindowImage image;
    ASSERT_TRUE(qm_testing::RenderWindow(mWindow, image));
    for (DataBrowserItemID id = 3; id <= 5; ++id) {
        AddDataBrowserItems(mList, kDataBrowserNoItem, 1, &id, kDataBrowserItemNoProperty);
        qm_testing::Redraw(mWindow);
        EXPECT_EQ(cells(), static_cast<long>(2 * id)) << "after row " << id;
    }
}

// A tree client: item 2 is a container whose rows, 21 and 22, it adds when the list opens it
// (the list takes them out again when it closes).
OSStatus TreeData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
                  Boolean set)
{
    if (!set && property == kDataBrowserItemIsContainerProperty)
        return SetDataBrowserItemDataBooleanValue(data, item == 2);
    return ListData(browser, item, property, data, set);
}

void TreeNotification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message)
{
    const DataBrowserItemID inside[] = {21, 22};
    if (message == kDataBrowserContainerOpened)
        AddDataBrowserItems(browser, item, 2, inside, kDataBrowserItemNoProperty);
}

// A row its client calls a container shows its triangle whether it is open or closed, though
// a closed one holds no rows in the list; the other rows show none.
TEST_F(ListRenderTest, AContainerShowsItsTriangleOpenOrClosedAndNoOtherRowDoes)
{
    DataBrowserCallbacks callbacks{};
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = TreeData;
    callbacks.u.v1.itemNotificationCallback = TreeNotification;
    ASSERT_EQ(SetDataBrowserCallbacks(mList, &callbacks), noErr);
    ASSERT_EQ(SetDataBrowserListViewDisclosureColumn(mList, kNameColumn, true), noErr);
    AddRows(3);
    // The rows that show a triangle, by their places from 0: the left 16 pixels of the name
    // column hold the triangle, the row's text starts right of them.
    auto triangles = [this](const char* name, long rows) {
        WindowImage image = Render(name);
        std::vector<long> shown;
        for (long row = 0; row < rows; ++row) {
            const long top = kTop + kHeader + row * kRow;
            if (CountPixels(image, kLeft + 1, top + 2, kLeft + 15, top + kRow - 2,
                            [](uint32_t p) { return Luma(p) < 160; }) > 0)
                shown.push_back(row);
        }
        return shown;
    };
    EXPECT_EQ(triangles("tree_closed", 5), std::vector<long>{1});
    ASSERT_EQ(OpenDataBrowserContainer(mList, 2), noErr);
    ASSERT_EQ(qm_testing::DataBrowserRows(mList), (std::vector<DataBrowserItemID>{1, 2, 21, 22, 3}));
    EXPECT_EQ(triangles("tree_open", 5), std::vector<long>{1});
    ASSERT_EQ(CloseDataBrowserContainer(mList, 2), noErr);
    ASSERT_EQ(qm_testing::DataBrowserRows(mList), (std::vector<DataBrowserItemID>{1, 2, 3}));
    EXPECT_EQ(triangles("tree_closed_again", 5), std::vector<long>{1});
}

// --- Pictures ------------------------------------------------------------------------------

// A rendered image holds straight (not premultiplied) colours: opaque pixels as they were
// drawn, and the few that are not opaque, wherever they lie in a row of opaque ones, with
// their own colour and alpha.
TEST(RenderedPixels, OpaqueAndTranslucentPixelsKeepTheirColours)
{
    constexpr uint32_t kWidth = 40, kOpaque = 0xFF102030;
    std::vector<uint8_t> picture = qm_test::SolidPictureOf(kWidth, 2, kOpaque);
    // The pixels lie just before the end opcode, four bytes each, row after row.
    const size_t first = picture.size() - 2 - 4 * kWidth * 2;
    const std::vector<std::pair<uint32_t, uint32_t>> odd = {
        {5, 0x40FFFFFF}, {20, 0x80FF0000}, {30, 0x00000000}, {kWidth - 1, 0x40FF8000}, {kWidth + 16, 0x800000FF}};
    for (const auto& [at, argb] : odd)
        for (int k = 0; k < 4; ++k)
            picture[first + 4 * at + k] = static_cast<uint8_t>(argb >> (24 - 8 * k));
    Handle h = qm_test::ToHandle(picture);
    qm_testing::WindowImage image;
    ASSERT_TRUE(qm_testing::RenderPicture(h, kWidth, 2, image));
    DisposeHandle(h);
    ASSERT_EQ(image.width, static_cast<long>(kWidth));
    ASSERT_EQ(image.height, 2);
    for (uint32_t i = 0; i < kWidth * 2; ++i) {
        uint32_t want = kOpaque;
        for (const auto& [at, argb] : odd)
            if (at == i)
                want = argb;
        EXPECT_EQ(image.At(i % kWidth, i / kWidth), want) << "pixel " << i;
    }
}


TEST(PictPixels, ReadsDirectPixelsWithAndWithoutTheFileHeader)
{
    std::vector<uint8_t> picture = SolidPicture(4, 0xFFCC2211);
    QMPictPixels pixels;
    ASSERT_TRUE(QMReadPictPixels(picture.data(), picture.size(), pixels));
    EXPECT_EQ(pixels.width, 4);
    EXPECT_EQ(pixels.height, 4);
    EXPECT_EQ(pixels.argb[5], 0xFFCC2211u);
    std::vector<uint8_t> file(512, 0);
    file.insert(file.end(), picture.begin(), picture.end());
    ASSERT_TRUE(QMReadPictPixels(file.data(), file.size(), pixels));
    EXPECT_EQ(pixels.argb[15], 0xFFCC2211u);
}

TEST(PictPixels, CutAndHostilePicturesGiveNothingOrWhatWasDrawn)
{
    std::vector<uint8_t> picture = SolidPicture(4, 0xFF00FF00);
    QMPictPixels pixels;
    // Every cut before the end opcode loses pixels.
    for (size_t cut = 0; cut < picture.size() - 2; ++cut) {
        std::vector<uint8_t> bytes(picture.begin(), picture.begin() + static_cast<long>(cut));
        EXPECT_FALSE(QMReadPictPixels(bytes.data(), bytes.size(), pixels)) << "cut at " << cut;
    }
    struct Poke {
        size_t at;
        uint8_t value;
        const char* what;
    };
    const Poke pokes[] = {
        {6, 0x7F, "a frame taller than any picture"},
        {47, 0x00, "row bytes shorter than a row"},
        {75, 0x00, "pixels of 0 bits"},
        {41, 0x55, "an unknown opcode before the pixels"},
    };
    for (const Poke& p : pokes) {
        std::vector<uint8_t> bytes = picture;
        bytes[p.at] = p.value;
        EXPECT_FALSE(QMReadPictPixels(bytes.data(), bytes.size(), pixels)) << p.what;
    }
}

TEST_F(WindowRenderTest, PictureButtonShowsItsPicture)
{
    Handle picture = ToHandle(SolidPicture(16, 0xFFD02020));
    ControlButtonContentInfo content{};
    content.contentType = kControlContentPictHandle;
    content.u.picture = picture;
    Rect r{10, 10, 50, 50};
    ControlRef bevel = nullptr;
    ASSERT_EQ(CreateBevelButtonControl(mWindow, &r, CfText(""), kControlBevelButtonSmallBevel, 0, &content, 0, 0, 0,
                                       &bevel),
              noErr);
    WindowImage image = Render("bevel");
    uint32_t centre = image.AtContent(30, 30);
    EXPECT_GT(Red(centre), 180u);
    EXPECT_LT(Green(centre), 60u);
    // Centred at its own size: the button's face shows around it.
    EXPECT_LT(Red(image.AtContent(30, 14)) - Green(image.AtContent(30, 14)), 20u);
    DisposeControl(bevel);
    DisposeHandle(picture);
}

TEST_F(WindowRenderTest, PictureDrawnIntoThePortIsPaintedScaledToItsRectangle)
{
    Handle picture = ToHandle(SolidPicture(8, 0xFF2040E0));
    // A pane whose draw handler draws the picture, as a picture item does.
    static Handle sPicture;
    sPicture = picture;
    SelfDrawnPane({100, 100, 164, 164},
                  [](const Rect& bounds) { DrawPicture(reinterpret_cast<PicHandle>(sPicture), &bounds); });
    WindowImage image = Render("picture");
    EXPECT_GT(Blue(image.AtContent(102, 102)), 180u);
    EXPECT_GT(Blue(image.AtContent(161, 161)), 180u);
    EXPECT_LT(Blue(image.AtContent(170, 170)), 240u);
    DisposeHandle(picture);
}

// A field of one line shows its text, however closely its frame fits the line: the text
// object's frame as the framework's edit items make it, one pixel inside fields 18 to 28
// pixels high. The ink is as wide as the font draws the text and lies inside the frame.
TEST_F(WindowRenderTest, AOneLineFieldShowsItsTextWhateverItsHeight)
{
    for (short height : {16, 18, 20, 26}) {
        Rect r{20, 20, static_cast<short>(20 + height), 120};
        TXNObject text = TextObject(r, u"25");
        ASSERT_NE(text, nullptr);
        static TXNObject sShown;
        sShown = text;
        ControlRef pane = SelfDrawnPane(r, [](const Rect&) { TXNDraw(sShown, nullptr); });
        WindowImage image = Render("one_line_field");
        auto [first, last] = InkSpan(image, 21, r.top + 1, 119, r.bottom - 1);
        ASSERT_GE(first, 0) << height << " pixels: the field shows no text";
        EXPECT_NEAR(static_cast<double>(last - first + 1), qm_testing::RenderedTextWidth("25", 11), 2.0) << height;
        EXPECT_EQ(CountPixels(image, 21, r.bottom, 119, r.bottom + 6, IsInk), 0) << height << ": ink below the field";
        DisposeControl(pane);
        TXNDeleteObject(text);
    }
}

TEST_F(WindowRenderTest, AnEditTextFrameDrawnAfterTheTextKeepsIt)
{
    // A pane drawn as the framework's edit item draws itself: the text object first, then
    // the theme's edit frame around the same rectangle.
    Rect r{20, 20, 80, 360};
    static TXNObject sText;
    sText = TextObject(r, u"No file was found for 3 pictures.");
    ASSERT_NE(sText, nullptr);
    SelfDrawnPane(r, [](const Rect& bounds) {
        TXNDraw(sText, nullptr);
        DrawThemeEditTextFrame(&bounds, kThemeStateActive);
    });
    WindowImage image = Render("editframe");
    EXPECT_GT(CountPixels(image, 24, 23, 356, 77, IsInk), 100) << "the text shows inside its frame";
    EXPECT_LT(DarkestLuma(image, 20, 20, 360, 21), 200u) << "the frame is drawn";
    TXNDeleteObject(sText);
}

// A checked box shows a check: a stroke down to its lowest point left of the box's middle,
// then up to its upper right. A mixed box shows a bar: one flat stroke across its middle.
TEST_F(WindowRenderTest, ACheckedBoxShowsACheckAndAMixedBoxABar)
{
    Rect checkedRect{10, 10, 28, 200}, mixedRect{40, 10, 58, 200};
    ControlRef checked = nullptr, mixed = nullptr;
    ASSERT_EQ(CreateCheckBoxControl(mWindow, &checkedRect, CfText("Checked"), 1, true, &checked), noErr);
    ASSERT_EQ(CreateCheckBoxControl(mWindow, &mixedRect, CfText("Mixed"), 2, true, &mixed), noErr);
    ASSERT_EQ(GetControl32BitValue(mixed), 2);
    WindowImage image = Render("marks");
    // The white inside each box: the box is the blue square at the control's left.
    auto markOf = [&](const Rect& r, Spot& boxTop, long& side) {
        std::vector<Spot> blue = SpotsWhere(image, r.left, r.top, r.left + 20, r.bottom, IsBluish);
        EXPECT_FALSE(blue.empty());
        long left = 1000, top = 1000, right = -1, bottom = -1;
        for (const Spot& s : blue) {
            left = std::min(left, s.h), right = std::max(right, s.h);
            top = std::min(top, s.v), bottom = std::max(bottom, s.v);
        }
        boxTop = {left, top};
        side = right - left + 1;
        return SpotsWhere(image, left + 1, top + 1, right, bottom, IsMarkWhite);
    };
    Spot box{};
    long side = 0;
    std::vector<Spot> check = markOf(checkedRect, box, side);
    ASSERT_GE(side, 12);
    ASSERT_FALSE(check.empty()) << "the checked box shows a mark";
    const Spot highest = check.front(), lowest = check.back();
    EXPECT_GE(lowest.v - highest.v + 1, side / 3) << "the check rises across the box";
    EXPECT_GT(highest.h - box.h, side * 6 / 10) << "its top end at the right";
    EXPECT_LT(lowest.h - box.h, side * 6 / 10) << "its lowest point left of that";
    EXPECT_GT(lowest.h - box.h, side * 2 / 10);
    const auto leftmost = std::min_element(check.begin(), check.end(), [](Spot a, Spot b) { return a.h < b.h; });
    EXPECT_LT(leftmost->v, lowest.v) << "it falls from its left end to its lowest point";

    std::vector<Spot> bar = markOf(mixedRect, box, side);
    ASSERT_FALSE(bar.empty()) << "the mixed box shows a mark";
    long left = 1000, right = -1;
    for (const Spot& s : bar) {
        left = std::min(left, s.h), right = std::max(right, s.h);
        EXPECT_GE(s.v - box.v, side * 3 / 10) << "the bar lies across the middle";
        EXPECT_LE(s.v - box.v, side * 7 / 10);
    }
    EXPECT_LE(bar.back().v - bar.front().v + 1, 3) << "a flat stroke";
    EXPECT_GE(right - left + 1, side * 4 / 10) << "across the box";
}

// Of three tabs, the current one (the second) alone is highlighted: one blue tab, with the
// other two titles drawn dark, one left of it and one right of it, and its own title white.
TEST_F(WindowRenderTest, OnlyTheCurrentTabIsHighlighted)
{
    CfText a("A"), b("B"), c("C");
    ControlTabEntry entries[3] = {{nullptr, a, 1}, {nullptr, b, 1}, {nullptr, c, 1}};
    Rect r{10, 10, 110, 310};
    ControlRef tabs = nullptr;
    ASSERT_EQ(CreateTabsControl(mWindow, &r, 0, 0, 3, entries, &tabs), noErr);
    SetControl32BitValue(tabs, 2);
    WindowImage image = Render("tabs");
    // The row of the tabs' titles: runs of blue and the columns that hold dark ink.
    const long top = r.top + 2, bottom = r.top + 20;
    std::vector<std::pair<long, long>> blueRuns;
    std::vector<long> inkColumns, whiteInBlue;
    for (long h = r.left; h < r.right; ++h) {
        const bool blue = IsBluish(image.AtContent(h, top + 1));
        if (blue && (blueRuns.empty() || blueRuns.back().second != h - 1))
            blueRuns.push_back({h, h});
        else if (blue)
            blueRuns.back().second = h;
        bool ink = false, white = false;
        for (long v = top; v < bottom; ++v) {
            ink = ink || IsInk(image.AtContent(h, v));
            white = white || (blue && IsMarkWhite(image.AtContent(h, v)));
        }
        if (ink)
            inkColumns.push_back(h);
        if (white)
            whiteInBlue.push_back(h);
    }
    ASSERT_EQ(blueRuns.size(), 1u) << "one tab is highlighted";
    const auto [from, to] = blueRuns.front();
    EXPECT_GT(to - from, 20) << "a whole tab";
    long inkLeft = 0, inkRight = 0;
    for (long h : inkColumns) {
        if (h < from)
            ++inkLeft;
        else if (h > to)
            ++inkRight;
    }
    EXPECT_GT(inkLeft, 2) << "the first title, dark, left of the highlighted tab";
    EXPECT_GT(inkRight, 2) << "the third title, dark, right of it";
    EXPECT_FALSE(whiteInBlue.empty()) << "the second title, white on the highlight";
}

// A popup shows its chosen entry: the ink over its text is that entry's text as the font
// draws it alone, not its neighbour's.
TEST_F(WindowRenderTest, APopupShowsItsChosenEntry)
{
    const char* const entries[] = {"Alpha", "Beta", "Gamma"};
    Rect r{10, 10, 32, 210};
    ControlRef popup = nullptr;
    ASSERT_EQ(CreatePopupButtonControl(mWindow, &r, nullptr, 301, false, 0, 0, 0, &popup), noErr);
    MenuRef menu = nullptr;
    ASSERT_EQ(GetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr), noErr);
    ASSERT_NE(menu, nullptr);
    for (const char* entry : entries)
        AppendMenuItemTextWithCFString(menu, CfText(entry), 0, 0, nullptr);
    SetControl32BitMaximum(popup, 3);
    SetControl32BitValue(popup, 2);
    // Each entry's text alone, in the same font at the same size, one under the other.
    for (short k = 0; k < 3; ++k) {
        Rect line{static_cast<short>(60 + 30 * k), 10, static_cast<short>(80 + 30 * k), 210};
        ControlRef text = nullptr;
        ASSERT_EQ(CreateStaticTextControl(mWindow, &line, CfText(entries[k]), nullptr, &text), noErr);
    }
    WindowImage image = Render("popup");
    // The popup's text, left of its arrows.
    const auto shown = InkColumns(image, r.left + 2, r.top, r.right - 22, r.bottom);
    ASSERT_FALSE(shown.empty()) << "the popup shows a text";
    double agreement[3];
    for (int k = 0; k < 3; ++k)
        agreement[k] = InkAgreement(shown, InkColumns(image, 10, 60 + 30 * k, 210, 82 + 30 * k));
    EXPECT_GT(agreement[1], 0.9) << "the chosen entry, " << entries[1];
    EXPECT_LT(agreement[0], 0.6) << entries[0];
    EXPECT_LT(agreement[2], 0.6) << entries[2];
}

}  // namespace
