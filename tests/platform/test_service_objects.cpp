// test_service_objects.cpp — the small service objects of the factory: the container object
// with its own and borrowed containers and its handle and XML forms, the miscellaneous tools
// with a real argument list, the thread helper, and the handle and integer-array objects.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "IOS_CB_LLArray.h"
#include "testing.h"
#include "IOS_Handle.h"
#include "IOS_IntArray.h"
#include "IOS_MiscTools.h"
#include "platform/IUNI_CB_LLArray.h"
#include "platform/IUNI_Handle.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "platform/UOS_ThreadHelper.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "platform/ZIM_SmallServiceObjects.h"
#include "qm_test_support.h"

namespace {

std::string Bytes(IOS_Handle* handle)
{
    long size = handle->GetSize();
    return size > 0 ? std::string(handle->Get_OS_Ptr(), static_cast<size_t>(size)) : std::string();
}

// A handle object of another module: its bytes lie where it points them, in no block of the
// framework's.
class ForeignHandle final : public IOS_Handle {
public:
    void Release() override {}
    short AddBytes(void* data, long length, long offset) override { return 0; }
    char* Get_OS_Ptr() override { return bytes; }
    long GetSize() override { return size; }
    short Free() override { return 0; }
    short SetBytes(void* data, long length, long offset) override { return 0; }
    short SetSize(long) override { return 0; }
    short DelBytes(long, long) override { return 0; }
    char* bytes = nullptr;
    long size = 0;
};

// --- The container object ---------------------------------------------------------------------------

class ContainerObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mObject = static_cast<IUNI_CB_LLArray*>(ZIM_NewCB_LLArrayObject());
        ASSERT_NE(mObject, nullptr);
    }
    void TearDown() override
    {
        if (mObject != nullptr)
            mObject->Release();
        mText->Release();
        mWide->Release();
        mBytes->Release();
    }

    IUNI_CB_LLArray* mObject = nullptr;
    IOS_String* mText = new CString();
    IOS_WString* mWide = new IUNI_WString();
    IOS_Handle* mBytes = ZIM_NewHandleObject();
};

TEST_F(ContainerObjectTest, ValuesAndTextsOfTheOwnContainer)
{
    IOS_CB_LLArray* c = mObject;
    EXPECT_EQ(c->SetValueInt32(nullptr, 5, 55), 1);
    EXPECT_EQ(c->GetValueInt32(nullptr, 5, -1), 55);
    EXPECT_EQ(c->GetValueInt32(nullptr, 6, -1), -1);
    mObject->GetCB_LLArrayPtr()->InsCString(7, T("12"));
    EXPECT_EQ(c->GetValueInt32(nullptr, 7, -1), 12);  // a decimal text reads as its number

    unsigned short wide[] = {'h', 0x00e9, 0};
    EXPECT_EQ(c->SetWithCWString(nullptr, 8, wide), 1);
    mWide->SetASCII(T("old"), -1);
    EXPECT_EQ(c->GetAsCWString(nullptr, 8, mWide), 1);
    EXPECT_EQ(mWide->Len(), 2);
    EXPECT_EQ(mWide->GetChar(1), 0x00e9);
    EXPECT_EQ(c->GetAsCWString(nullptr, 9, mWide), 0);
    EXPECT_EQ(mWide->Len(), 0);

    mText->Set(T("old"));
    EXPECT_EQ(c->GetAsCString(nullptr, 7, mText), 1);
    EXPECT_STREQ(mText->Get(), "12");
    mText->Set(T("old"));
    EXPECT_EQ(c->GetAsCString(nullptr, 70, mText), 0);
    EXPECT_STREQ(mText->Get(), "");

    EXPECT_EQ(c->Exist(nullptr, 5), 1);
    EXPECT_EQ(c->Exist(nullptr, 50), 0);
    mObject->GetCB_LLArrayPtr()->AddInt32(5, 56);
    EXPECT_EQ(c->DeleteItem(nullptr, 7), 1);
    EXPECT_EQ(c->Exist(nullptr, 7), 0);
    EXPECT_EQ(c->DeleteAllItems(nullptr, 5), 1);
    EXPECT_EQ(c->Exist(nullptr, 5), 0);
}

TEST_F(ContainerObjectTest, BlobsCrossAsInterfaceHandles)
{
    IOS_CB_LLArray* c = mObject;
    mBytes->SetBytes(T("xyzbytes"), 5, 3);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, mBytes), 1);

    IOS_Handle* out = ZIM_NewHandleObject();
    out->SetBytes(T("stale"), 5, 0);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 3, out), 1);
    EXPECT_EQ(Bytes(out), "bytes");

    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 4, out), 0);  // no such blob: emptied, 0
    EXPECT_EQ(out->GetSize(), 0);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 3, nullptr), 0);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 4, nullptr), 0);
    EXPECT_EQ(c->Exist(nullptr, 4), 0);

    // Set again, the blob is replaced, not added; a handle without a block sets nothing and
    // leaves the blob there.
    mBytes->SetBytes(T("other"), 5, 0);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, mBytes), 1);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 3, out), 1);
    EXPECT_EQ(Bytes(out), "other");
    IOS_Handle* empty = ZIM_NewHandleObject();
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, empty), 0);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 3, out), 1);
    EXPECT_EQ(Bytes(out), "other");
    EXPECT_EQ(c->DeleteItem(nullptr, 3), 1);
    EXPECT_EQ(c->Exist(nullptr, 3), 0) << "one blob under the id";

    // Set over a blob, the blob takes the new bytes (longer or shorter) in its own item and
    // stands last, as a new one would; another kind of item under the id is replaced.
    CB_LLArray* own = mObject->GetCB_LLArrayPtr();
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, mBytes), 1);
    CX_LLTypeBase* blob = own->GetItem(3);
    own->AddInt32(9, 1);
    for (const char* bytes : {"a much longer preview than before", "ab"}) {
        mBytes->SetBytes(T(bytes), static_cast<long>(strlen(bytes)), 0);
        EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, mBytes), 1);
        EXPECT_EQ(own->GetItem(3), blob);
        EXPECT_EQ(own->GetLast(), blob);
        EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 3, out), 1);
        EXPECT_EQ(Bytes(out), bytes);
    }
    // A blob whose block cannot take the new bytes goes, and the new bytes with it.
    mBytes->SetBytes(T("abc"), 3, 0);
    qm_testing::FailNextAllocations(2);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, mBytes), 0);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(c->Exist(nullptr, 3), 0);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 3, mBytes), 1);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 3, out), 1);
    EXPECT_EQ(Bytes(out), "abc");
    mBytes->SetBytes(T("ab"), 2, 0);
    own->AddInt32(5, 7);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 5, mBytes), 1);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 5, out), 1);
    EXPECT_EQ(Bytes(out), "ab");
    EXPECT_EQ(c->GetValueInt32(nullptr, 5, -1), -1) << "the number under the id is gone";

    // Another module's handle object: its bytes are taken where it shows them, over the blob
    // in its own item as well, also when they lie in the blob itself; none are taken from one
    // that shows none.
    ForeignHandle foreign;
    std::string text = "foreign bytes";
    foreign.bytes = text.data();
    foreign.size = static_cast<long>(text.size());
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 6, &foreign), 1);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 6, out), 1);
    EXPECT_EQ(Bytes(out), "foreign bytes");
    blob = own->GetItem(6);
    own->AddInt32(9, 2);
    for (const char* bytes : {"a much longer text than the foreign bytes", "tiny"}) {
        text = bytes;
        foreign.bytes = text.data();
        foreign.size = static_cast<long>(text.size());
        EXPECT_EQ(c->SetIOS_Handle(nullptr, 6, &foreign), 1);
        EXPECT_EQ(own->GetItem(6), blob);
        EXPECT_EQ(own->GetLast(), blob);
        EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 6, out), 1);
        EXPECT_EQ(Bytes(out), bytes);
    }
    CStreamHandle* held = own->GetAsCStreamHandle(6)->Get();
    foreign.bytes = held->Get_OS_Ptr() + 1;  // "iny", inside the blob's own block
    foreign.size = 3;
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 6, &foreign), 1);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 6, out), 1);
    EXPECT_EQ(Bytes(out), "iny");
    foreign.bytes = nullptr;
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 6, &foreign), 0);
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 6, out), 1);
    EXPECT_EQ(Bytes(out), "iny") << "the blob stays when no bytes are shown";
    // Under an ID without an item the blob stands last with the bytes, and one that cannot
    // take them leaves no item.
    foreign.bytes = text.data();
    foreign.size = static_cast<long>(text.size());
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 7, &foreign), 0);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(c->Exist(nullptr, 7), 0);
    EXPECT_EQ(c->SetIOS_Handle(nullptr, 7, &foreign), 1);
    EXPECT_EQ(own->GetLast(), own->GetItem(7));
    EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 7, out), 1);
    EXPECT_EQ(Bytes(out), "tiny");
    empty->Release();
    out->Release();
}

TEST_F(ContainerObjectTest, ASetOverAnItemOfTheSameContentsMovesItAsAnyOtherSet)
{
    // An answer written box after box into one container sets most texts and previews to
    // what they hold already: such a set, like any other, leaves the item of the ID last with
    // the contents set, and only what is equal to the last unit or byte counts as the same.
    IOS_CB_LLArray* c = mObject;
    CB_LLArray* own = mObject->GetCB_LLArrayPtr();
    auto wide = [](const char* text) {
        std::vector<unsigned short> units(text, text + strlen(text));
        units.push_back(0);
        return units;
    };
    auto held = [&](long id) {
        CWString* text = own->GetAsCWString(id);
        if (text == nullptr)
            return std::string("(none)");
        std::string ascii;
        for (long i = 0; i < text->Len(); ++i)
            ascii += static_cast<char>(text->Get()[i]);
        return ascii;
    };
    std::vector<unsigned short> first = wide("12.5");
    ASSERT_EQ(c->SetWithCWString(nullptr, 8, first.data()), 1);
    CX_LLTypeBase* item = own->GetItem(8);
    for (const char* text : {"12.5", "12.50", "12.", "12.6", "", "", "12.6"}) {
        SCOPED_TRACE(text);
        own->AddInt32(9, 1);
        std::vector<unsigned short> units = wide(text);
        EXPECT_EQ(c->SetWithCWString(nullptr, 8, units.data()), 1);
        EXPECT_EQ(own->GetItem(8), item);
        EXPECT_EQ(own->GetLast(), item);
        EXPECT_EQ(held(8), text);
    }
    // An 8-bit text under the ID is replaced by the wide one, whatever its characters.
    own->InsCString(10, T("abc"));
    std::vector<unsigned short> abc = wide("abc");
    EXPECT_EQ(c->SetWithCWString(nullptr, 10, abc.data()), 1);
    EXPECT_EQ(held(10), "abc");
    EXPECT_EQ(own->GetAsCString(10), nullptr);

    // Another module's bytes over a blob: the same bytes leave it as a copy would (last,
    // locked, the bytes); bytes of the same length that differ are copied.
    ForeignHandle foreign;
    std::string bytes = "preview";
    foreign.bytes = bytes.data();
    foreign.size = static_cast<long>(bytes.size());
    ASSERT_EQ(c->SetIOS_Handle(nullptr, 6, &foreign), 1);
    CX_LLTypeBase* blob = own->GetItem(6);
    IOS_Handle* out = ZIM_NewHandleObject();
    for (const char* text : {"preview", "preview", "previex", "Preview", "pre"}) {
        SCOPED_TRACE(text);
        own->AddInt32(9, 2);
        CStreamHandle* stream = own->GetAsCStreamHandle(6)->Get();
        stream->Unlock();
        stream->doSetPos(3);
        bytes = text;
        foreign.bytes = bytes.data();
        foreign.size = static_cast<long>(bytes.size());
        EXPECT_EQ(c->SetIOS_Handle(nullptr, 6, &foreign), 1);
        EXPECT_EQ(own->GetItem(6), blob);
        EXPECT_EQ(own->GetLast(), blob);
        EXPECT_EQ(stream->IsLocked(), 1);
        EXPECT_EQ(stream->doGetPos(), 0);
        EXPECT_EQ(c->GetAsIOS_Handle(nullptr, 6, out), 1);
        EXPECT_EQ(Bytes(out), text);
    }
    out->Release();
}

TEST_F(ContainerObjectTest, NestedArraysAreMadeFoundAndWalked)
{
    IOS_CB_LLArray* c = mObject;
    void* first = c->InsArray(nullptr, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c->GetAsArray(nullptr, 10), first);
    EXPECT_EQ(c->GetAsArray(nullptr, 11), nullptr);
    void* second = c->GetArray(nullptr, 11);  // made when missing
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(c->GetArray(nullptr, 11), second);
    c->SetValueInt32(first, 1, 100);  // an explicit container instead of the own one
    EXPECT_EQ(static_cast<CB_LLArray*>(first)->GetValue<long>(1, 0), 100);

    c->SetValueInt32(nullptr, 12, 0);  // not an array: skipped by the walk
    c->SetupNextItem(nullptr);
    std::vector<long> found;
    long id = 0;
    while (void* nested = c->NextCB_LLArray(nullptr, 0, &id)) {
        found.push_back(id);
        EXPECT_EQ(nested, id == 10 ? first : second);
    }
    EXPECT_EQ(found, (std::vector<long>{10, 11}));
    c->SetupNextItem(nullptr);
    EXPECT_EQ(c->NextCB_LLArray(nullptr, 11, &id), second);
}

TEST_F(ContainerObjectTest, XmlFormRoundTripsAndRefusesWhatDoesNotParse)
{
    IOS_CB_LLArray* c = mObject;
    c->SetValueInt32(nullptr, 1, 42);
    mObject->GetCB_LLArrayPtr()->InsCString(2, T("two"));
    mText->Set(T("stale"));
    ASSERT_EQ(c->ExportXml(nullptr, mText), 0);
    EXPECT_NE(std::string(mText->Get()).find("ZMRoot"), std::string::npos);

    IUNI_CB_LLArray other;
    ASSERT_EQ(other.ImportXml(nullptr, mText), 0);
    EXPECT_EQ(other.GetCB_LLArrayPtr()->Compare(mObject->GetCB_LLArrayPtr()), 0);

    mText->Set(T("<not xml"));
    EXPECT_EQ(other.ImportXml(nullptr, mText), -1);
    EXPECT_EQ(other.GetValueInt32(nullptr, 1, 0), 42);  // left as it was
    EXPECT_EQ(c->ImportXml(nullptr, nullptr), kZIMErr_Missing);
    EXPECT_EQ(c->DumpToFile(nullptr, T(":TEMP:unused.txt")), 1);
}

TEST_F(ContainerObjectTest, ABorrowedContainerIsUsedButNeverDeleted)
{
    CB_LLArray tree;
    tree.AddInt32(1, 7);
    IUNI_CB_LLArray* wrapper = new IUNI_CB_LLArray();
    wrapper->SetCB_LLArrayPtr(&tree);
    EXPECT_EQ(wrapper->IsOwner(), 0);
    EXPECT_EQ(wrapper->GetValueInt32(nullptr, 1, 0), 7);
    EXPECT_EQ(wrapper->SetValueInt32(nullptr, 2, 8), 1);
    wrapper->Release();
    EXPECT_EQ(tree.GetValue<long>(2, 0), 8);  // still there, and still whole

    // The picture tracker's way: on the stack, pointed at its tree, handed on, ended.
    {
        IUNI_CB_LLArray onStack;
        onStack.SetCB_LLArrayPtr(&tree);
        EXPECT_EQ(onStack.Exist(nullptr, 2), 1);
    }
    EXPECT_EQ(tree.GetValue<long>(1, 0), 7);
}

TEST_F(ContainerObjectTest, ExportedBytesImportAsAnEqualOwnedContainer)
{
    CB_LLArray tree;
    tree.AddInt32(1, 7);
    tree.InsArray(2, 0)->InsCString(3, T("deep"));
    mObject->SetCB_LLArrayPtr(&tree);
    ASSERT_EQ(mObject->ExportHandle(nullptr, mBytes), 0);
    EXPECT_GT(mBytes->GetSize(), 0);

    EXPECT_EQ(mObject->ImportHandle(nullptr, mBytes), 0);
    EXPECT_EQ(mObject->IsOwner(), 1);
    ASSERT_NE(mObject->GetCB_LLArrayPtr(), &tree);
    EXPECT_EQ(mObject->GetCB_LLArrayPtr()->Compare(&tree), 0);
    EXPECT_EQ(mObject->ExportHandle(nullptr, nullptr), kZIMErr_Missing);
}

// Bytes that are no container stream leave the object with a usable, empty container of its
// own and report the failure: later calls on the own container must find one.
TEST_F(ContainerObjectTest, ImportingBytesThatAreNoContainerLeavesAnEmptyOne)
{
    CB_LLArray tree;
    tree.AddInt32(1, 7);
    mObject->SetCB_LLArrayPtr(&tree);

    const std::string hostile[] = {"", "not a container", std::string("\0\0\0\x01\0\0\0\x01\0\0\0\x03", 12),
                                   std::string(64, '\xff')};
    for (const std::string& bytes : hostile) {
        mBytes->Free();
        if (!bytes.empty())
            mBytes->SetBytes(T(bytes.data()), static_cast<long>(bytes.size()), 0);
        EXPECT_NE(mObject->ImportHandle(nullptr, mBytes), 0) << bytes.size();
        ASSERT_NE(mObject->GetCB_LLArrayPtr(), nullptr);
        EXPECT_EQ(mObject->IsOwner(), 1);
        EXPECT_EQ(mObject->Exist(nullptr, 1), 0);
        EXPECT_EQ(mObject->SetValueInt32(nullptr, 9, 1), 1);
        EXPECT_EQ(mObject->GetValueInt32(nullptr, 9, 0), 1);
    }
    EXPECT_EQ(mObject->ImportHandle(nullptr, nullptr), kZIMErr_Missing);
    EXPECT_NE(mObject->GetCB_LLArrayPtr(), nullptr);
    EXPECT_EQ(tree.GetValue<long>(1, 0), 7);  // the borrowed container is left alone
}

TEST_F(ContainerObjectTest, AfterFreeingTheOwnContainerSlotsAnswerNeutrally)
{
    IOS_CB_LLArray* c = mObject;
    mObject->FreeCB_LLArrayPtr();
    EXPECT_EQ(mObject->GetCB_LLArrayPtr(), nullptr);
    EXPECT_EQ(c->InsArray(nullptr, 1), nullptr);
    EXPECT_EQ(c->GetArray(nullptr, 1), nullptr);
    EXPECT_EQ(c->GetValueInt32(nullptr, 1, -5), -5);
    EXPECT_EQ(c->SetValueInt32(nullptr, 1, 2), 0);
    EXPECT_EQ(c->GetAsCString(nullptr, 1, mText), 0);
    EXPECT_EQ(c->Exist(nullptr, 1), 0);
    EXPECT_EQ(c->ExportHandle(nullptr, mBytes), kZIMErr_Missing);
    c->SetupNextItem(nullptr);
    EXPECT_EQ(c->NextCB_LLArray(nullptr, 0, nullptr), nullptr);
    CB_LLArray other;
    EXPECT_EQ(c->SetValueInt32(&other, 1, 2), 1);  // an explicit container still works
}

// --- Miscellaneous tools --------------------------------------------------------------------------

short FormatThrough(IOS_MiscTools* tools, IOS_String* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    short result = tools->Sprintf(out, T(format), args);
    va_end(args);
    return result;
}

TEST(MiscToolsObject, SprintfTakesTheCallersArgumentList)
{
    IOS_MiscTools* tools = ZIM_NewMiscToolsObject();
    ASSERT_NE(tools, nullptr);
    CString* out = new CString(T("stale"));
    EXPECT_EQ(FormatThrough(tools, out, "%ld pictures in %s%LF", 12L, "Disk:Folder"), 1);
    EXPECT_STREQ(out->Get(), "12 pictures in Disk:Folder\r");
    EXPECT_EQ(FormatThrough(tools, out, "%s=%ld/%lx %5.2f", "a", -3L, 255UL, 3.14159), 1);
    EXPECT_STREQ(out->Get(), "a=-3/ff  3.14");
    EXPECT_EQ(FormatThrough(tools, out, ""), 1);
    EXPECT_STREQ(out->Get(), "");
    EXPECT_EQ(FormatThrough(tools, nullptr, "%ld", 1L), 0);
    out->Release();
    tools->Release();
}

TEST(MiscToolsObject, ClocksAndRandomNumbers)
{
    IOS_MiscTools* tools = ZIM_NewMiscToolsObject();
    long before = static_cast<long>(time(nullptr));
    long now = tools->Curtime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<long>(time(nullptr)));
    EXPECT_EQ(tools->GetRandom(5, 5), 5);
    for (int i = 0; i < 50; ++i) {
        long r = tools->GetRandom(3, 9);
        EXPECT_GE(r, 3);
        EXPECT_LE(r, 9);
    }
    EXPECT_GE(tools->Random(), 0);
    unsigned long t0 = tools->TickCount();
    EXPECT_GE(tools->TickCount(), t0);
    tools->MenuGetTextKeepShortCut(nullptr, nullptr, 1, T("x"));
    tools->Release();
}

// --- Thread helper ------------------------------------------------------------------------------------

void SetFlag(void* flag)
{
    static_cast<std::atomic<int>*>(flag)->store(1);
}

// What a waiting thread shows of itself: it has begun waiting, and it has been ended.
struct Watch {
    std::atomic<int> waiting{0};
    std::atomic<int> ended{0};
};

void MarkEnded(void* watch)
{
    static_cast<Watch*>(watch)->ended.store(1);
}

// Waits in pause(), a cancellation point, for ever: only a cancellation ends the thread, and
// its cleanup handler then marks the watch. The sanitizer does not instrument this frame: a
// cancelled thread's frames keep their shadow, which the sanitizer's own thread end then
// reports as an underflow (google/sanitizers#1399).
__attribute__((no_sanitize("address"))) void WaitForever(void* argument)
{
    Watch* watch = static_cast<Watch*>(argument);
    pthread_cleanup_push(MarkEnded, watch);
    watch->waiting.store(1);
    for (;;)
        pause();
    pthread_cleanup_pop(0);
}

TEST(ThreadHelper, ShutdownWaitsForTheThread)
{
    std::atomic<int> flag{0};
    COS_ThreadHelper helper;
    EXPECT_EQ(helper.Shutdown(), 0);  // never started: nothing to do
    ASSERT_EQ(helper.Start(SetFlag, &flag), 0);
    EXPECT_EQ(helper.Start(SetFlag, &flag), kZIMErr_AlreadyActive);
    EXPECT_EQ(helper.Shutdown(), 0);
    EXPECT_EQ(helper.Shutdown(), 0);
    // Either the function ran to its end or the thread was cancelled before it began; in
    // both cases the thread is over, and the helper can start another.
    ASSERT_EQ(helper.Start(SetFlag, &flag), 0);
    EXPECT_EQ(helper.Wait(0), kZIMErr_NotImplemented);
    EXPECT_EQ(helper.Start(nullptr, nullptr), kZIMErr_AlreadyActive);
}

TEST(ThreadHelper, DestroyingTheHelperEndsAndJoinsItsThread)
{
    Watch watch;
    {
        COS_ThreadHelper helper;
        ASSERT_EQ(helper.Start(WaitForever, &watch), 0);
        while (watch.waiting.load() == 0)
            sched_yield();
    }  // the thread would wait for ever: the helper cancels it and joins it here
    EXPECT_EQ(watch.ended.load(), 1);

    COS_ThreadHelper unused;
    EXPECT_EQ(unused.Start(nullptr, nullptr), kZIMErr_ParamErr);
}

// --- Handle and integer-array objects --------------------------------------------------------------

TEST(HandleObject, EditsItsBytesThroughTheInterface)
{
    IOS_Handle* h = ZIM_NewHandleObject();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetSize(), 0);
    EXPECT_EQ(h->SetBytes(T("..abc"), 3, 2), 1);  // three bytes from offset 2 of the source
    EXPECT_EQ(Bytes(h), "abc");
    EXPECT_EQ(h->AddBytes(T("xdef"), 3, 1), 1);
    EXPECT_EQ(Bytes(h), "abcdef");
    EXPECT_EQ(h->DelBytes(1, 2), 1);
    EXPECT_EQ(Bytes(h), "adef");
    EXPECT_EQ(h->SetSize(2), 1);
    EXPECT_EQ(Bytes(h), "ad");
    EXPECT_EQ(h->SetSize(-1), 0);
    EXPECT_EQ(h->Free(), 1);
    EXPECT_EQ(h->GetSize(), 0);
    EXPECT_EQ(h->AddBytes(T("z"), 1, 0), 1);
    h->Release();  // frees the block with the object
}

TEST(IntArrayObject, ValuesCursorAndSearch)
{
    IOS_IntArray* a = ZIM_NewIntArrayObject();
    ASSERT_NE(a, nullptr);
    a->Add(5);
    a->Add(7);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Find(7), 1);
    EXPECT_EQ(a->Find(9), -1);
    a->SetupNext();
    EXPECT_EQ(a->Next(), 1);
    EXPECT_EQ(a->Get(-1), 5);
    EXPECT_EQ(a->Set(2, 1), 0);  // beyond the count: nothing changes
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Set(-1, 6), 1);  // at the cursor
    EXPECT_EQ(a->Get(0), 6);
    EXPECT_EQ(a->Next(), 1);
    EXPECT_EQ(a->Next(), 0);
    for (long i = 0; i < 25; ++i)
        a->Add(i);  // grows past several growth steps
    EXPECT_EQ(a->Count(), 27);
    EXPECT_EQ(a->Get(26), 24);
    a->Free();
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(a->Next(), 0);
    a->Release();
}

}  // namespace
