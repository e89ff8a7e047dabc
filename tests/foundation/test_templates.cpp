// The small templates: InPtr ending interface objects through Release, CRectangle's
// size-by-handle arithmetic with 16-bit wrap and its point and emptiness tests, CFor.
#include <gtest/gtest.h>

#include <vector>

#include <Carbon/Carbon.h>
#include "IOS_Handle.h"
#include "foundation/UFor.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UInPtr.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/URectangle.h"

namespace {

// --- InPtr ---

int gInits = 0;
// Counted here and not in the fakes, because an object that has deleted itself can no longer be
// asked. Both fakes add to it, so each test that reads it sets it to 0 first.
int gReleases = 0;

// Shaped like the folder iterator: Init in the first slot, Release in the second.
class IFakeFolderIterator {
public:
    virtual short Init(const char* path) = 0;
    virtual void Release() = 0;
    virtual short Next() = 0;

protected:
    // Protected and not virtual: deleting through the interface does not compile, which leaves
    // Release as the way to end an object, and the destructor takes no slot in the virtual table.
    ~IFakeFolderIterator() = default;
};

class FakeFolderIterator final : public IFakeFolderIterator {
public:
    short Init(const char*) override
    {
        ++gInits;
        return 0;
    }
    void Release() override
    {
        ++gReleases;
        // The count goes up before this line; after it no member may be touched.
        delete this;
    }
    short Next() override { return 1; }

private:
    // Private, so the object can live only on the heap, where the delete in Release is valid.
    ~FakeFolderIterator() = default;
};

// A handle interface with Release in its first slot, as most interfaces have it.
class FakeHandle final : public IOS_Handle {
public:
    void Release() override
    {
        ++gReleases;
        delete this;
    }
    short AddBytes(void*, long, long) override { return 1; }
    char* Get_OS_Ptr() override { return nullptr; }
    // An arbitrary value that shows the call through the holder reached this object.
    long GetSize() override { return 42; }
    short Free() override { return 1; }
    short SetBytes(void*, long, long) override { return 1; }
    short SetSize(long) override { return 1; }
    short DelBytes(long, long) override { return 1; }

private:
    ~FakeHandle() = default;
};

TEST(InPtr, ReleasesItsObjectByNameAtScopeEnd)
{
    gInits = gReleases = 0;
    {
        InPtr<IFakeFolderIterator> iterator(new FakeFolderIterator);
        EXPECT_TRUE(iterator != nullptr);
        EXPECT_EQ(iterator->Next(), 1);
    }
    EXPECT_EQ(gReleases, 1);
    EXPECT_EQ(gInits, 0);  // the first slot is never taken for Release

    {
        InPtr<IOS_Handle> handle(new FakeHandle);
        EXPECT_EQ(handle->GetSize(), 42);
    }
    EXPECT_EQ(gReleases, 2);

    {
        // A null holder must skip Release at scope end: the count stays at 2.
        InPtr<IOS_Handle> none(nullptr);
        EXPECT_TRUE(none == nullptr);
        EXPECT_FALSE(none != nullptr);
    }
    EXPECT_EQ(gReleases, 2);
}

long gAskedId = -1;
// Starts as a non-null address, so that finding nullptr later proves that the hook ran and was
// given a null parameter.
void* gAskedParam = &gAskedId;

void* HandlesOnly(long id, void* param)
{
    gAskedId = id;
    gAskedParam = param;
    // The cast to the interface comes before the conversion to void*, so the pointer can be turned
    // back into an IOS_Handle* correctly by whoever receives it.
    return id == kZIMObjHandle ? static_cast<IOS_Handle*>(new FakeHandle) : nullptr;
}

TEST(InPtr, MadeFromAnIdentifierHoldsWhatTheFactoryAnswers)
{
    gReleases = 0;
    ZIM_SetCreateObjectHook(HandlesOnly);
    {
        InPtr<IOS_Handle> handle(kZIMObjHandle);
        EXPECT_EQ(gAskedId, kZIMObjHandle);
        EXPECT_EQ(gAskedParam, nullptr);
        ASSERT_TRUE(handle != nullptr);
        EXPECT_EQ(handle->GetSize(), 42);
    }
    EXPECT_EQ(gReleases, 1) << "released at scope end";
    {
        InPtr<IOS_Handle> none(kZIMObjQXPWrapper);
        // The factory was asked and answered null, so the empty holder does not come from a
        // skipped call.
        EXPECT_EQ(gAskedId, kZIMObjQXPWrapper);
        EXPECT_TRUE(none == nullptr) << "nothing answers";
    }
    EXPECT_EQ(gReleases, 1);
    // Takes the hook out again, so that later tests do not reach HandlesOnly.
    ZIM_SetCreateObjectHook(nullptr);
}

// --- CRectangle ---

using Rectangle = CRectangle<Rect, short>;

Rectangle Make(short top, short left, short bottom, short right)
{
    Rectangle r;
    r.Set(top, left, bottom, right);
    return r;
}

// The four edges as a plain value, which the tables can list and EXPECT_EQ can compare and print.
struct Edges {
    short top, left, bottom, right;
    bool operator==(const Edges&) const = default;
};
Edges EdgesOf(const Rectangle& r)
{
    return {r.Top(), r.Left(), r.Bottom(), r.Right()};
}
// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the same namespace as Edges.
std::ostream& operator<<(std::ostream& out, const Edges& e)
{
    return out << "(" << e.top << ", " << e.left << ", " << e.bottom << ", " << e.right << ")";
}

using SizeOp = void (Rectangle::*)(short, short, Rectangle*);
struct SizeCase {
    const char* name;
    SizeOp op;
    Edges start;
    // Height comes before width, as in the arguments of the Size methods: TL with 10, 20 turns top
    // 10 into bottom 20 and left 20 into right 40.
    short h, w;
    Edges want;
};
// Worked by hand from the corner or edge that stays put; the centred forms use
// start + old / 2 - new / 2 with halves truncated toward zero.
const SizeCase kSizes[] = {
    {"TL", &Rectangle::SizeTL, {10, 20, 41, 121}, 10, 20, {10, 20, 20, 40}},
    {"TR", &Rectangle::SizeTR, {10, 20, 41, 121}, 10, 20, {10, 101, 20, 121}},
    {"BL", &Rectangle::SizeBL, {10, 20, 41, 121}, 10, 20, {31, 20, 41, 40}},
    {"BR", &Rectangle::SizeBR, {10, 20, 41, 121}, 10, 20, {31, 101, 41, 121}},
    {"T", &Rectangle::SizeT, {10, 20, 41, 121}, 10, 20, {10, 60, 20, 80}},
    {"B", &Rectangle::SizeB, {10, 20, 41, 121}, 10, 20, {31, 60, 41, 80}},
    {"L", &Rectangle::SizeL, {10, 20, 41, 121}, 10, 20, {20, 20, 30, 40}},
    {"R", &Rectangle::SizeR, {10, 20, 41, 121}, 10, 20, {20, 101, 30, 121}},
    {"R, odd height", &Rectangle::SizeR, {0, 0, 11, 100}, 10, 20, {0, 80, 10, 100}},
    // Old height -7 halves to -3 (not -4): top 0 - 3 + 2.
    {"L, negative extents", &Rectangle::SizeL, {0, 0, -7, 10}, -4, 4, {-1, 0, -5, 4}},
    {"TL, bottom wraps", &Rectangle::SizeTL, {32760, 0, 32765, 10}, 10, 20, {32760, 0, -32766, 20}},
    {"BR, left wraps", &Rectangle::SizeBR, {0, -32760, 10, -32760}, 5, 20, {5, 32756, 10, -32760}},
    // Old width 30000 - (-30000) wraps to -5536 before it is halved: -30000 - 2768.
    {"T, old width wraps", &Rectangle::SizeT, {0, -30000, 1, 30000}, 1, 0, {0, -32768, 1, -32768}},
};

// Runs each row twice, on the rectangle itself and from a source. For T the old width 121 - 20 =
// 101 halves to 50, so left becomes 20 + 50 - 10 = 60 and right 80. For the wrapping TL row,
// bottom is 32760 + 10 = 32770, which as a short is -32766.
TEST(RectangleTemplate, SizeByHandleKeepsItsCornerOrEdge)
{
    for (const auto& c : kSizes) {
        Rectangle r = Make(c.start.top, c.start.left, c.start.bottom, c.start.right);
        (r.*c.op)(c.h, c.w, nullptr);
        EXPECT_EQ(EdgesOf(r), c.want) << c.name;

        // The same with the start given as source: it is copied first.
        Rectangle source = Make(c.start.top, c.start.left, c.start.bottom, c.start.right);
        // Edges unlike those of any row: if the method used them instead of the source's, the
        // result would differ.
        Rectangle other = Make(1, 2, 3, 4);
        (other.*c.op)(c.h, c.w, &source);
        EXPECT_EQ(EdgesOf(other), c.want) << c.name << " from a source";
        EXPECT_EQ(EdgesOf(source), c.start) << c.name << " leaves the source alone";
    }
}

// All four edges count as inside, unlike QuickDraw's own PtInRect, which leaves out the right and
// bottom ones. Here x runs from 20 to 40 and y from 10 to 30, both ends included.
TEST(RectangleTemplate, PointsOnTheEdgesAreInside)
{
    const Rectangle r = Make(10, 20, 30, 40);
    struct PointCase {
        short x, y;
        short want;
    };
    const PointCase cases[] = {
        {20, 10, 1}, {40, 30, 1}, {40, 10, 1}, {20, 30, 1}, {30, 20, 1},
        {19, 10, 0}, {41, 30, 0}, {30, 9, 0},  {30, 31, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.PtInRect(c.x, c.y), c.want) << c.x << ", " << c.y;
        // A Point stores v before h, so y goes first; the other overload takes x first.
        Point pt = {c.y, c.x};
        EXPECT_EQ(r.PtInRect(pt), c.want) << "point " << c.x << ", " << c.y;
    }
}

TEST(RectangleTemplate, EmptyWhenEitherExtentIsBelowOne)
{
    EXPECT_EQ(Make(5, 0, 5, 10).IsRectEmpty(), 1);   // top = bottom
    EXPECT_EQ(Make(0, 10, 5, 9).IsRectEmpty(), 1);   // right < left
    EXPECT_EQ(Make(0, 0, 1, 1).IsRectEmpty(), 0);
    // The height is 40000. Cut to a short it would be -25536 and the rectangle would pass for
    // empty, so the test for emptiness must not use the wrapped extent.
    EXPECT_EQ(Make(-20000, 0, 20000, 1).IsRectEmpty(), 0);  // taller than the short range
    EXPECT_EQ(Rectangle().IsRectEmpty(), 1);
}

TEST(RectangleTemplate, ValueOperationsWrapAt16Bits)
{
    Rectangle r = Make(-20000, -20000, 20000, 20000);
    // 20000 - (-20000) = 40000, and 40000 - 65536 = -25536.
    EXPECT_EQ(r.Width(), -25536);
    EXPECT_EQ(r.Height(), -25536);
    r.MoveRect(20000, -20000);
    // The first argument moves left and right, the second top and bottom: right is 40000, wrapped
    // to -25536, and top is -40000, wrapped to 25536.
    EXPECT_EQ(EdgesOf(r), (Edges{25536, 0, 0, -25536}));

    struct WideRect {
        long top, left, bottom, right;
    };
    WideRect wide = {70000, -1, 65536, 5};
    Rectangle copy;
    copy.Set(wide);
    // Each edge keeps its low 16 bits: 70000 - 65536 = 4464, and 65536 becomes 0.
    EXPECT_EQ(EdgesOf(copy), (Edges{4464, -1, 0, 5}));

    Rect plain = {1, 2, 3, 4};
    copy = plain;
    EXPECT_EQ(copy.IsRectEqual(Make(1, 2, 3, 4)), 1);
    EXPECT_EQ(copy.IsRectEqual(Make(1, 2, 3, 5)), 0);
    EXPECT_EQ(copy.GetRect()->right, 4);
}

// --- CFor ---

TEST(ForLoop, StepsFromStartWhileBelowTheLimit)
{
    struct LoopCase {
        long limit, start, step;
        std::vector<long> want;
    };
    const LoopCase cases[] = {
        {5, 0, 2, {0, 2, 4}},
        {0, 0, 1, {}},
        {3, -2, 1, {-2, -1, 0, 1, 2}},
        {10, 0, 5, {0, 5}},
    };
    for (const auto& c : cases) {
        CFor<long> loop(c.limit, c.start, c.step);
        std::vector<long> got;
        // Step comes before the first Get and makes the start value current; with limit 0 and
        // start 0 it fails at once and the body never runs. The bound of 100 ends the test if Step
        // should never answer false.
        while (loop.Step() && got.size() < 100)
            got.push_back(loop.Get());
        EXPECT_EQ(got, c.want) << c.limit << " " << c.start << " " << c.step;
    }
}

}  // namespace
