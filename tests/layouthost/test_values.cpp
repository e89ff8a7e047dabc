// test_values.cpp — the host's values: matrices and rectangles, UID lists, host strings
// with Mac Roman and UTF-8 forms and number formatting, and database handles.
#include "lh_test_support.h"

#include "layouthost/LHHostString.h"
#include "layouthost/LHStream.h"

#include <algorithm>
#include <cstring>

using namespace lh;
using lh_test::ExpectRectNear;

TEST(HostValues, MatricesComposeAndInvert)
{
    PMMatrix m = PMMatrix::Rotation(90).Then(PMMatrix::Translation(10, 20));
    EXPECT_EQ(m.Apply({1, 0}), (PMPoint{10, 19}));  // a quarter turn as the user sees it: x towards up
    PMMatrix back = m.Then(m.Inverse());
    EXPECT_TRUE(back.IsIdentity());
    EXPECT_DOUBLE_EQ(m.RotationAngle(), 90);
    EXPECT_DOUBLE_EQ(PMMatrix::Rotation(-135).RotationAngle(), -135);
    EXPECT_DOUBLE_EQ(PMMatrix::Rotation(180).RotationAngle(), 180);
    ExpectRectNear(PMMatrix::Rotation(90).ApplyToBounds({-50, -25, 50, 25}), {-25, -50, 25, 50});
    EXPECT_TRUE(PMMatrix::Scale(0, 1).Inverse().IsIdentity());  // singular
    EXPECT_DOUBLE_EQ(PMMatrix::Scale(2, 3).Then(PMMatrix::Rotation(30)).XScale(), 2);
}

TEST(HostValues, UIDListEdits)
{
    UIDList list(nullptr, {5, 6});
    list.Insert(4, 0);
    list.Insert(9, 99);  // clamped to the end
    list.Remove(-1);
    list.Remove(7);
    EXPECT_EQ(list.UIDs(), (std::vector<UID>{4, 5, 6, 9}));
    EXPECT_EQ(list.Location(6), 2);
    EXPECT_FALSE(list.Contains(7));
    EXPECT_EQ(list.At(4), kInvalidUID);
    EXPECT_TRUE(list.GetRef(0).IsNull());  // no database
}

TEST(HostValues, HostStringSystemEncodingIsMacRoman)
{
    // 0x8E is e-acute, 0xD0 en dash, 0xDB the euro sign in Mac Roman.
    HostString s = HostString::FromSystem("Caf\x8E \xD0 \xDB");
    EXPECT_EQ(s.Text(), u"Caf\u00e9 \u2013 \u20ac");
    EXPECT_EQ(s.GrabCString(), "Caf\x8E \xD0 \xDB");
    EXPECT_EQ(HostString::FromUTF8("\u4e2d!").GrabCString(), "?!");  // not in Mac Roman
    EXPECT_EQ(HostString::FromSystem("abc", 2).GetUTF8(), "ab");
    EXPECT_TRUE(HostString::FromSystem(nullptr).IsEmpty());
}

TEST(HostValues, UTF8ConversionsReplaceMalformedBytes)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    const Case kCases[] = {
        {"a\xC3\xA9", u"a\u00e9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xFF", u"\uFFFD"},
        {"\xC3", u"\uFFFD"},              // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate written as UTF-8
    };
    for (const Case& c : kCases)
        EXPECT_EQ(UTF8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(WideToUTF8(u"\U0001F600\u00e9"), "\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_EQ(WideToUTF8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // a lone surrogate
}

// Both conversions take a leading ASCII run as a block: what follows it, at the boundary of
// 0x7F and 0x80 and with broken sequences, must come out as from the decoder alone.
TEST(HostValues, UTF8ConversionsAcrossAnAsciiRun)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    const Case kBothWays[] = {
        {"", u""},
        {"/Volumes/Job/Tree/a.tif", u"/Volumes/Job/Tree/a.tif"},
        {"\x7F\xC2\x80", u"\u007F\u0080"},
        {"/Job/Caf\xC3\xA9/b.tif", u"/Job/Caf\u00e9/b.tif"},
        {"ab\xF0\x9F\x98\x80z", u"ab\U0001F600z"},
        {"x\xE2\x82\xAC", u"x\u20ac"},
    };
    for (const Case& c : kBothWays) {
        EXPECT_EQ(UTF8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(WideToUTF8(c.wide), c.utf8) << c.utf8;
    }
    EXPECT_EQ(UTF8ToWide("/a\xC3"), u"/a\uFFFD");            // cut short after the run
    EXPECT_EQ(UTF8ToWide("/a\x80" "b"), u"/a\uFFFDb");          // a lone continuation byte
    EXPECT_EQ(WideToUTF8(u"/a" + std::u16string(1, u'\xDC00') + u"b"), "/a\xEF\xBF\xBD" "b");
    EXPECT_EQ(WideToUTF8(u"/a" + std::u16string(1, u'\xD800')), "/a\xEF\xBF\xBD");
}

TEST(HostValues, NumbersFormatAndParse)
{
    struct Case {
        double value;
        int precision;
        bool trailingZeros;
        bool plus;
        const char* want;
    };
    const Case kCases[] = {
        {12.5, 3, false, false, "12.5"},   {12.5, 3, true, false, "12.500"}, {3, 2, false, false, "3"},
        {3, 2, false, true, "+3"},         {-0.0001, 2, false, true, "0"},   {-2.25, 1, false, false, "-2.2"},
        {1234567.891, 0, true, false, "1234568"},
    };
    for (const Case& c : kCases) {
        HostString s = HostString::FromUTF8("=");
        s.AppendNumber(c.value, c.precision, c.trailingZeros, c.plus);
        EXPECT_EQ(s.GetUTF8(), std::string("=") + c.want) << c.value;
    }
    bool ok = false;
    EXPECT_DOUBLE_EQ(HostString::FromUTF8("-12.75").GetAsNumber(&ok), -12.75);
    EXPECT_TRUE(ok);
    for (const char* bad : {"", "12pt", "abc", "1e999"}) {
        EXPECT_EQ(HostString::FromUTF8(bad).GetAsNumber(&ok), 0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(HostValues, DatabaseTableAndHandles)
{
    Database a, b;
    EXPECT_NE(a.Handle(), b.Handle());
    for (const Database* db : {&a, &b}) {
        EXPECT_NE(db->Handle(), 0);
        EXPECT_NE(db->Handle(), -1);
    }
    EXPECT_EQ(a.GetClass(a.GetRootUID()), kDocumentClass);
    EXPECT_EQ(a.Delete(a.GetRootUID()), kFailure);
    UID x = a.NewUID(kGraphicFrameClass);
    EXPECT_GT(x, Database::kRootUID);
    EXPECT_EQ(a.NewUIDAt(x, kGroupClass), kFailure);
    EXPECT_EQ(a.NewUIDAt(0, kGroupClass), kFailure);
    EXPECT_EQ(a.NewUIDAt(50, kGroupClass), kSuccess);
    EXPECT_EQ(a.NewUID(kGroupClass), 51);
    EXPECT_EQ(a.SetExtension(x, 7, {1, 2, 3}), kSuccess);
    EXPECT_EQ(*a.GetExtension(x, 7), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(a.SetExtension(999, 7, {}), kFailure);
    EXPECT_EQ(a.RemoveExtension(x, 7), kSuccess);
    EXPECT_EQ(a.GetExtension(x, 7), nullptr);
    EXPECT_EQ(a.Delete(x), kSuccess);
    EXPECT_FALSE(a.Exists(x));
    EXPECT_EQ(a.GetClass(x), kInvalidClass);
    a.SetNextUID(3);  // never below what is in use
    EXPECT_EQ(a.PeekNextUID(), 52);
    a.BeginTransaction();
    a.BeginTransaction();
    a.EndTransaction();
    EXPECT_EQ(a.TransactionDepth(), 1);
}

TEST(HostValues, StreamsReadWhatTheyWrote)
{
    Stream out = Stream::ForWriting();
    int16_t version = 1;
    int32_t id = 0x42465112;
    uint8_t bytes[3] = {'a', 'b', 'c'};
    out.XferInt16(version);
    out.XferInt32(id);
    out.XferBytes(bytes, 3);
    // Big-endian unless the stream swaps.
    EXPECT_EQ(out.Written(), (std::vector<uint8_t>{0x00, 0x01, 0x42, 0x46, 0x51, 0x12, 'a', 'b', 'c'}));

    Stream in = Stream::ForReading(out.Written().data(), out.Written().size());
    int16_t v = 0;
    int32_t i = 0;
    uint8_t b[3] = {};
    in.XferInt16(v);
    in.XferInt32(i);
    in.XferBytes(b, 3);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(i, 0x42465112);
    EXPECT_EQ(memcmp(b, bytes, 3), 0);
    EXPECT_EQ(in.GetState(), kStreamOK);
    // Past the end: zeros and the end state, never bytes beyond the block.
    in.XferInt32(i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(in.GetState(), kStreamEnd);
    // A reader that meets the other byte order turns round and reads again.
    Stream again = Stream::ForReading(out.Written().data(), out.Written().size());
    again.SetSwapBytes(true);
    again.XferInt16(v);
    EXPECT_EQ(v, 0x0100);
    EXPECT_TRUE(again.SeekBy(-2));
    EXPECT_FALSE(again.SeekBy(-1));
    again.SetSwapBytes(false);
    again.XferInt16(v);
    EXPECT_EQ(v, 1);
}

TEST(HostValues, StreamToASinkStopsWhenTheSinkFails)
{
    struct Sink : XferBytes {
        size_t room = 5;
        std::vector<uint8_t> got;
        size_t Read(void*, size_t) override { return 0; }
        size_t Write(const void* p, size_t n) override
        {
            n = std::min(n, room);
            room -= n;
            got.insert(got.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
            return n;
        }
    } sink;
    Stream out = Stream::ForWritingTo(&sink);
    int32_t x = 7;
    out.XferInt32(x);
    EXPECT_EQ(out.GetState(), kStreamOK);
    out.XferInt32(x);
    EXPECT_EQ(out.GetState(), kStreamFailed);
    out.XferInt32(x);  // nothing more goes out
    EXPECT_EQ(sink.got.size(), 5u);
    EXPECT_EQ(Stream::ForWritingTo(nullptr).GetState(), kStreamFailed);
}

TEST(HostValues, DatabaseTableKeepsUIDOrderAndObjectsInPlaceWhateverTheNumbering)
{
    Database db;
    // Far UIDs beside dense ones: a file may number its objects freely, in any order.
    for (UID far : {2000000000, 3000000, 70000, 300})
        ASSERT_EQ(db.NewUIDAt(far, kGroupClass), kSuccess) << far;
    // UIDs that step up to and past one of them: it is found and iterated in its place.
    for (UID step : {1000000, 2000000, 3500000})
        ASSERT_EQ(db.NewUIDAt(step, kGroupClass), kSuccess) << step;
    EXPECT_EQ(db.GetClass(3000000), kGroupClass);
    EXPECT_EQ(db.NewUIDAt(3000000, kGroupClass), kFailure);
    db.Get(300)->name = "kept";
    const Object* held = db.Get(300);
    std::vector<UID> made;
    for (int i = 0; i < 5000; ++i)
        made.push_back(db.NewUIDAt(400 + i, kGraphicFrameClass) == kSuccess ? 400 + i : kInvalidUID);
    made.push_back(db.NewUID(kImageClass));
    EXPECT_EQ(made.back(), 2000000001) << "new UIDs go above the highest in use";
    EXPECT_EQ(db.Get(300), held) << "objects never move while others are made";
    EXPECT_EQ(held->name, "kept");
    // Plug-in data set and removed again leaves the object equal to what it was.
    const Object plain = *held;
    ASSERT_EQ(db.SetExtension(300, 9, {1}), kSuccess);
    EXPECT_FALSE(*held == plain);
    Object copied = *held;
    EXPECT_TRUE(copied == *held);
    ASSERT_EQ(db.RemoveExtension(300, 9), kSuccess);
    EXPECT_TRUE(*held == plain);
    EXPECT_EQ(db.RemoveExtension(300, 9), kFailure);
    EXPECT_EQ(db.ObjectCount(), 1 + 4 + 3 + 5001);
    // Deleting a whole run of UIDs and a far one leaves the rest readable, in order.
    for (UID uid = 400; uid < 600; ++uid)
        ASSERT_EQ(db.Delete(uid), kSuccess);
    ASSERT_EQ(db.Delete(3000000), kSuccess);
    EXPECT_FALSE(db.Exists(450));
    EXPECT_FALSE(db.Exists(3000000));
    EXPECT_EQ(db.Get(-5), nullptr);
    std::vector<UID> seen;
    for (const auto& [uid, object] : db.Content().objects) {
        EXPECT_EQ(&object, db.Get(uid));
        seen.push_back(uid);
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()) && std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    EXPECT_EQ(static_cast<long>(seen.size()), db.ObjectCount());
    EXPECT_EQ(seen.front(), Database::kRootUID);
    EXPECT_EQ(seen.back(), 2000000001);
    // A copy is equal, and a change to one object makes it differ.
    DatabaseContent copy = db.Snapshot();
    EXPECT_TRUE(copy == db.Content());
    copy.objects[700].name = "changed";
    EXPECT_FALSE(copy == db.Content());
    copy.objects.Erase(700);
    EXPECT_FALSE(copy == db.Content());
    // Undo of a journal that deleted and made objects puts the table back exactly.
    DatabaseContent before = db.Snapshot();
    db.BeginJournal();
    db.Delete(70000);
    db.Delete(2000000001);
    db.NewUID(kLinkClass);
    db.NewUIDAt(450, kLinkClass);
    db.EndJournal();
    DatabaseContent after = db.Snapshot();
    ASSERT_EQ(db.Undo(), kSuccess);
    EXPECT_TRUE(db.Content().objects == before.objects);
    // A journal that only asked for objects makes no step (what could be redone stays);
    // one that changed an object among others asked for undoes and redoes just that.
    db.BeginJournal();
    db.Get(700);
    db.Get(2000000001);
    db.EndJournal();
    EXPECT_TRUE(db.CanRedo());
    ASSERT_EQ(db.Redo(), kSuccess);
    EXPECT_TRUE(db.Content().objects == after.objects);
    db.BeginJournal();
    db.Get(450);
    db.Get(700)->name = "renamed";
    db.EndJournal();
    EXPECT_FALSE(db.CanRedo());
    ASSERT_EQ(db.Undo(), kSuccess);
    EXPECT_TRUE(db.Content().objects == after.objects);
    ASSERT_EQ(db.Redo(), kSuccess);
    EXPECT_EQ(db.Get(700)->name, "renamed");
    ASSERT_EQ(db.Undo(), kSuccess);
    ASSERT_EQ(db.Undo(), kSuccess);
    EXPECT_TRUE(db.Content().objects == before.objects);
}

// Journals that take the objects made under them by range record only the objects that were
// there before, and still roll back, end into each other and keep undo steps as journals that
// record every object do: an object made under the outer journal and changed under an inner
// one goes with the outer one's range, one made under an inner journal that is rolled back
// goes with it.
TEST(HostValues, JournalsTakingNewObjectsByRangeRecordOnlyTheOldOnes)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Database db;
        db.SetJournalsTakeNewObjectsByRange(true);
        const UID old = db.NewUID(kSpreadLayerClass);
        const DatabaseContent before = db.Snapshot();
        const long records = lh_testing::JournalRecords();
        db.BeginJournal();
        const UID outerMade = db.NewUID(kGraphicFrameClass);
        db.Get(outerMade)->name = "outer";
        db.BeginJournal();
        db.Get(outerMade)->name = "changed inside";
        const UID innerMade = db.NewUID(kImageClass);
        AttachChild(db, old, outerMade);
        AttachChild(db, outerMade, innerMade);
        db.EndJournal();
        db.BeginJournal();
        const UID dropped = db.NewUID(kLinkClass);
        db.Get(old)->name = "dropped";
        db.RollBackJournal();
        EXPECT_FALSE(db.Exists(dropped));
        EXPECT_EQ(db.Get(old)->name, "");
        EXPECT_EQ(db.PeekNextUID(), dropped);
        EXPECT_EQ(lh_testing::JournalRecords() - records, 3)
            << "the old object in each inner journal and the outer journal's object changed inside";
        if (!keep) {
            db.RollBackJournal();
            EXPECT_TRUE(db.Content() == before);
            continue;
        }
        db.EndJournal();
        const DatabaseContent after = db.Snapshot();
        EXPECT_EQ(db.Get(outerMade)->name, "changed inside");
        ASSERT_EQ(db.Undo(), kSuccess);
        EXPECT_TRUE(db.Content().objects == before.objects);
        EXPECT_EQ(db.PeekNextUID(), before.nextUID);
        ASSERT_EQ(db.Redo(), kSuccess);
        EXPECT_TRUE(db.Content().objects == after.objects);
        EXPECT_EQ(db.Get(innerMade)->parent, outerMade);
    }
}

namespace {

// Ends the outermost journal: rolled back, the content is as before it; kept, its undo puts
// the objects and the next UID back as before and its redo as the journal left them.
void EndOutermostJournal(Database& db, const DatabaseContent& before, bool keep)
{
    if (!keep) {
        db.RollBackJournal();
        EXPECT_TRUE(db.Content() == before);
        return;
    }
    db.EndJournal();
    const DatabaseContent after = db.Snapshot();
    ASSERT_EQ(db.Undo(), kSuccess);
    EXPECT_TRUE(db.Content().objects == before.objects);
    EXPECT_EQ(db.PeekNextUID(), before.nextUID);
    ASSERT_EQ(db.Redo(), kSuccess);
    EXPECT_TRUE(db.Content().objects == after.objects);
}

}  // namespace

// Journals nest: an inner one ends into the one around it, whether that one has kept
// nothing yet or already holds an older state of the same object, and the outer one rolls
// the content back to where it began, or keeps it as one undo step.
TEST(HostValues, InnerJournalsEndIntoTheOuterOne)
{
    for (int run = 0; run < 4; ++run) {
        const bool keep = run % 2 == 1, byRange = run >= 2;
        SCOPED_TRACE(run);
        Database db;
        db.SetJournalsTakeNewObjectsByRange(byRange);
        const UID kept = db.NewUID(kGraphicFrameClass);
        db.Get(kept)->name = "first";
        const DatabaseContent before = db.Snapshot();
        db.BeginJournal();
        db.BeginJournal();  // into an outer journal that has kept nothing
        db.Get(kept)->name = "second";
        const UID made = db.NewUID(kLinkClass);
        db.EndJournal();
        db.BeginJournal();  // into one that holds the older state of the same object
        db.Get(kept)->name = "third";
        db.Delete(made);
        const UID other = db.NewUID(kImageClass);
        db.EndJournal();
        EXPECT_EQ(db.JournalDepth(), 1);
        EXPECT_EQ(db.Get(kept)->name, "third");
        EXPECT_TRUE(db.Exists(other));
        EndOutermostJournal(db, before, keep);
    }
}


// A journal of many objects (more than a command's few) keeps each object's first state
// only, however often it changes and whether an inner journal or the outer one saw it first;
// objects only asked for stay out of the step, and undo, redo and roll-back land exactly.
TEST(HostValues, JournalsOfManyObjectsKeepEachObjectsFirstState)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Database db;
        std::vector<UID> objects;
        for (int i = 0; i < 60; ++i) {
            objects.push_back(db.NewUID(i % 2 == 0 ? kGraphicFrameClass : kLinkClass));
            db.Get(objects.back())->name = "original " + std::to_string(i);
        }
        const DatabaseContent before = db.Snapshot();
        db.BeginJournal();
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 40; ++i)  // every third one only asked for
                if (Object* o = db.Get(objects[static_cast<size_t>(i)]); i % 3 != 0)
                    o->name = "outer " + std::to_string(round);
        db.BeginJournal();  // overlaps the outer records and goes beyond them
        for (int i = 20; i < 55; ++i)
            db.Get(objects[static_cast<size_t>(i)])->path = "/inner/" + std::to_string(i);
        ASSERT_EQ(db.Delete(objects[50]), kSuccess);
        const UID made = db.NewUID(kImageClass);
        db.EndJournal();
        db.BeginJournal();  // rolled back alone
        for (int i = 0; i < 60; i += 2)
            if (i != 50)  // deleted
                db.Get(objects[static_cast<size_t>(i)])->name = "dropped";
        db.RollBackJournal();
        for (int i = 30; i < 45; ++i)
            db.Get(objects[static_cast<size_t>(i)])->name = "outer again";
        EXPECT_EQ(db.Get(objects[0])->name, "original 0");
        EXPECT_EQ(db.Get(objects[1])->name, "outer 1");
        EXPECT_TRUE(db.Exists(made));
        EndOutermostJournal(db, before, keep);
        if (keep) {
            ASSERT_EQ(db.Undo(), kSuccess);
            EXPECT_TRUE(db.Content().objects == before.objects);
        }
    }
}
TEST(HostValues, FactListsReadBackThePairsTheyTook)
{
    const std::vector<FactList::Pair> pairs = {
        {"format", "png"}, {"empty", ""}, {"spaced", "a b=c"}, {"long", std::string(300, 'x')}, {"nul", std::string("a\0b", 3)}};
    FactList facts = pairs;
    EXPECT_EQ(static_cast<std::vector<FactList::Pair>>(facts), pairs);
    EXPECT_EQ(facts.size(), pairs.size());
    FactList grown;
    EXPECT_TRUE(grown.empty());
    for (const FactList::Pair& p : pairs)
        grown.push_back(p);
    EXPECT_TRUE(grown == facts);
    FactList copy = facts;
    copy.push_back({"more", "1"});
    EXPECT_FALSE(copy == facts);
    EXPECT_EQ(static_cast<std::vector<FactList::Pair>>(facts), pairs) << "a copy shares nothing";
    std::vector<std::string> names;
    for (const auto& [name, value] : copy)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"format", "empty", "spaced", "long", "nul", "more"}));
    copy = {{"format", "gif"}};
    EXPECT_EQ(copy.size(), 1u);
    // Assigned over a list of the same size, the list takes the other's pairs and shares none.
    FactList same = {{"format", "png"}};
    copy = same;
    EXPECT_TRUE(copy == same);
    same = {{"format", "tif"}};
    EXPECT_EQ(static_cast<std::vector<FactList::Pair>>(copy), (std::vector<FactList::Pair>{{"format", "png"}}));
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(copy == FactList());
    // Made from views and read back as views, the pairs are the same.
    std::vector<FactList::ViewPair> seen;
    for (auto it = facts.begin(); it != facts.end(); ++it)
        seen.push_back(it.View());
    ASSERT_EQ(seen.size(), pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(seen[k].first, pairs[k].first);
        EXPECT_EQ(seen[k].second, pairs[k].second);
    }
    EXPECT_TRUE(FactList(seen.data(), seen.size()) == facts);
    EXPECT_TRUE(FactList(nullptr, 0).empty());
}

TEST(HostValues, UndoAndRedoBeyondAFullHistoryPutBackEveryObject)
{
    // Steps of every kind (a change of a link's texts and facts, of a page, an object made,
    // an object deleted) go on well past the history's length; the latest hundred are then
    // undone and redone one by one, each landing on the content as it stood.
    Database db;
    const UID page = db.NewUID(kPageClass), link = db.NewUID(kLinkClass);
    db.Get(link)->path = "/a/folder/deep/enough/that/its/path/is/not/short.png";
    std::vector<DatabaseContent> states{db.Snapshot()};
    std::vector<UID> made;
    const int kSteps = static_cast<int>(Database::kMaxUndoSteps) + 37;
    for (int i = 0; i < kSteps; ++i) {
        db.BeginJournal();
        // Seven kinds in turn, so that the step that leaves a full history is of another kind.
        const int kind = i % 7;
        if (kind < 2) {
            db.Get(link)->path += std::to_string(i);
            db.Get(link)->keptFacts = FactList{{"width", std::to_string(i * 7)}, {"format", i % 8 == 0 ? "png" : "tiff"}};
        } else if (kind < 4) {
            db.Get(page)->width = i;
            db.Get(page)->name = std::string(static_cast<size_t>(i % 40), 'n');
        } else if (kind < 6 || made.empty()) {
            made.push_back(db.NewUID(i % 3 == 0 ? kGraphicFrameClass : kImageClass));
            db.Get(made.back())->children = std::vector<UID>(static_cast<size_t>(i % 5), link);
            db.Get(made.back())->facts = FactList{{"n", std::to_string(i)}};
        } else {
            ASSERT_EQ(db.Delete(made.front()), kSuccess);
            made.erase(made.begin());
        }
        db.EndJournal();
        states.push_back(db.Snapshot());
    }
    const int oldest = kSteps - static_cast<int>(Database::kMaxUndoSteps);
    for (int i = kSteps; i > oldest; --i) {
        ASSERT_EQ(db.Undo(), kSuccess) << i;
        ASSERT_TRUE(db.Content().objects == states[i - 1].objects) << "undo of step " << i;
    }
    EXPECT_FALSE(db.CanUndo());
    for (int i = oldest + 1; i <= kSteps; ++i) {
        ASSERT_EQ(db.Redo(), kSuccess) << i;
        ASSERT_TRUE(db.Content().objects == states[i].objects) << "redo of step " << i;
    }
    EXPECT_FALSE(db.CanRedo());
}

TEST(HostValues, SparseVectorsChangeAndReadLikeVectors)
{
    SparseVector<UID> v;
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.begin(), v.end());
    EXPECT_TRUE(v == std::vector<UID>());
    v.insert(v.begin(), 5);  // an insert before anything was made
    v.insert(v.end(), {6, 7});
    v.emplace(v.begin() + 1, 9);
    EXPECT_EQ(v, (std::vector<UID>{5, 9, 6, 7}));
    v.erase(std::remove(v.begin(), v.end(), 42), v.end());  // removing nothing
    v.erase(v.begin() + 1);
    EXPECT_EQ(v.size(), 3u);
    SparseVector<UID> copy = v;
    copy.back() = 70;
    EXPECT_EQ(v.back(), 7) << "a copy shares nothing";
    const std::vector<UID>& read = v;  // passes for a vector wherever one is read
    EXPECT_EQ(read, (std::vector<UID>{5, 6, 7}));
    std::vector<UID>& changed = copy;  // and one that is changed
    changed.push_back(8);
    EXPECT_EQ(copy, (std::vector<UID>{5, 6, 70, 8}));
    copy = std::vector<UID>();
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(copy == SparseVector<UID>());
    v.resize(0);
    EXPECT_TRUE(v == copy);
    // Objects that differ only in members left empty or emptied again stay equal.
    Object a, b;
    b.paragraphs.push_back(Paragraph());
    EXPECT_FALSE(a == b);
    b.paragraphs.pop_back();
    EXPECT_TRUE(a == b);
}

TEST(HostValues, UIDsNeverWrapAtTheTopOfTheRange)
{
    Database db;
    ASSERT_EQ(db.NewUIDAt(INT32_MAX - 1, kGroupClass), kSuccess);
    EXPECT_EQ(db.NewUID(kGroupClass), INT32_MAX);
    EXPECT_EQ(db.NewUID(kGroupClass), kInvalidUID);  // full, not a negative UID
    EXPECT_EQ(db.NewUIDAt(INT32_MAX, kGroupClass), kFailure);
}
