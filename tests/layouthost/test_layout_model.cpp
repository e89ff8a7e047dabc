// test_layout_model.cpp — the sample document's model: items with their pasteboard bounds
// and owner pages, pages and masters, z-order, items on a page and back-to-front sorting.
#include "lh_test_support.h"

#include <cstring>

using namespace lh;
using lh_test::ExpectRectNear;

namespace {

class LayoutModel : public lh_test::HostTest {};

struct ItemCase {
    UID item;
    PMRect pasteboard;  // left top right bottom
    UID owner;          // a page, or the spread for items on the pasteboard
};

// Spread 30 has pages 31 (x 0-595) and 32 (x 595-1190); spread 80 has page 81.
const ItemCase kItems[] = {
    {40, {10, 10, 210, 110}, 31},
    {43, {10, 200, 110, 300}, 31},
    {46, {10, 320, 110, 420}, 31},
    {51, {100, 500, 200, 600}, 31},      // inside group 50: the group's centre decides
    {52, {675, 495, 725, 595}, 31},      // 100 x 50 turned a quarter: 50 x 100
    {50, {100, 495, 725, 600}, 31},      // a group spans its children
    {60, {700, 100, 900, 200}, 32},
    {61, {1200, 10, 1300, 50}, 30},      // right of the last page
    {84, {100, 100, 200, 200}, 81},      // group in a group
    {82, {100, 100, 250, 400}, 81},
    {87, {-120, -50, -20, -10}, 80},     // above and left of the page
    {23, {20, 20, 575, 60}, 21},         // on a master page
};

}  // namespace

TEST_F(LayoutModel, SampleItemsHaveTheirPasteboardBoundsAndOwnerPages)
{
    auto db = LoadSample();
    for (const ItemCase& c : kItems) {
        ExpectRectNear(PathBoundsInPasteboard(*db, c.item), c.pasteboard, "item " + std::to_string(c.item));
        EXPECT_EQ(OwnerPage(*db, c.item), c.owner) << "item " << c.item;
    }
    ExpectRectNear(StrokeBoundsInPasteboard(*db, 86), {98, 298, 202, 402}, "stroke of 86");
}

TEST_F(LayoutModel, DocumentStructureComesFromTheFile)
{
    auto db = LoadSample();
    const DocumentRoot& root = db->Root();
    EXPECT_EQ(root.layers, (std::vector<UID>{10, 11, 12}));
    EXPECT_EQ(root.masterSpreads, (std::vector<UID>{20, 25}));
    EXPECT_EQ(root.spreads, (std::vector<UID>{30, 80}));
    EXPECT_TRUE(root.facingPages);
    EXPECT_EQ(root.decimal, ',');
    EXPECT_EQ(AllPages(*db), (std::vector<UID>{31, 32, 81}));
    EXPECT_EQ(AllPages(*db, true), (std::vector<UID>{21, 22, 26}));
    EXPECT_EQ(PageNumber(*db, 32), 2);
    EXPECT_EQ(PageNumber(*db, 81), 3);
    EXPECT_EQ(PageNumber(*db, 22), 2);  // master pages count on their own
    EXPECT_EQ(PageNumber(*db, 26), 3);  // the second master spread's page
    EXPECT_EQ(PageIndex(*db, 81), 2);   // the second spread's page, after the first's two
    EXPECT_EQ(PageIndex(*db, 26), -1) << "a master page is no document page";
    EXPECT_EQ(PageIndex(*db, 26, true), 2);
    EXPECT_EQ(PageIndex(*db, 10), -1) << "a layer is no page";
    EXPECT_EQ(db->Get(81)->master, MasterSpreadByName(*db, "B-Master"));
    EXPECT_EQ(db->Get(32)->masterIndex, 1);
    EXPECT_EQ(db->Get(26)->margins, (Margins{36, 36, 36, 36}));
    EXPECT_EQ(LayerByName(*db, "Notes"), 12);
    EXPECT_FALSE(db->Get(12)->visible);
    EXPECT_TRUE(db->Get(12)->locked);
    ExpectRectNear(PageBounds(*db, 32), {595, 0, 1190, 842});
    ExpectRectNear(PasteboardBounds(*db, 30), {-595, -72, 1785, 914});
    // Every spread has one spread layer per document layer, in their order.
    for (UID spread : {20, 25, 30, 80})
        for (UID layer : root.layers)
            EXPECT_EQ(db->GetClass(SpreadLayerOf(*db, spread, layer)), kSpreadLayerClass) << spread << "/" << layer;
    EXPECT_EQ(db->GetClass(41), kImageClass);
    EXPECT_EQ(db->Get(42)->path, "/srv/pics/a.tif");
    EXPECT_EQ(db->Get(60)->story, 70);
    EXPECT_EQ(db->Get(60)->columns, 2);
    ASSERT_NE(db->GetExtension(40, 0xA7104), nullptr);
    EXPECT_EQ(db->GetExtension(40, 0xA7104)->size(), 14u);
}

TEST_F(LayoutModel, ItemsKeepLayerOrderThenTheirOwnOrder)
{
    auto db = LoadSample();
    // Background (10): 46, 60; Pictures (11): 40, 43, 50; Notes (12): 61.
    EXPECT_EQ(TopLevelItems(*db, 30), (std::vector<UID>{46, 60, 40, 43, 50, 61}));
    EXPECT_EQ(ItemLayer(*db, 52), 11);  // a grouped item is on its group's layer
    EXPECT_EQ(TopLevelAncestor(*db, 84), 82);
    EXPECT_EQ(GetSpread(*db, 84), 80);
    EXPECT_EQ(GetSpread(*db, 41), 30);
}

TEST_F(LayoutModel, ItemsOnPageSelectByOwnerPage)
{
    auto db = LoadSample();
    EXPECT_EQ(ItemsOnPage(*db, 30, 0, true, false), (std::vector<UID>{46, 40, 43, 50}));
    EXPECT_EQ(ItemsOnPage(*db, 30, 1, true, false), (std::vector<UID>{60}));
    EXPECT_EQ(ItemsOnPage(*db, 30, 1, true, true), (std::vector<UID>{60, 61}));
    EXPECT_EQ(ItemsOnPage(*db, 30, 0, false, false).front(), 31);  // the page itself first
    EXPECT_TRUE(ItemsOnPage(*db, 30, 2, true, true).empty());
}

TEST_F(LayoutModel, SortBackToFrontOrdersBySpreadLayerAndHierarchy)
{
    auto db = LoadSample();
    UIDList items(db.get(), {61, 84, 52, 40, 46, 23, 86, 51});
    SortBackToFront(*db, items);
    // Master spreads draw before spreads; inside a group its children keep their order.
    EXPECT_EQ(items.UIDs(), (std::vector<UID>{23, 46, 40, 51, 52, 61, 84, 86}));
}

TEST_F(LayoutModel, NewDocumentHasALayerAMasterAndAPage)
{
    Database db;
    InitNewDocument(db);
    ASSERT_EQ(db.Root().layers.size(), 1u);
    EXPECT_EQ(db.Get(db.Root().layers[0])->name, "Layer 1");
    ASSERT_EQ(db.Root().masterSpreads.size(), 1u);
    EXPECT_EQ(db.Get(db.Root().masterSpreads[0])->name, "A-Master");
    std::vector<UID> pages = AllPages(db);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(db.Get(pages[0])->master, db.Root().masterSpreads[0]);
    EXPECT_FALSE(db.IsDirty());
    // A layer added later reaches every spread.
    UID layer = NewDocumentLayer(db, "Top");
    EXPECT_NE(SpreadLayerOf(db, db.Root().spreads[0], layer), kInvalidUID);
    EXPECT_NE(SpreadLayerOf(db, db.Root().masterSpreads[0], layer), kInvalidUID);
}

TEST_F(LayoutModel, MovingAnItemInsideATurnedGroupMovesItByThePasteboardDelta)
{
    auto db = LoadSample();
    // Turn group 50 a quarter about the origin: its children's space is no longer the
    // pasteboard's, so the delta has to be mapped into it.
    db->Get(50)->toParent = PMMatrix::Rotation(90);
    PMRect before = PathBoundsInPasteboard(*db, 51);
    ASSERT_EQ(MoveItemBy(*db, 51, {30, -7}), kSuccess);
    PMRect after = PathBoundsInPasteboard(*db, 51);
    ExpectRectNear(after, {before.left + 30, before.top - 7, before.right + 30, before.bottom - 7});
}

// A new frame without a rotation is placed exactly as a turn of 0 degrees followed by the move
// to its centre places it, to the bit (signed zeros included), on a spread and in a group.
TEST_F(LayoutModel, AnUnturnedFrameIsPlacedAsATurnOfNoDegrees)
{
    auto db = LoadSample();
    const PMRect bounds[] = {{10, 20, 110, 70}, {-5, -5, 5, 5}, {-0.0, -0.0, -0.0, 4}, {0.1, 0.2, 0.3, 0.7}};
    for (UID parent : {UID(30), UID(50)}) {
        for (const PMRect& b : bounds) {
            for (PMReal none : {0.0, -0.0}) {
                SCOPED_TRACE("parent " + std::to_string(parent) + " left " + std::to_string(b.left));
                const UID frame = NewFrame(*db, parent, 10, b, none);
                ASSERT_NE(frame, kInvalidUID);
                PMPoint c = b.Center();
                PMMatrix expected = PMMatrix::Rotation(none).Then(PMMatrix::Translation(c.x, c.y));
                if (db->GetClass(parent) == kGroupClass)
                    expected = expected.Then(InnerToPasteboard(*db, parent).Inverse());
                const PMMatrix placed = db->Get(frame)->toParent;
                EXPECT_EQ(memcmp(&placed, &expected, sizeof placed), 0)
                    << placed.a << " " << placed.b << " " << placed.c << " " << placed.d << " " << placed.tx << " "
                    << placed.ty;
            }
        }
    }
}

TEST_F(LayoutModel, FrameInAGroupIsPlacedByPasteboardBounds)
{
    auto db = LoadSample();
    db->Get(50)->toParent = PMMatrix::Rotation(90).Then(PMMatrix::Translation(100, 0));
    UID frame = NewFrame(*db, 50, kInvalidUID, {0, 0, 40, 20});
    ExpectRectNear(PathBoundsInPasteboard(*db, frame), {0, 0, 40, 20});
    EXPECT_EQ(db->Get(frame)->parent, 50);
}
