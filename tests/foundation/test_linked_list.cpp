// The linked-list manager: list invariants under every linking operation, Swap within and
// across lists, iteration and its cursor guard while elements are deleted, and the debug pair.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/UB_LLArraySetupNextItem.h"
#include "foundation/UB_LLItem.h"
#include "foundation/UB_LLItemDebug.h"
#include "foundation/UB_LLMgr.h"
#include "foundation/UB_LLMgrDebug.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"

namespace {

std::vector<std::string> gTrace;
void CollectTrace(const char* text)
{
    gTrace.emplace_back(text);
}
struct TraceCapture {
    TraceCapture()
    {
        gTrace.clear();
        ZIM_OpenDebugLogSink(CollectTrace);
    }
    ~TraceCapture() { ZIM_CloseDebugLogSink(); }
};

const std::string kNoOwnerInfo = "INFO: \"Darf nicht __null sein!\" in File: zim3/Zim/ZIMLinkedList/UB_LLItem Line: ";
const std::string kNoOwnerInfoDebug =
    "INFO: \"Darf nicht __null sein!\" in File: zim3/Zim/ZIMLinkedList/UB_LLItemDebug Line: ";

bool IsNoOwnerInfo(const std::string& line, const std::string& prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0 && line.back() == '\r';
}

int gDestroyed = 0;

struct Node : CB_LLItem {
    Node(int id, CB_LLMgr* list = nullptr, short atEnd = 1) : CB_LLItem(list, atEnd), mId(id) {}
    ~Node() override { ++gDestroyed; }
    int mId;
};

struct DebugNode : CB_LLItemDebug {
    DebugNode(int id, CB_LLMgrDebug* list = nullptr, short atEnd = 1) : CB_LLItemDebug(list, atEnd), mId(id) {}
    ~DebugNode() override { ++gDestroyed; }
    int mId;
};

// Walks the list from both ends and checks every invariant; answers the ids in order.
// A broken list gives a marker entry, so comparisons fail with a readable difference.
template <class Mgr, class NodeT>
std::vector<int> Ids(Mgr& list)
{
    std::vector<int> ids;
    decltype(list.GetFirst()) previous = nullptr;
    long guard = 0;
    for (auto item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        if (++guard > 1000 || item->GetOwner() != &list || item->GetPrevious() != previous)
            return {-999};
        ids.push_back(static_cast<NodeT*>(item)->mId);
        previous = item;
    }
    if (list.GetLast() != previous)
        return {-998};
    if ((list.GetFirst() == nullptr) != (list.GetLast() == nullptr))
        return {-997};
    return ids;
}
std::vector<int> Ids(CB_LLMgr& list)
{
    return Ids<CB_LLMgr, Node>(list);
}
std::vector<int> Ids(CB_LLMgrDebug& list)
{
    return Ids<CB_LLMgrDebug, DebugNode>(list);
}

template <class NodeT>
bool IsUnlinked(const NodeT& item)
{
    return item.GetOwner() == nullptr && item.GetPrevious() == nullptr && item.GetNext() == nullptr;
}

// Two lists: a holds 0..4, b holds 10..12; every node is reachable by id.
struct ListPair {
    CB_LLMgr a, b;
    std::map<int, Node*> node;
    ListPair()
    {
        for (int id : {0, 1, 2, 3, 4})
            node[id] = new Node(id, &a);
        for (int id : {10, 11, 12})
            node[id] = new Node(id, &b);
    }
};
struct LinkedLists : ::testing::Test, ListPair {};

using Order = std::vector<int>;

TEST(LinkedList, EmptyListAnswersNothing)
{
    CB_LLMgr list;
    list.SetupNextItem();
    EXPECT_EQ(list.NextItem(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(Ids(list), Order{});
}

TEST_F(LinkedLists, ConstructorAppendsOrPrependsAndGetItemWalksFromTheFirst)
{
    Node* front = new Node(9, &a, 0);
    EXPECT_EQ(Ids(a), (Order{9, 0, 1, 2, 3, 4}));
    EXPECT_EQ(front->GetFirstItem(), front);
    EXPECT_EQ(front->GetLastItem(), node[4]);
    EXPECT_EQ(a.Count(), 6);
    EXPECT_EQ(a.GetCursor(), nullptr);  // Count leaves the cursor at the end
    EXPECT_EQ(a.GetItem(2), node[1]);
    EXPECT_EQ(a.NextItem(), node[2]);  // the cursor stands behind the element returned
    EXPECT_EQ(a.GetItem(-1), nullptr);
    EXPECT_EQ(a.GetItem(a.Count()), nullptr);
}

struct InsertCase {
    const char* name;
    bool before;
    int reference;
    Order want;
};
const InsertCase kInserts[] = {
    {"before the first", true, 0, {7, 0, 1, 2, 3, 4}},
    {"after the last", false, 4, {0, 1, 2, 3, 4, 7}},
    {"before a middle one", true, 2, {0, 1, 7, 2, 3, 4}},
    {"after a middle one", false, 2, {0, 1, 2, 7, 3, 4}},
    {"before the last", true, 4, {0, 1, 2, 3, 7, 4}},
    {"after the first", false, 0, {0, 7, 1, 2, 3, 4}},
};

TEST_F(LinkedLists, InsertBeforeAndAfterMoveFirstOrLastOnlyAtTheEnds)
{
    for (const auto& c : kInserts) {
        Node* item = new Node(7);
        if (c.before)
            item->AddThisBeforeItem(nullptr, node[c.reference]);
        else
            item->AddThisAfterItem(nullptr, node[c.reference]);
        EXPECT_EQ(Ids(a), c.want) << c.name;
        delete item;
        EXPECT_EQ(Ids(a), (Order{0, 1, 2, 3, 4})) << c.name;
    }
}

TEST(LinkedList, RemovingKeepsFirstAndLastRight)
{
    CB_LLMgr list;
    Node only(1, &list);
    only.RemoveFromLinkedList();
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_TRUE(IsUnlinked(only));
    only.RemoveFromLinkedList();  // an unlinked element: nothing happens
    EXPECT_TRUE(IsUnlinked(only));

    Node* first = new Node(1, &list);
    Node* second = new Node(2, &list);
    first->RemoveFromLinkedList();
    EXPECT_EQ(Ids(list), Order{2});
    EXPECT_EQ(list.GetFirst(), second);
    delete first;
}

struct SwapCase {
    int x, y;
    Order wantA, wantB;
};
const SwapCase kSwaps[] = {
    {1, 2, {0, 2, 1, 3, 4}, {10, 11, 12}},   // neighbours, front one asks
    {2, 1, {0, 2, 1, 3, 4}, {10, 11, 12}},   // neighbours, back one asks
    {0, 1, {1, 0, 2, 3, 4}, {10, 11, 12}},   // neighbours at the front
    {1, 0, {1, 0, 2, 3, 4}, {10, 11, 12}},
    {3, 4, {0, 1, 2, 4, 3}, {10, 11, 12}},   // neighbours at the end
    {4, 3, {0, 1, 2, 4, 3}, {10, 11, 12}},
    {0, 4, {4, 1, 2, 3, 0}, {10, 11, 12}},   // first with last
    {4, 0, {4, 1, 2, 3, 0}, {10, 11, 12}},
    {1, 3, {0, 3, 2, 1, 4}, {10, 11, 12}},   // one apart
    {3, 3, {0, 1, 2, 3, 4}, {10, 11, 12}},   // with itself
    {0, 10, {10, 1, 2, 3, 4}, {0, 11, 12}},  // across lists, both firsts
    {10, 0, {10, 1, 2, 3, 4}, {0, 11, 12}},
    {4, 12, {0, 1, 2, 3, 12}, {10, 11, 4}},  // both lasts
    {12, 4, {0, 1, 2, 3, 12}, {10, 11, 4}},
    {0, 12, {12, 1, 2, 3, 4}, {10, 11, 0}},  // first of one, last of the other
    {2, 11, {0, 1, 11, 3, 4}, {10, 2, 12}},  // middles
    {11, 2, {0, 1, 11, 3, 4}, {10, 2, 12}},
};

TEST(LinkedListSwap, KeepsBothListsConsistentInEveryPosition)
{
    for (const auto& c : kSwaps) {
        ListPair lists;
        lists.node[c.x]->Swap(lists.node[c.y]);
        EXPECT_EQ(Ids(lists.a), c.wantA) << c.x << " with " << c.y;
        EXPECT_EQ(Ids(lists.b), c.wantB) << c.x << " with " << c.y;
        // Swapping back restores both lists.
        lists.node[c.y]->Swap(lists.node[c.x]);
        EXPECT_EQ(Ids(lists.a), (Order{0, 1, 2, 3, 4})) << c.x << " with " << c.y << " and back";
        EXPECT_EQ(Ids(lists.b), (Order{10, 11, 12})) << c.x << " with " << c.y << " and back";
    }
}

TEST(LinkedListSwap, SingleElementListsAndUnlinkedPartners)
{
    CB_LLMgr a, b;
    Node* x = new Node(1, &a);
    Node* y = new Node(2, &b);
    x->Swap(y);
    EXPECT_EQ(Ids(a), Order{2});
    EXPECT_EQ(Ids(b), Order{1});

    // An unlinked partner takes the element's place; the element leaves the list.
    Node* loose = new Node(3);
    y->Swap(loose);
    EXPECT_EQ(Ids(a), Order{3});
    EXPECT_TRUE(IsUnlinked(*y));
    delete y;
    x->Swap(nullptr);
    EXPECT_EQ(Ids(b), Order{1});
}

TEST_F(LinkedLists, LinkingAnElementThatStandsElsewhereMovesIt)
{
    node[2]->AddThisAsLastItem(&b);
    EXPECT_EQ(Ids(a), (Order{0, 1, 3, 4}));
    EXPECT_EQ(Ids(b), (Order{10, 11, 12, 2}));

    node[4]->AddThisAsFirstItem(nullptr);  // no list: stays with its owner, moves to the front
    EXPECT_EQ(Ids(a), (Order{4, 0, 1, 3}));

    node[11]->AddThisBeforeItem(nullptr, node[0]);  // the reference element's list wins
    EXPECT_EQ(Ids(a), (Order{4, 11, 0, 1, 3}));
    EXPECT_EQ(Ids(b), (Order{10, 12, 2}));

    node[0]->AddThisAfterItem(&b, node[1]);  // a neighbour as reference
    EXPECT_EQ(Ids(a), (Order{4, 11, 1, 0, 3}));
    node[1]->AddThisAfterItem(nullptr, node[1]);  // itself as reference: already there
    EXPECT_EQ(Ids(a), (Order{4, 11, 1, 0, 3}));
    node[10]->AddThisBeforeItem(nullptr, node[12]);  // already directly before it
    EXPECT_EQ(Ids(b), (Order{10, 12, 2}));
}

TEST_F(LinkedLists, BeforeOrAfterWithoutAReferenceAppendsInsteadOfOrphaningTheList)
{
    Node* item = new Node(7);
    item->AddThisBeforeItem(&a, nullptr);
    EXPECT_EQ(Ids(a), (Order{0, 1, 2, 3, 4, 7}));
    node[0]->AddThisAfterItem(nullptr, nullptr);
    EXPECT_EQ(Ids(a), (Order{1, 2, 3, 4, 7, 0}));
}

TEST_F(LinkedLists, AnElementWithoutOwnerIsRefusedWithTheInfoTrace)
{
    TraceCapture capture;
    Node loose(7), reference(8);
    loose.AddThisAsLastItem(nullptr);
    loose.AddThisAsFirstItem(nullptr);
    loose.AddThisBeforeItem(&a, &reference);  // the reference stands in no list
    loose.SetNext(node[0]);
    loose.SetPrevious(node[0]);
    EXPECT_EQ(loose.GetFirstItem(), nullptr);
    EXPECT_EQ(loose.GetLastItem(), nullptr);
    EXPECT_TRUE(IsUnlinked(loose));
    EXPECT_EQ(Ids(a), (Order{0, 1, 2, 3, 4}));
    ASSERT_EQ(gTrace.size(), 7u);
    for (const auto& line : gTrace)
        EXPECT_TRUE(IsNoOwnerInfo(line, kNoOwnerInfo)) << line;
}

TEST_F(LinkedLists, DeletingDuringIterationNeverLeavesADanglingCursor)
{
    a.SetupNextItem();
    EXPECT_EQ(a.NextItem(), node[0]);
    delete node[0];  // the element just returned: the cursor already stands on 1
    EXPECT_EQ(a.NextItem(), node[1]);
    delete node[2];  // the element under the cursor, not yet returned
    EXPECT_EQ(a.GetCursor(), node[3]);
    node[3]->RemoveFromLinkedList();
    EXPECT_EQ(a.NextItem(), node[4]);
    delete node[3];

    b.SetupNextItem();
    b.NextItem();
    b.NextItem();
    delete node[12];  // the last one under the cursor: the iteration ends
    EXPECT_EQ(b.NextItem(), nullptr);
    EXPECT_EQ(Ids(a), (Order{1, 4}));
    EXPECT_EQ(Ids(b), (Order{10, 11}));
}

TEST_F(LinkedLists, SwapKeepsTheCursorsPositionInItsList)
{
    a.SetupNextItem();
    a.NextItem();
    a.NextItem();                 // a's cursor stands on 2
    node[2]->Swap(node[11]);      // 11 takes 2's place in a
    EXPECT_EQ(a.NextItem(), node[11]);
    EXPECT_EQ(a.NextItem(), node[3]);
}

TEST_F(LinkedLists, CursorGuardRestoresTheCallersPosition)
{
    a.SetupNextItem();
    a.NextItem();  // the caller's cursor stands on 1
    {
        CB_LLArraySetupNextItem outer(&a);
        EXPECT_EQ(a.NextItem(), node[0]);  // the guarded search starts at the first
        {
            CB_LLArraySetupNextItem inner(&a);
            EXPECT_EQ(a.Count(), 5);
        }
        EXPECT_EQ(a.NextItem(), node[1]);  // the inner guard gave back the outer position
    }
    EXPECT_EQ(a.NextItem(), node[1]);
}

TEST_F(LinkedLists, CursorGuardFollowsElementsDeletedOrSwappedAwayDuringTheSearch)
{
    a.SetupNextItem();
    a.NextItem();  // the caller's cursor stands on 1
    {
        CB_LLArraySetupNextItem guard(&a);
        delete node[1];  // the saved cursor's element goes
        EXPECT_EQ(guard.GetSavedCursor(), node[2]);
    }
    EXPECT_EQ(a.NextItem(), node[2]);  // the caller continues with the successor
    {
        CB_LLArraySetupNextItem guard(&a);
        node[3]->Swap(node[10]);  // the saved cursor's element moves to b
    }
    EXPECT_EQ(a.NextItem(), node[10]);
    EXPECT_EQ(a.NextItem(), node[4]);
}

TEST(LinkedList, CursorGuardOutlivingItsListDoesNothing)
{
    auto* list = new CB_LLMgr;
    new Node(1, list);
    CB_LLArraySetupNextItem guard(list);
    delete list;  // the guard must not write into the freed list when it ends
    EXPECT_EQ(guard.GetSavedCursor(), nullptr);
    CB_LLArraySetupNextItem none(nullptr);
}

TEST_F(LinkedLists, DeleteLinkedListCountsFromTheFront)
{
    gDestroyed = 0;
    a.DeleteLinkedList(2);
    EXPECT_EQ(gDestroyed, 2);
    EXPECT_EQ(Ids(a), (Order{2, 3, 4}));
    a.DeleteLinkedList(0);
    EXPECT_EQ(Ids(a), (Order{2, 3, 4}));
    a.DeleteLinkedList(10);  // stops when the list is empty
    EXPECT_EQ(gDestroyed, 5);
    EXPECT_EQ(Ids(a), Order{});
    b.DeleteLinkedList(-1);
    EXPECT_EQ(gDestroyed, 8);
}

// Deleting all elements at once deletes them first to last and leaves the list empty and
// usable, its cursor and a guard's saved cursor null as they end when elements leave one by
// one.
TEST_F(LinkedLists, DeletingAllAtOnceEmptiesTheListAndItsCursors)
{
    std::vector<int> order;
    struct Noted : Node {
        Noted(int id, CB_LLMgr* list, std::vector<int>& order) : Node(id, list), mOrder(order) {}
        ~Noted() override { mOrder.push_back(mId); }
        std::vector<int>& mOrder;
    };
    CB_LLMgr list;
    for (int id : {5, 6, 7})
        new Noted(id, &list, order);
    list.SetupNextItem();
    list.NextItem();
    {
        CB_LLArraySetupNextItem guard(&list);
        list.NextItem();
        list.DeleteUnwatchedElements();
        EXPECT_EQ(guard.GetSavedCursor(), nullptr);
    }
    EXPECT_EQ(order, (Order{5, 6, 7}));
    EXPECT_EQ(Ids(list), Order{});
    EXPECT_EQ(list.GetCursor(), nullptr);
    new Node(8, &list);
    EXPECT_EQ(Ids(list), Order{8});
}

TEST(LinkedList, DestroyingTheOwnerDeletesEveryElement)
{
    gDestroyed = 0;
    {
        CB_LLMgr list;
        for (int i = 0; i < 4; ++i)
            new Node(i, &list);
    }
    EXPECT_EQ(gDestroyed, 4);
}

// The debug pair follows the same rules without the framework's base class.
TEST(LinkedListDebug, LinksIteratesAndDeletesLikeThePlainPair)
{
    gDestroyed = 0;
    {
        CB_LLMgrDebug list;
        std::map<int, DebugNode*> node;
        for (int id : {1, 2, 3})
            node[id] = new DebugNode(id, &list);
        node[0] = new DebugNode(0, &list, 0);
        EXPECT_EQ(Ids(list), (Order{0, 1, 2, 3}));
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(list.GetItem(1), node[1]);
        delete node[2];  // under the cursor
        EXPECT_EQ(list.NextItem(), node[3]);
        EXPECT_EQ(list.GetItem(3), nullptr);

        node[0]->Swap(node[1]);
        EXPECT_EQ(Ids(list), (Order{1, 0, 3}));
        node[3]->Swap(node[1]);
        EXPECT_EQ(Ids(list), (Order{3, 0, 1}));

        CB_LLMgrDebug other;
        node[0]->AddThisAsLastItem(&other);  // moves it out of list
        EXPECT_EQ(Ids(list), (Order{3, 1}));
        EXPECT_EQ(Ids(other), Order{0});
        node[3]->Swap(node[0]);
        EXPECT_EQ(Ids(list), (Order{0, 1}));
        EXPECT_EQ(Ids(other), Order{3});
        list.DeleteLinkedList(1);
        EXPECT_EQ(Ids(list), Order{1});
    }
    EXPECT_EQ(gDestroyed, 4);
}

TEST(LinkedListDebug, MissingOwnerNamesTheDebugSource)
{
    TraceCapture capture;
    DebugNode loose(1);
    EXPECT_EQ(loose.GetFirstItem(), nullptr);
    loose.AddThisAsLastItem(nullptr);
    EXPECT_TRUE(IsUnlinked(loose));
    ASSERT_EQ(gTrace.size(), 2u);
    EXPECT_TRUE(IsNoOwnerInfo(gTrace[0], kNoOwnerInfoDebug)) << gTrace[0];
}

}  // namespace
