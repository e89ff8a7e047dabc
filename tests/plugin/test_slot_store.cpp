// test_slot_store.cpp — the slot store on objects of a document: its list rules, its
// persistent form read in either byte order and from old or damaged data, the growable
// memory sink, the set-data command, the 'ZMda' script property and the data tag attribute.
#include <string>
#include <vector>

#include "DAZScriptProvider.h"
#include "StreamingBytes.h"
#include "TolvaneDataTagAttr.h"
#include "TolvaneSetDataCmd.h"
#include "ZMData.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHScript.h"
#include "plugin_test_support.h"

namespace {

// A four-character code as its big-endian value.
constexpr int32_t FourCC(const char (&c)[5])
{
    // The shifts work on unsigned values, so a character of 0x80 or more is not sign-extended and
    // the first one may reach the top bit. The result is the same on either kind of machine:
    // "ABCD" gives 0x41424344.
    return static_cast<int32_t>((uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
                                (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3])));
}

// A list of pairs rather than a map, so that comparing two of them also checks slot order and
// shows an id that occurs twice.
typedef std::vector<std::pair<int32_t, std::vector<uint8_t>>> Slots;

// Copies the bytes out of the store, so the result may outlive it. The tests rely on that when
// they pass a temporary, as in SlotsOf(*StoreOf(frame)).
Slots SlotsOf(ZMDataCommon& store)
{
    Slots out;
    for (long i = 0; i < store.GetSlugCount(); ++i) {
        const CSlugItem* s = store.SlotAt(i);
        out.push_back({s->ID(), std::vector<uint8_t>(s->Bytes(), s->Bytes() + s->Length())});
    }
    return out;
}

void Set(IZMData& store, int32_t id, const std::vector<uint8_t>& bytes)
{
    // SetBytes takes a pointer to non-const bytes, hence the cast. For an empty vector the pointer
    // may be null, with size 0.
    store.SetBytes(id, const_cast<uint8_t*>(bytes.data()), bytes.size());
}

// A document with one frame and a second frame, both on its first spread.
class SlotStore : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        db = lh::Application::Get().NewDocument("slots");
        lh::UID spread = db->Root().spreads[0];
        frame = lh::NewFrame(*db, spread, db->Root().layers[0], {10, 10, 100, 100});
        frame2 = lh::NewFrame(*db, spread, db->Root().layers[0], {200, 10, 300, 100});
        // Creating the document and its frames may leave it dirty; clearing the flag here lets a
        // test see whether its own writes set it.
        db->SetDirty(false);
    }
    // Each call makes a separate store object, owned by the caller, from what the document object
    // holds at that moment. A test therefore calls it again to check what was really saved. The
    // result is null where the object carries no store.
    std::unique_ptr<ZMDataPersist> StoreOf(lh::UID uid) { return ZMDataPersist::QueryFrom({db, uid}); }

    lh::Database* db = nullptr;
    lh::UID frame = lh::kInvalidUID;
    lh::UID frame2 = lh::kInvalidUID;
};

TEST_F(SlotStore, SlotsKeepUniqueIdsAnUpdatedSlotMovesToTheEndAndTheObjectKeepsThem)
{
    std::unique_ptr<ZMDataPersist> store = StoreOf(frame);
    ASSERT_NE(store, nullptr);
    Set(*store, FourCC("AAAA"), {1, 2, 3});
    Set(*store, FourCC("BBBB"), {});
    // Writing AAAA a second time replaces its bytes and puts the slot behind BBBB, so the order
    // becomes BBBB, AAAA and the count stays 2.
    Set(*store, FourCC("AAAA"), {9, 8});
    EXPECT_EQ(store->GetSlugCount(), 2);
    EXPECT_EQ(SlotsOf(*store), (Slots{{FourCC("BBBB"), {}}, {FourCC("AAAA"), {9, 8}}}));
    EXPECT_TRUE(db->IsDirty());

    // Read again from the object: same slots in the same order.
    std::unique_ptr<ZMDataPersist> again = StoreOf(frame);
    EXPECT_EQ(SlotsOf(*again), SlotsOf(*store));
    EXPECT_EQ(again->Exist(FourCC("BBBB")), 1);
    EXPECT_EQ(again->Exist(FourCC("CCCC")), 0);
    // An absent id and an empty slot both have length 0. Only Exist tells them apart, as BBBB and
    // CCCC show above.
    EXPECT_EQ(again->GetLength(FourCC("AAAA")), 2);
    EXPECT_EQ(again->GetLength(FourCC("CCCC")), 0);
    // A buffer smaller than the slot gets what fits and nothing beyond it.
    uint8_t buffer[3] = {0, 0, 0x55};
    // The slot holds 9, 8 but only one byte is asked for, so buffer[1] must stay 0 instead of
    // becoming 8.
    again->GetBytes(FourCC("AAAA"), buffer, 1);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 0x55);
    // The other frame's store is its own.
    EXPECT_EQ(StoreOf(frame2)->GetSlugCount(), 0);
}

TEST_F(SlotStore, OnlyPageItemsPagesAndTheDocumentCarryAStore)
{
    EXPECT_NE(StoreOf(frame), nullptr);
    EXPECT_NE(StoreOf(lh::AllPages(*db)[0]), nullptr);
    EXPECT_NE(StoreOf(db->GetRootUID()), nullptr);
    EXPECT_EQ(StoreOf(db->Root().spreads[0]), nullptr);
    EXPECT_EQ(StoreOf(db->Root().layers[0]), nullptr);
    EXPECT_EQ(StoreOf(9999), nullptr);
    EXPECT_EQ(ZMDataPersist::QueryFrom({nullptr, frame}), nullptr);
}

TEST_F(SlotStore, PersistentFormIsVersionCountThenIdLengthBytes)
{
    std::unique_ptr<ZMDataPersist> store = StoreOf(frame);
    lh::Stream empty = lh::Stream::ForWriting();
    // An empty store still writes its header: version 1 and count 0, two bytes each.
    EXPECT_EQ(store->UpdateStream(&empty), 1);
    EXPECT_EQ(empty.Written(), (std::vector<uint8_t>{0, 1, 0, 0}));

    Set(*store, FourCC("SUPS"), {0xAB, 0xCD});
    lh::Stream out = lh::Stream::ForWriting();
    store->UpdateStream(&out);
    EXPECT_EQ(out.Written(), (std::vector<uint8_t>{0, 1, 0, 1, 'S', 'U', 'P', 'S', 0, 0, 0, 2, 0xAB, 0xCD}));

    // A ZMData with no object behind it has no persistent form: UpdateStream answers 0 and leaves
    // the stream untouched.
    ZMData transient;
    lh::Stream none = lh::Stream::ForWriting();
    EXPECT_EQ(transient.UpdateStream(&none), 0);
    EXPECT_TRUE(none.Written().empty());
}

TEST_F(SlotStore, ReadingTheFormInEitherByteOrderAndFromOldOrDamagedData)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> form;
        Slots slots;
        // Whether reading alone must mark the document as changed. That is so only for the old id
        // 0, which is converted to kDefaultSlotID and saved.
        bool dirtied;
    };
    // The little-endian form starts with 1, 0, which is 256 in big-endian order and 1 only when
    // swapped; its id and length are reversed as well. For every damaged form the whole store
    // comes out empty: in "count beyond the slots" even the intact first slot is dropped, because
    // the second one is missing.
    const Case cases[] = {
        {"big-endian", {0, 1, 0, 1, 'A', 'B', 'C', 'D', 0, 0, 0, 1, 7}, {{FourCC("ABCD"), {7}}}, false},
        {"written little-endian", {1, 0, 1, 0, 'D', 'C', 'B', 'A', 1, 0, 0, 0, 7}, {{FourCC("ABCD"), {7}}}, false},
        {"version 2", {0, 2, 0, 1, 'A', 'B', 'C', 'D', 0, 0, 0, 1, 7}, {}, false},
        {"id 0 of the old form", {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 7}, {{kDefaultSlotID, {7}}}, true},
        {"length beyond the data", {0, 1, 0, 1, 'A', 'B', 'C', 'D', 0, 0, 0, 9, 7}, {}, false},
        {"huge length", {0, 1, 0, 1, 'A', 'B', 'C', 'D', 0x7F, 0xFF, 0xFF, 0xFF, 7}, {}, false},
        {"negative length", {0, 1, 0, 1, 'A', 'B', 'C', 'D', 0xFF, 0xFF, 0xFF, 0xFF}, {}, false},
        {"count beyond the slots", {0, 1, 0, 2, 'A', 'B', 'C', 'D', 0, 0, 0, 1, 7}, {}, false},
        {"negative count", {0, 1, 0x80, 0}, {}, false},
        {"one byte", {0}, {}, false},
        {"nothing", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZMDataPersist> store = StoreOf(frame);
        // A slot from before the read shows that reading replaces the contents. A rejected form
        // must leave no slots at all, not this one.
        Set(*store, FourCC("OLD!"), {1});
        // The Set above dirtied the document, so the flag is cleared again to show the effect of
        // the read alone.
        db->SetDirty(false);
        lh::Stream in = lh::Stream::ForReading(c.form.data(), c.form.size());
        // The answer is 1 for damaged data too, so a caller cannot tell a rejected form from an
        // empty one by it.
        EXPECT_EQ(store->UpdateStream(&in), 1);
        EXPECT_FALSE(in.GetSwapBytes()) << "the stream's byte order is put back";
        EXPECT_EQ(SlotsOf(*store), c.slots);
        EXPECT_EQ(db->IsDirty(), c.dirtied);
        if (c.dirtied) {
            EXPECT_EQ(SlotsOf(*StoreOf(frame)), c.slots) << "the converted store is saved in the new form";
        }
    }
    // A stream that swaps is put back to swapping.
    std::vector<uint8_t> form{0, 1, 0, 0};
    lh::Stream in = lh::Stream::ForReading(form.data(), form.size());
    // Here the flag is already on before the read, so the reader has to restore the state it found
    // and not simply switch swapping off.
    in.SetSwapBytes(true);
    StoreOf(frame)->UpdateStream(&in);
    EXPECT_TRUE(in.GetSwapBytes());
}

TEST_F(SlotStore, DisposeRemovesEveryNeighbourOfTheIdAndGetTakesTheFirst)
{
    // SetBytes keeps ids unique, so two slots with one id can only be brought in through a stream.
    // The AAAA slots hold 1 and 2 to tell which of them is read.
    std::vector<uint8_t> form{0, 1, 0, 3, 'A', 'A', 'A', 'A', 0, 0, 0, 1, 1, 'A', 'A', 'A', 'A', 0, 0, 0, 1, 2,
                              'B', 'B', 'B', 'B', 0, 0, 0, 1, 3};
    std::unique_ptr<ZMDataPersist> store = StoreOf(frame);
    lh::Stream in = lh::Stream::ForReading(form.data(), form.size());
    store->UpdateStream(&in);
    ASSERT_EQ(store->GetSlugCount(), 3);
    uint8_t b = 0;
    store->GetBytes(FourCC("AAAA"), &b, 1);
    EXPECT_EQ(b, 1);
    // One call removes both AAAA slots and saves the store, so a store queried afresh also holds
    // only BBBB.
    store->Dispose(FourCC("AAAA"));
    EXPECT_EQ(SlotsOf(*store), (Slots{{FourCC("BBBB"), {3}}}));
    EXPECT_EQ(SlotsOf(*StoreOf(frame)), (Slots{{FourCC("BBBB"), {3}}}));
}

TEST_F(SlotStore, AFullStoreTakesNoNewIdSoItsCountNeverWraps)
{
    // A store of as many empty slots (ids 1, 2, ...) as the form can count.
    lh::Stream full = lh::Stream::ForWriting();
    // The form counts slots in a signed 16-bit field. A count past 32767 would come back negative,
    // and a negative count reads as an empty store, so one slot too many would lose them all.
    int16_t version = 1, count = static_cast<int16_t>(kMaxSlots);
    full.XferInt16(version);
    full.XferInt16(count);
    for (int32_t id = 1; id <= kMaxSlots; ++id) {
        int32_t length = 0;
        full.XferInt32(id);
        full.XferInt32(length);
    }
    std::unique_ptr<ZMDataPersist> store = StoreOf(frame);
    lh::Stream in = lh::Stream::ForReading(full.Written().data(), full.Written().size());
    store->UpdateStream(&in);
    ASSERT_EQ(store->GetSlugCount(), kMaxSlots);

    uint8_t byte = 1;
    // The ids in use run from 1 to kMaxSlots, so this is the first new one. SetBytes reports no
    // error; the refusal shows only in Exist.
    store->SetBytes(kMaxSlots + 1, &byte, 1);
    EXPECT_EQ(store->Exist(kMaxSlots + 1), 0);
    store->SetBytes(5, &byte, 1);  // an id it has is still updated
    EXPECT_EQ(store->GetLength(5), 1);
    // The update of slot 5 saved the store to the frame, so this reads back a form with the
    // highest count allowed.
    EXPECT_EQ(StoreOf(frame)->GetSlugCount(), kMaxSlots) << "what the object keeps reads back whole";
}

TEST(StreamingBytes, GrowsToTheWriteAndTwiceTheCapacityKeepingWhatWasWritten)
{
    CStreamingBytes bytes(4096);
    std::vector<uint8_t> first(5000, 0x11);
    EXPECT_EQ(bytes.Write(first.data(), first.size()), 5000u);
    // The new capacity is the size of the write plus twice the old capacity: 5000 + 2 * 4096 =
    // 13192.
    EXPECT_EQ(bytes.GetCapacity(), 13192u);
    EXPECT_EQ(bytes.GetSize(), 5000u);
    uint8_t tail[2] = {0x22, 0x33};
    // 5002 bytes fit in the 13192 already there. The checks on bytes 4999 and 5001 show that this
    // write was appended behind the first.
    EXPECT_EQ(bytes.Write(tail, 2), 2u);
    EXPECT_EQ(bytes.GetSize(), 5002u);
    EXPECT_EQ(bytes.GetBuffer()[4999], 0x11);
    EXPECT_EQ(bytes.GetBuffer()[5001], 0x33);
    uint8_t in[4];
    // The sink only takes writes: reading yields no bytes and seeking is refused.
    EXPECT_EQ(bytes.Read(in, 4), 0u);
    EXPECT_FALSE(bytes.Seek(0));
}

TEST_F(SlotStore, SetDataCommandReplacesTheTargetsStoreAndTellsTheObservers)
{
    // This slot must be gone after the command, which shows that the target's store is replaced
    // and not merged.
    Set(*StoreOf(frame), FourCC("GONE"), {1});
    TolvaneSetDataCmd cmd;
    EXPECT_EQ(cmd.GetName(), "Verbindung Rahmen");
    EXPECT_TRUE(cmd.LowMemIsOK());
    // The new slots go into the command's own store; the frame changes only when the command is
    // processed.
    Set(*cmd.GetData(), FourCC("NEW1"), {4, 5});
    cmd.GetData()->ShouldCmdSetDirtyFlag() = 1;
    cmd.SetItemList(lh::UIDList(db, {frame}));
    // The first Set dirtied the document, so without this the check after the command would prove
    // nothing.
    db->SetDirty(false);
    ASSERT_EQ(lh::ProcessCommand(&cmd), lh::kSuccess);
    EXPECT_EQ(SlotsOf(*StoreOf(frame)), (Slots{{FourCC("NEW1"), {4, 5}}}));
    EXPECT_TRUE(db->IsDirty());
    std::string f = std::to_string(frame);
    EXPECT_EQ(plugin_test::FirstMissingInOrder(lh::Application::Get().NotedLines(),
                                               {"notify 684295 684290 684295 " + f, "notify 11471 11295 684295 " + f}),
              "");

    // A page gets the plug-in's notification only.
    TolvaneSetDataCmd onPage;
    lh::UID page = lh::AllPages(*db)[0];
    onPage.SetItemList(lh::UIDList(db, {page}));
    // Only lines noted from here on are compared, and for equality, so an additional notification
    // for the page would fail the test.
    size_t before = lh::Application::Get().NotedLines().size();
    ASSERT_EQ(lh::ProcessCommand(&onPage), lh::kSuccess);
    std::vector<std::string> lines(lh::Application::Get().NotedLines().begin() + before, lh::Application::Get().NotedLines().end());
    EXPECT_EQ(lines, std::vector<std::string>{"notify 684295 684290 684295 " + std::to_string(page)});

    // No items: the command fails; a target without a store: nothing happens.
    TolvaneSetDataCmd noItems;
    EXPECT_EQ(lh::ProcessCommand(&noItems), lh::kFailure);
    TolvaneSetDataCmd onSpread;
    onSpread.SetItemList(lh::UIDList(db, {db->Root().spreads[0]}));
    // A target that cannot carry a store is skipped with success, and the check below makes sure
    // that no extension was created on the spread along the way.
    EXPECT_EQ(lh::ProcessCommand(&onSpread), lh::kSuccess);
    EXPECT_EQ(db->GetExtension(db->Root().spreads[0], kZMDataPersistImpl), nullptr);
}

TEST_F(SlotStore, SetDataCommandInAFailedSequenceIsRolledBack)
{
    Set(*StoreOf(frame), FourCC("KEEP"), {1});
    lh::BeginCommandSequence("slots");
    TolvaneSetDataCmd cmd;
    // The command's data is left empty, so processing it empties the frame's store. That is
    // visible at once, inside the sequence.
    cmd.SetItemList(lh::UIDList(db, {frame}));
    ASSERT_EQ(lh::ProcessCommand(&cmd), lh::kSuccess);
    EXPECT_EQ(StoreOf(frame)->GetSlugCount(), 0);
    // The command itself succeeded; it is the error code pending when the sequence ends that makes
    // the host undo it.
    lh::SetGlobalErrorCode(lh::kFailure);
    lh::EndCommandSequence();
    EXPECT_EQ(SlotsOf(*StoreOf(frame)), (Slots{{FourCC("KEEP"), {1}}}));
}

// The 'ZMda' property through the host's script layer, with the plug-in's providers.
class ZMdaProperty : public SlotStore {
protected:
    void SetUp() override
    {
        SlotStore::SetUp();
        inRegisterScriptProviders();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the providers are removed while the host they were registered with
        // is still there.
        inUnregisterScriptProviders();
        SlotStore::TearDown();
    }
    lh::ErrorCode Get(std::vector<lh::UID> targets, std::vector<std::string>* answers)
    {
        lh::ScriptRequest request;
        request.targets = lh::UIDList(db, std::move(targets));
        lh::ErrorCode err = lh::AccessScriptProperty(kZMdaProperty, request);
        // The answers are cleared even when the request failed, so a caller never sees those of an
        // earlier request.
        answers->clear();
        for (const lh::HostString& a : request.answers)
            answers->push_back(a.GetUTF8());
        return err;
    }
    // A null value sends a request without any value, which differs from an empty text and fails
    // with another code. The request is copied to seen after the call, so that a test can read the
    // error text in it.
    lh::ErrorCode SetTo(std::vector<lh::UID> targets, const std::string* value, lh::ScriptRequest* seen = nullptr)
    {
        lh::ScriptRequest request;
        request.set = true;
        request.targets = lh::UIDList(db, std::move(targets));
        request.hasValue = value != nullptr;
        if (value != nullptr)
            request.value = lh::HostString::FromUTF8(*value);
        lh::ErrorCode err = lh::AccessScriptProperty(kZMdaProperty, request);
        if (seen != nullptr)
            *seen = request;
        return err;
    }
};

TEST_F(ZMdaProperty, GetAnswersTheFormAsHexAndSetRestoresItElsewhere)
{
    std::vector<std::string> answers;
    EXPECT_EQ(Get({frame}, &answers), lh::kSuccess);
    EXPECT_EQ(answers, std::vector<std::string>{"00010000"});

    Set(*StoreOf(frame), FourCC("ZZZZ"), {0xFE});
    Set(*StoreOf(frame), FourCC("AAAA"), {});
    EXPECT_EQ(Get({frame, frame2}, &answers), lh::kSuccess);
    ASSERT_EQ(answers.size(), 2u);
    // Read in pieces: 0001 version, 0002 count, 5A5A5A5A for ZZZZ, 00000001 length, FE its byte,
    // then 41414141 for AAAA with length 00000000. Slots appear in store order, not sorted by id.
    EXPECT_EQ(answers[0], "000100025A5A5A5A00000001FE4141414100000000");

    // A page and the document take it too; the text's case does not matter.
    lh::UID page = lh::AllPages(*db)[0];
    std::string lower = "000100025a5a5a5a00000001fe4141414100000000";
    db->SetDirty(false);
    EXPECT_EQ(SetTo({page, db->GetRootUID()}, &lower), lh::kSuccess);
    EXPECT_TRUE(db->IsDirty());
    EXPECT_EQ(SlotsOf(*StoreOf(page)), SlotsOf(*StoreOf(frame)));
    EXPECT_EQ(SlotsOf(*StoreOf(db->GetRootUID())), SlotsOf(*StoreOf(frame)));
}

TEST_F(ZMdaProperty, FailuresReportTheirCodes)
{
    std::string empty;
    // A valid form, so that the failures below come from the targets or the request: version 1,
    // one slot AAAA of length 1, holding 01.
    std::string text = "00010001414141410000000101";
    std::vector<std::string> answers;
    lh::UID spread = db->Root().spreads[0];

    EXPECT_EQ(SetTo({frame}, &empty), kTolvaneScriptError) << "an empty text sets nothing";
    EXPECT_EQ(Get({}, &answers), kTolvaneScriptError);
    EXPECT_EQ(Get({lh::kInvalidUID}, &answers), kTolvaneScriptError) << "no table to take from the selection";
    EXPECT_EQ(lh::ErrorStringOf(kTolvaneScriptError).empty(), false);

    lh::ScriptRequest seen;
    EXPECT_EQ(SetTo({frame}, nullptr, &seen), lh::kScriptMissingParameter);
    EXPECT_NE(seen.error.find("ZMda"), std::string::npos) << seen.error;

    // A target without a store stops the request; the targets before it are done.
    EXPECT_EQ(SetTo({frame, spread, frame2}, &text), lh::kScriptTargetLacksInterface);
    EXPECT_EQ(StoreOf(frame)->GetSlugCount(), 1);
    EXPECT_EQ(StoreOf(frame2)->GetSlugCount(), 0);

    lh::ScriptRequest prefs;
    prefs.preferences = true;
    EXPECT_EQ(lh::AccessScriptProperty(kZMdaProperty, prefs), kTolvaneScriptError);
    lh::ScriptRequest other;
    // The target is valid, so only the unknown property can be the reason for the failure.
    other.targets = lh::UIDList(db, {frame});
    EXPECT_EQ(lh::AccessScriptProperty(FourCC("XXXX"), other), lh::kScriptUnknownProperty);
}

TEST(DataTagAttr, KeepsTagIdAndFourStringsButNotTheTagString)
{
    CTolvaneDataTagAttr attr;
    attr.SetTagID(0xA7150);
    // C3 A4 is one non-ASCII character in UTF-8, which must survive the way through the stream.
    attr.SetValue(lh::HostString::FromUTF8("Wert \xC3\xA4"));
    lh::Stream out = lh::Stream::ForWriting();
    ASSERT_TRUE(attr.ReadWrite(&out));

    CTolvaneDataTagAttr back;
    lh::Stream in = lh::Stream::ForReading(out.Written().data(), out.Written().size());
    ASSERT_TRUE(back.ReadWrite(&in));
    EXPECT_EQ(back.GetTagID(), 0xA7150u);
    EXPECT_EQ(back.GetTagValue().GetUTF8(), "Wert \xC3\xA4");
    EXPECT_TRUE(back.GetTag().IsEmpty());

    // Cut short: the attribute holds nothing.
    std::vector<uint8_t> cut(out.Written().begin(), out.Written().end() - 1);
    lh::Stream short_in = lh::Stream::ForReading(cut.data(), cut.size());
    // The attribute still holds the tag id and value of the good read, so the checks below show
    // that a failed read clears them and does not leave old contents behind.
    EXPECT_FALSE(back.ReadWrite(&short_in));
    EXPECT_EQ(back.GetTagID(), 0u);
    EXPECT_TRUE(back.GetValue().IsEmpty());
}

}  // namespace
