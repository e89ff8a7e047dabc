// test_slug_adapter.cpp — the slug adapter over the slot store: the targets of each kind, the
// core's tags, writing, reading and removing through the set-data command, what a document
// file keeps, and a slug that is not bound or whose document closed.
#include <cstring>
#include <string>
#include <vector>

#include "InAdapters.h"
#include "InSlug.h"
#include "TolvaneSetDataCmd.h"
#include "ZIM_ObjectIds.h"
#include "ZMData.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHLayout.h"
#include "plugin_test_support.h"

namespace {

// The core's tag: the four characters laid in memory and read as a native integer.
unsigned long CoreTag(const char (&code)[5])
{
    uint32_t tag = 0;
    memcpy(&tag, code, 4);
    return tag;
}

// The front document: two single-page spreads, a frame on the first.
class SlugAdapter : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        db = lh::Application::Get().NewDocument("slugs");
        lh::UID spread = lh::NewSpread(*db, false);
        lh::AddPage(*db, spread, 595, 842);
        frame = lh::NewFrame(*db, db->Root().spreads[0], db->Root().layers[0], {10, 10, 100, 100});
        pages = lh::AllPages(*db);
        ASSERT_EQ(pages.size(), 2u);
        lh::SetCommandListener([this](const lh::Command& cmd, lh::ErrorCode err) { ran.push_back(cmd.GetClass()); });
    }
    void TearDown() override
    {
        CInSlug::sFromAppFlagFromBoxlink = 0;
        FreshHost::TearDown();
    }
    // The slots of an object's store by id, as the host keeps them.
    std::vector<std::string> StoreIds(lh::UID uid)
    {
        std::vector<std::string> out;
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom({db, uid});
        for (long i = 0; store != nullptr && i < store->GetSlugCount(); ++i) {
            uint32_t id = static_cast<uint32_t>(store->SlotAt(i)->ID());
            out.push_back({char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
        }
        return out;
    }

    lh::Database* db = nullptr;
    lh::UID frame = lh::kInvalidUID;
    std::vector<lh::UID> pages;
    std::vector<lh::ClassID> ran;
};

TEST_F(SlugAdapter, EachKindBindsItsTarget)
{
    struct Case {
        long target;
        short kind;
        short result;
        lh::UID bound;  // whose store a write reaches
    };
    const Case cases[] = {
        {0, 0, 0, 0},  // the frame (filled below)
        {2, 2, 0, 0},  // the second page
        {0, 2, -1, 0}, {3, 2, -1, 0},
        {0, 4, 0, lh::Database::kRootUID}, {77, 6, 0, lh::Database::kRootUID},
        {0, 1, -1, 0}, {0, 3, -1, 0}, {0, 5, -1, 0},
        {0, 7, -1, 0},  // table cells: no table cell is in focus
        {9999, 0, -1, 0},
    };
    int n = 0;
    for (Case c : cases) {
        SCOPED_TRACE(n++);
        if (n == 1) {
            c.target = frame;
            c.bound = frame;
        }
        if (c.kind == 2 && c.result == 0)
            c.bound = pages[1];
        CInSlug slug;
        EXPECT_EQ(slug.Initalize(c.target, c.kind, CoreTag("TEST"), 0), c.result);
        slug.SetBytes(const_cast<char*>("x"), 1);
        if (c.bound != lh::kInvalidUID) {
            EXPECT_EQ(StoreIds(c.bound), std::vector<std::string>{"TEST"});
            slug.Dispose();
            EXPECT_TRUE(StoreIds(c.bound).empty());
        }
    }
    // Only the bound slugs ran commands: a write and a removal each.
    EXPECT_EQ(ran.size(), 8u);
}

TEST_F(SlugAdapter, WritesReadsAndRemovesThroughTheSetDataCommand)
{
    auto* slug = static_cast<IOS_Slug*>(inCreateAdapter(kZIMObjSlug));
    ASSERT_NE(slug, nullptr);
    ASSERT_EQ(slug->Initalize(frame, 0, CoreTag("SUPS"), 1), 0);
    EXPECT_EQ(slug->Exist(), 0);
    EXPECT_EQ(slug->GetLength(), 0u);

    db->SetDirty(false);
    slug->SetBytes(const_cast<char*>("first"), 5);
    slug->SetBytes(const_cast<char*>("second"), 6);
    EXPECT_EQ(ran, (std::vector<lh::ClassID>{kTolvaneSetDataCmdClass, kTolvaneSetDataCmdClass}));
    EXPECT_TRUE(db->IsDirty());
    EXPECT_EQ(StoreIds(frame), std::vector<std::string>{"SUPS"}) << "the tag is kept big-endian, once";

    // A second slug on the same box and tag reads what the first wrote.
    CInSlug reader;
    ASSERT_EQ(reader.Initalize(frame, 0, CoreTag("SUPS"), 0), 0);
    EXPECT_EQ(reader.Exist(), 1);
    ASSERT_EQ(reader.GetLength(), 6u);
    char buffer[6];
    reader.GetBytes(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, 6), "second");

    // Other slots of the store stay when one is removed.
    CInSlug other;
    ASSERT_EQ(other.Initalize(frame, 0, CoreTag("LINK"), 0), 0);
    other.SetBytes(const_cast<char*>("l"), 1);
    slug->Dispose();
    EXPECT_EQ(reader.Exist(), 0);
    EXPECT_EQ(StoreIds(frame), std::vector<std::string>{"LINK"});
    slug->Release();
}

TEST_F(SlugAdapter, AWriteInAFailedSequenceIsRolledBack)
{
    CInSlug slug;
    ASSERT_EQ(slug.Initalize(2, 2, CoreTag("PAGE"), 0), 0);
    slug.SetBytes(const_cast<char*>("kept"), 4);
    lh::BeginCommandSequence("relink");
    slug.SetBytes(const_cast<char*>("lost!"), 5);
    lh::SetGlobalErrorCode(lh::kFailure);
    lh::EndCommandSequence();
    EXPECT_EQ(slug.GetLength(), 4u);
}

TEST_F(SlugAdapter, TheDocumentFileKeepsTheSlugs)
{
    CInSlug onBox, onPage, onDoc;
    ASSERT_EQ(onBox.Initalize(frame, 0, CoreTag("BOX1"), 0), 0);
    ASSERT_EQ(onPage.Initalize(1, 2, CoreTag("PAG1"), 0), 0);
    ASSERT_EQ(onDoc.Initalize(-1, 4, CoreTag("DOC1"), 0), 0);
    onBox.SetBytes(const_cast<char*>("b"), 1);
    onPage.SetBytes(const_cast<char*>("pp"), 2);
    onDoc.SetBytes(const_cast<char*>("ddd"), 3);

    lh::Database reread;
    std::string error;
    ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(*db), reread, &error), lh::kSuccess) << error;
    struct Want {
        lh::UID uid;
        const char* id;
        long length;
    };
    for (const Want& w : {Want{frame, "BOX1", 1}, Want{pages[0], "PAG1", 2}, Want{lh::Database::kRootUID, "DOC1", 3}}) {
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom({&reread, w.uid});
        ASSERT_NE(store, nullptr) << w.id;
        ASSERT_EQ(store->GetSlugCount(), 1) << w.id;
        uint32_t id = static_cast<uint32_t>(store->SlotAt(0)->ID());
        EXPECT_EQ(std::string({char(id >> 24), char(id >> 16), char(id >> 8), char(id)}), w.id);
        EXPECT_EQ(store->SlotAt(0)->Length(), static_cast<uint32_t>(w.length)) << w.id;
    }
}

TEST_F(SlugAdapter, UnboundAndOrphanedSlugsAnswerNothingAndChangeNothing)
{
    // The cell override takes every slug to a table cell, and the host has none.
    CInSlug::sFromAppFlagFromBoxlink = 1;
    CInSlug overridden;
    EXPECT_EQ(overridden.Initalize(frame, 0, CoreTag("CELL"), 0), -1);
    CInSlug::sFromAppFlagFromBoxlink = 0;

    CInSlug never;
    for (CInSlug* s : {&overridden, &never}) {
        s->SetBytes(const_cast<char*>("x"), 1);
        s->Dispose();
        EXPECT_EQ(s->Exist(), 0);
        EXPECT_EQ(s->GetLength(), 0u);
        char b = 'q';
        s->GetBytes(&b, 1);
        EXPECT_EQ(b, 'q');
        EXPECT_EQ(s->CreateSlugModifyCmd(), nullptr);
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(StoreIds(frame).empty());

    // Bound, then its document closes: nothing is reached through a stale database.
    CInSlug orphan;
    ASSERT_EQ(orphan.Initalize(frame, 0, CoreTag("GONE"), 0), 0);
    orphan.SetBytes(const_cast<char*>("x"), 1);
    ASSERT_EQ(orphan.Exist(), 1);
    ASSERT_EQ(lh::Application::Get().CloseDocument(db), lh::kSuccess);
    EXPECT_EQ(orphan.Exist(), 0);
    EXPECT_EQ(orphan.GetLength(), 0u);
    orphan.SetBytes(const_cast<char*>("y"), 1);

    // Without any front document nothing binds.
    CInSlug none;
    EXPECT_EQ(none.Initalize(-1, 4, CoreTag("DOC1"), 0), -1);
}

}  // namespace
