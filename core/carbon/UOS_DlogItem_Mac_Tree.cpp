// UOS_DlogItem_Mac_Tree.cpp — COS_DlogItem_Mac_Tree: a one-column tree of texts on a data
// browser, whose nodes join the browser when their parent opens.
#include <algorithm>
#include <new>

#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"

namespace {

const DataBrowserPropertyID kTreeColumn = 1024;   // the browser keeps numbers below for its own

// Finds the tree from the browser control that a callback receives. The result is null once the
// destructor has cleared the property, so callers test it.
COS_DlogItem_Mac_Tree* TreeOf(ControlRef browser)
{
    return static_cast<COS_DlogItem_Mac_Tree*>(ZIM_ControlItem(browser));
}

OSStatus TreeData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                  DataBrowserItemDataRef data, Boolean setValue)
{
    COS_DlogItem_Mac_Tree* tree = TreeOf(browser);
    // The browser may only read: a request to store a value is refused, so texts change through
    // SetItemTextOW.
    if (tree == nullptr || setValue)
        return errDataBrowserPropertyNotSupported;
    // Holds for every item alike, so it is answered without searching the tree.
    if (property == kDataBrowserItemIsSelectableProperty)
        return SetDataBrowserItemDataBooleanValue(data, true);
    // The browser's item ID is the address of the node. NodeOf confirms that the tree still holds
    // it before anything is read from it.
    CMac_DlogItem_Tree_Item* node = tree->NodeOf(static_cast<long>(item));
    if (node == nullptr)
        return errDataBrowserItemNotFound;
    if (property == kTreeColumn)
        return SetDataBrowserItemDataText(data, node->mText);
    // A node counts as a container while it has children, which is what lets the user open it.
    // InsertItemOW therefore has the browser ask again after a first child.
    if (property == kDataBrowserItemIsContainerProperty)
        return SetDataBrowserItemDataBooleanValue(data, !node->mChildren.empty());
    return errDataBrowserPropertyNotFound;
}

void TreeNotification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message)
{
    COS_DlogItem_Mac_Tree* tree = TreeOf(browser);
    if (tree == nullptr)
        return;
    // Null for an ID the tree does not hold. The select calls accept that, but opening needs a
    // real node and tests for it.
    CMac_DlogItem_Tree_Item* node = tree->NodeOf(static_cast<long>(item));
    switch (message) {
    case kDataBrowserItemSelected:
        tree->NoteSelected(node);
        break;
    case kDataBrowserItemDeselected:
        tree->NoteDeselected(node);
        break;
    case kDataBrowserContainerOpened:
        // The browser learns of the children only now; until its parent opens, a child exists in
        // the tree alone.
        if (node != nullptr)
            tree->AddChildrenToBrowser(node);
        break;
    default:
        break;
    }
}

}  // namespace

// Each node owns its text reference. The children are held by unique_ptr, so deleting a node takes
// its whole subtree along.
CMac_DlogItem_Tree_Item::~CMac_DlogItem_Tree_Item()
{
    if (mText != nullptr)
        CFRelease(mText);
}

COS_DlogItem_Mac_Tree::~COS_DlogItem_Mac_Tree()
{
    // Late callbacks find no item; the nodes go with the tree.
    ZIM_ClearItemProperty(mControl);
    mTop.clear();
}

short COS_DlogItem_Mac_Tree::CreateOW(char*, long, long, long top, long left, long bottom, long right)
{
    Rect frame{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
               static_cast<short>(right)};
    OSStatus err = CreateDataBrowserControl(GetWindowRef(), &frame, kDataBrowserListView, &mControl);
    if (err != noErr) {
        // The other methods test mControl for null, so a failed creation must leave it null. The
        // tree then works without a browser.
        mControl = nullptr;
        return static_cast<short>(err);
    }
    AdvanceKeyboardFocus(GetWindowRef());
    SetDataBrowserHasScrollBars(mControl, true, true);
    SetDataBrowserTableViewRowHeight(mControl, 10);
    SetDataBrowserSortOrder(mControl, kDataBrowserOrderIncreasing);
    SetDataBrowserSelectionFlags(mControl, kDataBrowserSelectOnlyOne);
    SetDataBrowserListViewUsePlainBackground(mControl, false);
    DataBrowserCallbacks callbacks = ZIM_ListCallbacks(TreeData, ZIM_KeepAddedOrder, TreeNotification);
    SetDataBrowserCallbacks(mControl, &callbacks);
    // Stores the item with the control. TreeOf depends on it, so callbacks that come before this
    // line find no tree and return early.
    ZIM_TagItemControl(this);

    DataBrowserListViewColumnDesc desc{};
    desc.propertyDesc = {kTreeColumn, kDataBrowserTextType, kDataBrowserListViewSelectionColumn};
    desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    Rect bounds{};
    GetControlBounds(mControl, &bounds);
    // Minimum and maximum are equal, which fixes the single column at the width of the control.
    desc.headerBtnDesc.minimumWidth = static_cast<UInt16>(bounds.right - bounds.left);
    desc.headerBtnDesc.maximumWidth = desc.headerBtnDesc.minimumWidth;
    desc.headerBtnDesc.titleString = CFSTR("");
    desc.headerBtnDesc.btnFontStyle.flags = kControlUseFontMask;
    desc.headerBtnDesc.btnFontStyle.font = kControlFontViewSystemFont;
    AddDataBrowserListViewColumn(mControl, &desc, kDataBrowserListViewAppendColumn);
    // Puts the disclosure triangles in the text column, which must have been added before this
    // call.
    SetDataBrowserListViewDisclosureColumn(mControl, kTreeColumn, false);
    // The tree starts empty: its dialog inserts the nodes it shows.
    return 0;
}

// Searches depth first and compares addresses without reading through node, so it can be asked
// about a node that no longer exists. An unknown address costs a walk through the entire tree.
bool COS_DlogItem_Mac_Tree::Holds(const std::vector<std::unique_ptr<CMac_DlogItem_Tree_Item>>& nodes,
                                  const CMac_DlogItem_Tree_Item* node) const
{
    for (const auto& n : nodes)
        if (n.get() == node || Holds(n->mChildren, node))
            return true;
    return false;
}

// The gate for IDs that come from the browser or the dialog: 0 and addresses outside the tree give
// null. Use it before turning a long into a node.
CMac_DlogItem_Tree_Item* COS_DlogItem_Mac_Tree::NodeOf(long id)
{
    auto* node = reinterpret_cast<CMac_DlogItem_Tree_Item*>(id);
    return node != nullptr && Holds(mTop, node) ? node : nullptr;
}

long COS_DlogItem_Mac_Tree::InsertItemOW(char* text, long parent, long data)
{
    // Parent 0 asks for a top-level node. Another value must name a node of this tree, or nothing
    // is inserted and the result is 0.
    CMac_DlogItem_Tree_Item* up = parent != 0 ? NodeOf(parent) : nullptr;
    if (parent != 0 && up == nullptr)
        return 0;
    auto node = std::unique_ptr<CMac_DlogItem_Tree_Item>(new (std::nothrow) CMac_DlogItem_Tree_Item);
    if (node == nullptr)
        return 0;
    node->mText = CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
    node->mData = data;
    node->mParent = up;
    CMac_DlogItem_Tree_Item* made = node.get();
    // Must be read before push_back, after which the parent is no longer empty.
    bool wasLeaf = up != nullptr && up->mChildren.empty();
    (up != nullptr ? up->mChildren : mTop).push_back(std::move(node));
    if (mControl != nullptr) {
        DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(made);
        DataBrowserItemID container = reinterpret_cast<DataBrowserItemID>(up);
        DataBrowserItemState state = 0;
        // Top-level nodes have no parent that could open, so they join the browser at once.
        if (up == nullptr) {
            AddDataBrowserItems(mControl, kDataBrowserNoItem, 1, &id, static_cast<DataBrowserPropertyID>(made->mFlags));
        } else if (wasLeaf) {
            // The parent becomes a container: the browser asks again.
            UpdateDataBrowserItems(mControl, reinterpret_cast<DataBrowserItemID>(up->mParent), 1, &container, 0,
                                   kDataBrowserItemNoProperty);
        } else if (GetDataBrowserItemState(mControl, container, &state) == noErr &&
                   (state & kDataBrowserContainerIsOpen) != 0) {
            // An open parent will not send another opened message, so the child is added here.
            // Under a closed parent nothing is added, and AddChildrenToBrowser does it on opening.
            AddDataBrowserItems(mControl, container, 1, &id, static_cast<DataBrowserPropertyID>(made->mFlags));
        }
    }
    // The address doubles as the handle for the dialog and as the browser's item ID. It is valid
    // until the node or one of its ancestors is deleted.
    return reinterpret_cast<long>(made);
}

void COS_DlogItem_Mac_Tree::AddChildrenToBrowser(CMac_DlogItem_Tree_Item* node)
{
    DataBrowserItemID container = reinterpret_cast<DataBrowserItemID>(node);
    // Adding items can make the browser call back, so the loop runs over its own list and not over
    // mChildren.
    std::vector<CMac_DlogItem_Tree_Item*> children;
    for (const auto& child : node->mChildren)
        children.push_back(child.get());
    for (CMac_DlogItem_Tree_Item* child : children) {
        DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(child);
        AddDataBrowserItems(mControl, container, 1, &id, static_cast<DataBrowserPropertyID>(child->mFlags));
    }
}

long COS_DlogItem_Mac_Tree::GetItemDataOW(long node)
{
    CMac_DlogItem_Tree_Item* n = NodeOf(node);
    // An unknown node gives 0, which cannot be told from a stored 0.
    return n != nullptr ? n->mItemData : 0;
}

short COS_DlogItem_Mac_Tree::SetItemDataOW(long node, long value)
{
    if (CMac_DlogItem_Tree_Item* n = NodeOf(node))
        n->mItemData = value;
    return 1;
}

short COS_DlogItem_Mac_Tree::GetItemTextOW(long node, CString& text)
{
    CMac_DlogItem_Tree_Item* n = NodeOf(node);
    // For an unknown node the caller's string is left as it was.
    if (n == nullptr)
        return 0;
    char bytes[1024] = {};
    if (n->mText != nullptr)
        CFStringGetCString(n->mText, bytes, sizeof bytes, kCFStringEncodingMacRoman);
    text.Set(bytes);
    return 0;
}

short COS_DlogItem_Mac_Tree::SetItemTextOW(long node, char* text)
{
    CMac_DlogItem_Tree_Item* n = NodeOf(node);
    if (n == nullptr)
        return 0;
    // The node owns its text, so the old reference is released before the pointer is replaced.
    if (n->mText != nullptr)
        CFRelease(n->mText);
    n->mText = CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(n);
    // Names only the text column as changed, so the browser asks TreeData for the new text.
    if (mControl != nullptr)
        UpdateDataBrowserItems(mControl, kDataBrowserNoItem, 1, &id, 0, kTreeColumn);
    return 0;
}

// Clears the selection pointers that point to the node or into its subtree. It must run while the
// node is still alive, because Holds walks its children.
void COS_DlogItem_Mac_Tree::Forget(CMac_DlogItem_Tree_Item* node)
{
    if (mSelected != nullptr && (mSelected == node || Holds(node->mChildren, mSelected)))
        mSelected = nullptr;
    if (mPrevious != nullptr && (mPrevious == node || Holds(node->mChildren, mPrevious)))
        mPrevious = nullptr;
}

short COS_DlogItem_Mac_Tree::DeleteAllItemsOW()
{
    // A count of 0 with no list removes all items. The browser is emptied while the nodes still
    // exist, so callbacks during the removal can look them up.
    if (mControl != nullptr)
        RemoveDataBrowserItems(mControl, kDataBrowserNoItem, 0, nullptr, 0);
    mTop.clear();
    mSelected = mPrevious = nullptr;
    return 0;
}

// The order matters: first out of the browser, then out of the selection pointers, and last out of
// the tree, which frees the node.
short COS_DlogItem_Mac_Tree::DeleteItemOW(long node)
{
    CMac_DlogItem_Tree_Item* n = NodeOf(node);
    if (n == nullptr)
        return 0;
    DataBrowserItemState state = 0;
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(n);
    // A node whose parent was never opened is not in the browser. The state query fails for it and
    // the removal is skipped.
    if (mControl != nullptr && GetDataBrowserItemState(mControl, id, &state) == noErr)
        RemoveDataBrowserItems(mControl, reinterpret_cast<DataBrowserItemID>(n->mParent), 1, &id, 0);
    Forget(n);
    // The owning list is found through n->mParent before the erase, since n must not be read once
    // it is freed.
    auto& siblings = n->mParent != nullptr ? n->mParent->mChildren : mTop;
    // Erasing the unique_ptr frees the node with its subtree. The lambda compares addresses only
    // and does not read through n.
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [n](const std::unique_ptr<CMac_DlogItem_Tree_Item>& s) { return s.get() == n; }),
                   siblings.end());
    return 0;
}

short COS_DlogItem_Mac_Tree::SelectItemOW(long node, short)
{
    CMac_DlogItem_Tree_Item* n = NodeOf(node);
    if (n == nullptr || mControl == nullptr)
        return 0;
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(n);
    return static_cast<short>(SetDataBrowserSelectedItems(mControl, 1, &id, kDataBrowserItemsToggle));
}

long COS_DlogItem_Mac_Tree::GetParentItemOW(long node)
{
    CMac_DlogItem_Tree_Item* n = NodeOf(node);
    // 0 stands both for a top-level node and for one the tree does not hold.
    return n != nullptr ? reinterpret_cast<long>(n->mParent) : 0;
}

void COS_DlogItem_Mac_Tree::NoteSelected(CMac_DlogItem_Tree_Item* node)
{
    // The old selection moves to mPrevious before it is overwritten: after node A and then node B,
    // mSelected is B and mPrevious is A.
    mPrevious = mSelected;
    mSelected = node;
}

void COS_DlogItem_Mac_Tree::NoteDeselected(CMac_DlogItem_Tree_Item* node)
{
    if (node == mPrevious)
        mSelected = nullptr;
}
