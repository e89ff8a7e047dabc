// Box iteration over HostSim: the order of documents, normal and master pages, the layer
// filters, a single page, the current document after a walk, counting a page range, and
// hosts without the iterator or layer objects; the plain picture-box walk without filters.
#include <string>
#include <vector>

#include "IOS_Special.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "tracker/UInXPBoxScanner.h"
#include "tracker/UInXPSpecial.h"
#include "tracker/UPictBoxScanner.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::Box;
using host_sim::HostSim;

namespace {

// The defaults describe a present picture on a normal page of a readable, visible and unlocked
// layer, so a call names only what makes its box different. The type 2 passes the picture-box
// filter; box 105 is given type 1 and so is missing from every expected list.
Box MakeBox(long id, long page, bool master = false, const std::string& layer = "Layer 1", long type = 2)
{
    Box b;
    b.id = id;
    b.page = page;
    b.master = master;
    b.layer = layer;
    b.type = type;
    b.state = kPictureStatePresent;
    return b;
}

// One box the walk gave: its id, its document and whether it came from a master page.
struct Seen {
    long box;
    long doc;
    short master;
    // EXPECT_EQ compares whole walks as vectors, so order, document and master flag all have to
    // match, not only the ids.
    bool operator==(const Seen& o) const { return box == o.box && doc == o.doc && master == o.master; }
};

// Lets a failed comparison print its boxes readably; it has to stay in the namespace of Seen for
// GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{" << s.box << " doc " << s.doc << (s.master ? " master" : "") << "}";
}

class BoxIteration : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        // Document 1: three pages, two master pages; a hidden and a locked layer, a box whose
        // layer cannot be read, a text box.
        auto& one = mHost.AddDocument("Root:docs:One.indd");
        one.pages = 3;
        one.masterPages = {"A-Master", "B-Master"};
        one.layers = {{"Layer 1", true, false}, {"Hidden", false, false}, {"Locked", true, true}};
        // Box 106 names no layer. CInXPBoxScanner leaves it out even with no filter on, while
        // CountBoxes and CPictBoxScanner do give it. Box 107 is both on a master page and on the
        // hidden layer, so it drops out when either master pages or hidden layers are not wanted.
        one.boxes = {MakeBox(101, 1),          MakeBox(102, 2, false, "Hidden"), MakeBox(103, 3, false, "Locked"),
                     MakeBox(104, 1, true),    MakeBox(105, 1, false, "Layer 1", 1),
                     MakeBox(106, 2, false, ""), MakeBox(107, 2, true, "Hidden")};
        auto& two = mHost.AddDocument("Root:docs:Two.indd");
        two.pages = 2;
        two.masterPages = {"A-Master"};
        two.boxes = {MakeBox(201, 1), MakeBox(202, 1, true), MakeBox(203, 2)};
        auto& three = mHost.AddDocument("Root:docs:Three.indd");
        three.pages = 2;
        // The only box is on page 2 and there are no master pages, so a walk has to get past an
        // empty page and a document without masters.
        three.boxes = {MakeBox(301, 2)};
        mHost.mCurrentDoc = 2;  // the user works in the second document
        ASSERT_NE(Start(&mHost), nullptr);
    }
    void TearDown() override
    {
        // The scanners are locals of the test bodies and are gone by now, so anything still
        // counted here was leaked by one of them or by the product.
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }

    // A template because the two scanners share these method names. The getters describe the box
    // NextBox has just moved to, so they are read before the next call.
    template <class Scanner>
    std::vector<Seen> Walk(Scanner& scanner)
    {
        std::vector<Seen> seen;
        // The guard ends a walk that would never stop; the longest one expected here has ten
        // boxes.
        for (int guard = 0; guard < 100 && scanner.NextBox() != 0; ++guard)
            seen.push_back({scanner.GetCurrentBox(), scanner.GetCurrentDoc(), scanner.GetMasterFlag()});
        return seen;
    }

    HostSim mHost;
};

TEST_F(BoxIteration, WalkOrderAndLayerFiltersFollowTheSettings)
{
    // The user works in the second document of three. A walk over every document makes each
    // one current in turn and leaves the last one current; a walk of the current document
    // leaves it current; a single page is of the first document when every document is asked.
    struct Case {
        const char* name;
        short allDocs, masterPages;
        // -1 takes all pages; a page number takes that normal page alone.
        long page;
        short visibleOnly, lockedAllowed;
        std::vector<Seen> expected;
        long currentAfter;
    };
    // The lists can be worked out from the boxes in SetUp. With visible only and no locked layers,
    // document 1 loses 102 and 107 (hidden) and 103 (locked), which leaves 101 and master box 104.
    // The single page 2 gives only 102, since 106 has no readable layer and 107 is on a master
    // page.
    const std::vector<Case> cases = {
        {"current document only", 0, 0, -1, 0, 1, {{201, 2, 0}, {203, 2, 0}}, 2},
        {"current document with master pages", 0, 1, -1, 0, 1, {{201, 2, 0}, {203, 2, 0}, {202, 2, 1}}, 2},
        {"all documents in host order", 1, 0, -1, 0, 1,
         {{101, 1, 0}, {102, 1, 0}, {103, 1, 0}, {201, 2, 0}, {203, 2, 0}, {301, 3, 0}}, 3},
        {"master pages after each document's pages", 1, 1, -1, 0, 1,
         {{101, 1, 0}, {102, 1, 0}, {103, 1, 0}, {104, 1, 1}, {107, 1, 1}, {201, 2, 0}, {203, 2, 0}, {202, 2, 1},
          {301, 3, 0}},
         3},
        {"visible only keeps locked layers when allowed", 1, 0, -1, 1, 1,
         {{101, 1, 0}, {103, 1, 0}, {201, 2, 0}, {203, 2, 0}, {301, 3, 0}}, 3},
        {"visible only and no locked layers", 1, 1, -1, 1, 0,
         {{101, 1, 0}, {104, 1, 1}, {201, 2, 0}, {203, 2, 0}, {202, 2, 1}, {301, 3, 0}}, 3},
        {"hidden layers kept, locked dropped", 1, 0, -1, 0, 0,
         {{101, 1, 0}, {102, 1, 0}, {201, 2, 0}, {203, 2, 0}, {301, 3, 0}}, 3},
        {"a single page ignores master pages and other documents", 1, 1, 2, 0, 1, {{102, 1, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left another document current, and both the current-document
        // walks and the expected end depend on this start.
        mHost.mCurrentDoc = 2;
        CInXPBoxScanner scanner;
        scanner.SetupNextBox(c.allDocs, c.masterPages, kSpecialFilterPictureBoxes, c.page, c.visibleOnly,
                             c.lockedAllowed);
        EXPECT_EQ(Walk(scanner), c.expected);
        // Walk has already seen one 0; a second call must not begin again at the first box.
        EXPECT_EQ(scanner.NextBox(), 0) << "the walk stays at its end";
        EXPECT_EQ(mHost.mCurrentDoc, c.currentAfter);
        EXPECT_EQ(scanner.GetCurrentDoc(), c.currentAfter);
        EXPECT_FALSE(mHost.mMasterPageMode) << "normal-page mode after the walk";
    }
}

TEST_F(BoxIteration, MasterPageModeIsSetBeforeEachRangeAndResetAtTheEnd)
{
    CInXPBoxScanner scanner;
    // Drops what starting the product and making the scanner logged, so that only the walk's own
    // mode changes are compared.
    mHost.mLog.clear();
    scanner.SetupNextBox(0, 1, kSpecialFilterPictureBoxes, -1, 0, 1);
    Walk(scanner);
    std::vector<std::string> modes;
    for (const std::string& line : mHost.mLog) {
        // True only for lines that begin with the call's name.
        if (line.rfind("SetMasterPageMode", 0) == 0)
            modes.push_back(line);
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"SetMasterPageMode 0", "SetMasterPageMode 1", "SetMasterPageMode 0"}));
}

TEST_F(BoxIteration, SkipToNextDocMovesOnAtOnce)
{
    CInXPBoxScanner scanner;
    scanner.SetupNextBox(1, 1, kSpecialFilterPictureBoxes, -1, 0, 1);
    ASSERT_EQ(scanner.NextBox(), 1);
    EXPECT_EQ(scanner.GetCurrentBox(), 101);
    // Leaves out the rest of document 1, its master boxes 104 and 107 included, so 201 comes next.
    scanner.SkipToNextDoc();
    ASSERT_EQ(scanner.NextBox(), 1);
    EXPECT_EQ(scanner.GetCurrentBox(), 201);
    EXPECT_EQ(scanner.GetCurrentDoc(), 2);
}

TEST_F(BoxIteration, CountBoxesLeavesNoIteratorAndTheNextWalkStartsAtTheFirstBox)
{
    // The page range 1 to 3 is taken from the current document, and document 2 has only two pages.
    mHost.mCurrentDoc = 1;
    CInXPSpecial pages(1, 3, 0, kSpecialFilterPictureBoxes);
    EXPECT_EQ(pages.Nextboxid(), 101);
    EXPECT_EQ(pages.Nextboxid(), 102);
    // Taken while the half-done walk still holds its iterator. One object fewer after CountBoxes
    // means that this iterator has been released too, not just the one used for counting.
    const long live = mHost.mLive;
    EXPECT_EQ(pages.CountBoxes(), 4);  // 101, 102, 103 and 106; not the text box
    EXPECT_EQ(mHost.mLive, live - 1) << "the counting iterator is gone";
    EXPECT_EQ(pages.Nextboxid(), 101);
    EXPECT_EQ(pages.Nextbox(), 1);
    // Only the two boxes given since CountBoxes are counted, one by Nextboxid and one by Nextbox;
    // the two from before it are forgotten.
    EXPECT_EQ(pages.GetReturned(), 2);

    CInXPSpecial whole(kSpecialFilterPictureBoxes, 0);  // the current document's page count
    EXPECT_EQ(whole.CountBoxes(), 4);
    // The copy takes over the count of 2 but not the position: it gives 101, where the original
    // would go on to 103.
    CInXPSpecial copy(pages);
    EXPECT_EQ(copy.GetReturned(), 2);
    EXPECT_EQ(copy.Nextboxid(), 101) << "a copy starts its own walk";
}

TEST_F(BoxIteration, WithoutTheHostsIteratorOrLayersNoBoxComes)
{
    // Without iterators or layers the walk still goes through the documents to the last;
    // without the document object it cannot change the current one.
    const struct {
        long missing;
        long currentAfter;
    } kMissing[] = {{kZIMObjSpecial, 3}, {kZIMObjLayer, 3}, {kZIMObjDocument, 2}};
    for (const auto& m : kMissing) {
        SCOPED_TRACE(m.missing);
        mHost.mCurrentDoc = 2;
        // The host no longer hands out this kind of object. It is put back at the end of the loop,
        // so each round lacks just one kind.
        mHost.mAnswers.erase(m.missing);
        CInXPBoxScanner scanner;
        scanner.SetupNextBox(1, 1, kSpecialFilterPictureBoxes, -1, 0, 1);
        // A single call goes through all the documents before it gives 0, which is why the current
        // document can already be the third.
        EXPECT_EQ(scanner.NextBox(), 0);
        EXPECT_EQ(mHost.mCurrentDoc, m.currentAfter);
        mHost.mAnswers.insert(m.missing);
    }
    CInXPSpecial pages(1, 3, 0, kSpecialFilterPictureBoxes);
    // Made after the host could still answer, so NewInterface itself has to report the loss.
    // Nothing is put back, as each test has its own host.
    mHost.mAnswers.erase(kZIMObjSpecial);
    EXPECT_EQ(pages.NewInterface(), kZIMErr_Missing);
    EXPECT_EQ(pages.CountBoxes(), 0);
}

// Unlike the filtered walk, this one gives 106 as well as the hidden and locked boxes; only the
// text box 105 stays out.
TEST_F(BoxIteration, PictureBoxWalkTakesEveryLayerAndWholeDocuments)
{
    struct Case {
        const char* name;
        short allDocs, masterPages;
        std::vector<Seen> expected;
        long currentAfter;
    };
    const std::vector<Case> cases = {
        {"current document only", 0, 0, {{201, 2, 0}, {203, 2, 0}}, 2},
        {"current document with master pages", 0, 1, {{201, 2, 0}, {203, 2, 0}, {202, 2, 1}}, 2},
        {"all documents, hidden, locked and unreadable layers too", 1, 0,
         {{101, 1, 0}, {102, 1, 0}, {103, 1, 0}, {106, 1, 0}, {201, 2, 0}, {203, 2, 0}, {301, 3, 0}}, 3},
        {"master pages after each document's pages", 1, 1,
         {{101, 1, 0}, {102, 1, 0}, {103, 1, 0}, {106, 1, 0}, {104, 1, 1}, {107, 1, 1}, {201, 2, 0}, {203, 2, 0},
          {202, 2, 1}, {301, 3, 0}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mHost.mCurrentDoc = 2;
        CPictBoxScanner scanner;
        // Cleared between making the scanner and setting it up, so the first line logged is the
        // first thing SetupNextBox asks of the host.
        mHost.mLog.clear();
        scanner.SetupNextBox(c.allDocs, c.masterPages);
        // The empty log is tested first because front() on an empty vector is undefined; an empty
        // log then fails the comparison instead.
        if (c.allDocs == 0)
            EXPECT_EQ(mHost.mLog.empty() ? "" : mHost.mLog.front(), "SetCurrentDoc -1")
                << "the host settles its current document before it is asked";
        EXPECT_EQ(Walk(scanner), c.expected);
        EXPECT_EQ(scanner.NextBox(), 0) << "the walk stays at its end";
        EXPECT_EQ(mHost.mCurrentDoc, c.currentAfter);
        EXPECT_FALSE(mHost.mMasterPageMode) << "normal-page mode after the walk";
    }
}

TEST_F(BoxIteration, PictureBoxWalkSkipsToTheNextDocumentAndEndsWithoutHostObjects)
{
    CPictBoxScanner scanner;
    scanner.SetupNextBox(1, 1);
    ASSERT_EQ(scanner.NextBox(), 1);
    EXPECT_EQ(scanner.GetCurrentBox(), 101);
    scanner.SkipToNextDoc();
    ASSERT_EQ(scanner.NextBox(), 1);
    EXPECT_EQ(scanner.GetCurrentBox(), 201);
    EXPECT_EQ(scanner.GetCurrentDoc(), 2);

    // The casts give the braced list one element type, which a range-based for needs.
    for (long missing : {static_cast<long>(kZIMObjSpecial), static_cast<long>(kZIMObjDocument),
                         static_cast<long>(kZIMObjLayoutHelpers)}) {
        SCOPED_TRACE(missing);
        mHost.mAnswers.erase(missing);
        // A new scanner each round, since the one above already holds objects it got while the
        // host still answered.
        CPictBoxScanner bare;
        bare.SetupNextBox(1, 1);
        EXPECT_EQ(bare.NextBox(), 0);
        mHost.mAnswers.insert(missing);
    }
}

}  // namespace
