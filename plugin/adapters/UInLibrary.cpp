// UInLibrary.cpp — CInLibrary: library items by name, placing and storing them, and copying
// a page's content from another document.
#include "InLibrary.h"

#include <string>

#include "CSFile.h"
#include "CSSequencePtr.h"
#include "IOS_FixedValue.h"
#include "IOS_String.h"
#include "InBox.h"
#include "InDocument.h"
#include "InItemHelpers.h"
#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "InPictureGeometry.h"
#include "InSpecial.h"
#include "InSpreadAndPages.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"

// Looks up, stores, replaces, deletes and places library items by name, and copies the content of
// a page from another document. Names arrive as system strings and are compared as host strings
// with the assets' UTF-8 names, library by library, so the first match wins when names repeat.
// Items are stored from a duplicate of the selection and placed into the front document, with a
// settable text step run over first text frames on each way. CopyItem and
// CopyPageContentFromDocument leave their result in mCopied, which GetSize measures and
// NextCopyBox walks.
CInLibraryTextSteps CInLibrary::sTextSteps;

namespace {

// The items an iterator takes as text frames that start their story's thread.
constexpr long kFirstTextFrames = kSpecialText | kSpecialFirstOfThread;

// Turns a caller's name into the form that asset names are compared in. Storing goes back through
// GetUTF8, which matches the FromUTF8 that lookups apply to asset names.
lh::HostString NameOf(const char* name)
{
    lh::HostString text = lh::HostString::FromSystem(name);
    text.SetTranslatable(false);
    return text;
}

// The first asset of that name in library and then asset order; false when none has it.
bool FindAsset(const lh::HostString& name, lh::Library** library, lh::LibraryAssetID* id)
{
    for (long l = 0; l < lh::OpenLibraryCount(); ++l) {
        lh::Library* open = lh::OpenLibraryAt(l);
        for (const lh::LibraryAsset& asset : open->Assets())
            if (lh::HostString::FromUTF8(asset.name) == name) {
                *library = open;
                *id = asset.id;
                return true;
            }
    }
    return false;
}

}  // namespace

// Returns 0 once the library is open and -1 for a null path, a path that does not resolve or a
// file that will not open as a library. The id is optional and is derived from the library's own
// reference, not from a document.
short CInLibrary::Open(char* path, long* id)
{
    CSFile file;
    if (path == nullptr || !AbsolutePathToSysFile(lh::HostString::FromSystem(path), file))
        return -1;
    std::string error;
    lh::Library* library = lh::OpenLibraryFile(file.path, &error);
    if (library == nullptr)
        return -1;
    if (id != nullptr)
        *id = inGetBoxID(library->GetRef());
    return 0;
}

// Fails only without an open library or a target. Open libraries that hold no assets give 0 and
// leave names untouched.
short CInLibrary::GetAllItemNames(IOS_String* names)
{
    if (lh::OpenLibraryCount() == 0 || names == nullptr)
        return -1;
    for (long l = 0; l < lh::OpenLibraryCount(); ++l)
        for (const lh::LibraryAsset& asset : lh::OpenLibraryAt(l)->Assets()) {
            // The converted name is held in a local so that the pointer passed to Add stays valid
            // during the call.
            std::string system = lh::HostString::FromUTF8(asset.name).GrabCString();
            names->Add(system.data());
            names->AddRow();
        }
    return 0;
}

// Rebuilds the snapshot that ReplaceItem and DeleteItem search. The entries hold plain library
// pointers, so refill it before each use rather than keep it across calls. It needs a front
// document as well as an open library, and reports failure as 1, not -1.
short CInLibrary::CollectAll()
{
    mItems.clear();
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (view == nullptr || view->document == nullptr || lh::OpenLibraryCount() == 0)
        return 1;
    for (long l = 0; l < lh::OpenLibraryCount(); ++l) {
        lh::Library* library = lh::OpenLibraryAt(l);
        for (const lh::LibraryAsset& asset : library->Assets())
            mItems.push_back({library, asset.id, lh::HostString::FromUTF8(asset.name)});
    }
    return 0;
}

lh::ErrorCode CInLibrary::CopyPageItemsFromLib(const lh::HostString& name, lh::UIDList& out)
{
    lh::LayoutView* view = inQueryFrontLayoutData();
    lh::Library* library = nullptr;
    lh::LibraryAssetID id = 0;
    if (view == nullptr || view->document == nullptr || !FindAsset(name, &library, &id))
        return lh::kFailure;
    inLayoutDeselectAll();
    std::vector<lh::UID> placed;
    lh::ErrorCode err = lh::PlaceAssetInView(*library, id, *view, &placed);
    // The list is filled whatever PlaceAssetInView returned, so callers must check the error
    // before they use it, as CopyItem does.
    out = lh::UIDList(view->document, placed);
    return err;
}

// Expands a copy of the list, so the caller's list stays as passed, and runs step on each item
// that passes the first-frame test. The result is 1 if at least one step returned 1; a hit does
// not end the loop, so later frames are still handled. A null step changes nothing and gives 0.
short CInLibrary::ForEachFirstTextFrame(const lh::UIDList& items, short (*step)(const lh::UIDRef&))
{
    lh::UIDList expanded = items;
    CInSpecial::ExpandItems(expanded, 1);
    CInSpecial test;
    test.Initalize(1, 1, 1, kFirstTextFrames);
    short any = 0;
    for (lh::UID item : expanded.UIDs())
        if (test.CheckValidItem(item) == 1 && step != nullptr && step({expanded.GetDataBase(), item}) == 1)
            any = 1;
    return any;
}

short CInLibrary::ConvertTolvToHiddenLinks(const lh::UIDList& items)
{
    return ForEachFirstTextFrame(items, sTextSteps.tagsToHiddenLinks);
}

// Runs the text step on duplicates, so the user's own items keep their text as it is. On success
// the caller owns the duplicates in copies and has to delete them; selection returns the originals
// so that they can be selected again.
lh::ErrorCode CInLibrary::ConvertHiddenLinksToTolv(lh::UIDList& copies, lh::UIDList& selection)
{
    CInLayoutHelpers helpers;
    helpers.GetCurSelection(selection);
    // An empty selection counts as success and leaves copies as the caller passed it.
    if (selection.IsEmpty())
        return 0;
    lh::LayoutView* view = inQueryFrontLayoutData();
    lh::UIDRef target = view == nullptr ? lh::UIDRef() : lh::UIDRef{view->document, view->ActiveSpreadLayer()};
    CSSequencePtr sequence(1);
    CInDocument document;
    lh::ErrorCode err = document.ProcessDuplicateCmd(selection, target);
    copies = err == lh::kSuccess ? document.GetCopyList() : lh::UIDList();
    if (err == lh::kSuccess)
        ForEachFirstTextFrame(copies, sTextSteps.hiddenLinksToTags);
    // The sequence takes the duplicate's result only; what the text steps return does not affect
    // it.
    sequence.SetState(err);
    return err;
}

short CInLibrary::AddLibraryItem(lh::Library* library, char* name)
{
    lh::LayoutView* view = inQueryFrontLayoutData();
    if (library == nullptr || name == nullptr || view == nullptr || view->document == nullptr)
        return -1;
    lh::UIDList copies, selection;
    lh::ErrorCode err = ConvertHiddenLinksToTolv(copies, selection);
    if (err != lh::kSuccess)
        return static_cast<short>(err);
    inLayoutSelection(copies, 1);
    std::vector<lh::LibraryAssetID> ids;
    lh::ErrorCode stored = lh::StoreSelectionInLibrary(*library, &ids);
    // The originals are selected again before the duplicates are deleted, and the store result is
    // tested only after that. A failed store therefore still removes the duplicates and restores
    // the selection.
    inLayoutSelection(selection, 1);
    if (!copies.IsEmpty())
        inDeleteBoxes(copies);
    if (stored != lh::kSuccess)
        return 1;
    if (!ids.empty()) {
        if (library->SetAssetName(ids.front(), NameOf(name).GetUTF8()) != lh::kSuccess)
            return -1;
        library->UpdateAsset(ids.front());
    }
    return 0;
}

// New items go to the first open library, and every failure code of AddLibraryItem becomes -1.
short CInLibrary::AddItem(char* name)
{
    if (lh::OpenLibraryCount() == 0)
        return -1;
    return AddLibraryItem(lh::OpenLibraryAt(0), name) == 0 ? 0 : -1;
}

short CInLibrary::ReplaceItem(char* name)
{
    if (name == nullptr || CollectAll() != 0)
        return -1;
    lh::HostString wanted = NameOf(name);
    for (const CInLibItem& item : mItems)
        if (item.name == wanted) {
            // The selection is stored before the old item goes, so that a replace that stores
            // nothing (no selection, a failed duplicate) keeps the item it was to replace.
            if (AddLibraryItem(item.library, name) != 0)
                return -1;
            // For a moment two assets may share the name. Removal goes by the id taken in the
            // snapshot before the store, so it hits the old asset and not the new one.
            return item.library->RemoveAsset(item.id) == lh::kSuccess ? 0 : -1;
        }
    return -1;
}

// Asks the open libraries directly and needs no front document, unlike DeleteItem and ReplaceItem.
short CInLibrary::ExistItem(char* name)
{
    lh::Library* library = nullptr;
    lh::LibraryAssetID id = 0;
    return name != nullptr && FindAsset(NameOf(name), &library, &id) ? 1 : 0;
}

short CInLibrary::DeleteItem(char* name)
{
    if (name == nullptr || CollectAll() != 0)
        return -1;
    lh::HostString wanted = NameOf(name);
    for (const CInLibItem& item : mItems)
        if (item.name == wanted)
            return item.library->RemoveAsset(item.id) == lh::kSuccess ? 0 : -1;
    // A name that is not found counts as deleted, whereas ReplaceItem fails on it. When a name
    // repeats, one call removes only the first match.
    return 0;
}

void CInLibrary::SetCopied(const lh::UIDList& items)
{
    mCopied = items;
    // The document is remembered by handle, so CopiedDocument can look it up afresh instead of
    // relying on the database pointer inside the list.
    mCopiedDocument = inGetDocumentHandle(items.GetDataBase());
}

lh::Database* CInLibrary::CopiedDocument() const
{
    // The copied items may outlive their document: a closed document's database is gone.
    return mCopiedDocument == 0 || mCopiedDocument == -1 ? nullptr : inGetDocumentByHandle(mCopiedDocument);
}

short CInLibrary::CopyItem(char* name, long page, IOS_FixedValue* x, IOS_FixedValue* y)
{
    if (name == nullptr || x == nullptr || y == nullptr)
        return -1;
    // The sequence stays in its error state until the copy has succeeded: a copy that ends
    // early is discarded by the host, with the sequence of any caller that holds it.
    CSSequencePtr sequence(1);
    lh::UIDList placed;
    lh::ErrorCode err = CopyPageItemsFromLib(NameOf(name), placed);
    SetCopied(err == lh::kSuccess ? placed : lh::UIDList());
    if (err != lh::kSuccess)
        return -1;
    ConvertTolvToHiddenLinks(mCopied);
    CInSpreadAndPages pages;
    pages.Initalize(-1);
    lh::UIDRef spread, pageRef;
    long index = 0;
    lh::PMRect pageBounds;
    // If the page or its bounds cannot be had, the move is skipped and err stays at success, so
    // the items remain where they were placed.
    if (pages.GetPageDetails(spread, pageRef, index, page) == 0 && CInBox::StrokeBounds(*pageRef.db, pageRef.uid, &pageBounds)) {
        lh::PMRect items = inGetItemsBounds(mCopied);
        // The shift takes the items' joint top left corner to x, y measured from the page corner.
        // With the page's left at 100, the items' left at 130 and x at 20, the shift is 100 - 130
        // + 20 = -10, which puts them at 120.
        lh::PMPoint delta{pageBounds.left - items.left + x->GetAsDouble(), pageBounds.top - items.top + y->GetAsDouble()};
        err = inMoveRelativeCmd(mCopied, delta);
    }
    sequence.SetState(err);
    if (err != lh::kSuccess) {
        SetCopied(lh::UIDList());  // rolled back with the sequence
        return -1;
    }
    return 0;
}

// Call this before walking a new copy, because SetCopied does not reset the position. After a walk
// over three items the position is 3, and a following copy of two items would end at once.
short CInLibrary::SetupNextCopyBox()
{
    mPosition = 0;
    return 0;
}

// Returns 0 at the end of the list, and goes on returning 0 until SetupNextCopyBox is called.
long CInLibrary::NextCopyBox()
{
    if (mPosition < 0 || mPosition >= mCopied.Length())
        return 0;
    return mCopied.At(mPosition++);
}

// Measures the joint bounds of the last copy from the corner of the page that owns its first item.
// Items from 120 to 180 on a page whose left is 100 give left 20 and width 60. With nothing
// copied, all four values are 0 and the call succeeds.
short CInLibrary::GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* width, IOS_FixedValue* height)
{
    if (top == nullptr || left == nullptr || width == nullptr || height == nullptr)
        return -1;
    if (mCopied.IsEmpty()) {
        for (IOS_FixedValue* measure : {top, left, width, height})
            measure->SetWithDouble(0);
        return 0;
    }
    lh::Database* db = CopiedDocument();
    // The user may have closed the document or deleted the item since the copy, so both are
    // checked before the item is used.
    if (db == nullptr || !db->Exists(mCopied.At(0)))
        return -1;
    lh::UID page = lh::OwnerPage(*db, mCopied.At(0));
    lh::PMRect pageBounds;
    if (db->GetClass(page) != lh::kPageClass || !CInBox::StrokeBounds(*db, page, &pageBounds))
        return -1;
    lh::PMRect items = inGetItemsBounds(mCopied);
    top->SetWithDouble(items.top - pageBounds.top);
    left->SetWithDouble(items.left - pageBounds.left);
    width->SetWithDouble(items.Width());
    height->SetWithDouble(items.Height());
    return 0;
}

short CInLibrary::CopyPageContentFromDocument(char* path, long page, long, IOS_FixedValue* top, IOS_FixedValue* left,
                                              IOS_IntArray* boxes)
{
    lh::Application& app = lh::Application::Get();
    lh::Database* front = inGetFrontDocument();
    if (front == nullptr)
        return -1;
    CInDocument document;
    long handle = 0;
    long open = app.DocumentCount();
    if (document.OpenDocument(path, 0, &handle) != 0)
        return -1;
    // Only a document opened here is copied from and closed again: a library file answers
    // its library's UID, which may happen to be the handle of a document the user has open.
    lh::Database* opened = inGetDocumentByHandle(handle);
    // The count must have risen by exactly one, for example from 2 to 3. Otherwise the function
    // leaves without closing anything, since the document found may be one the user is working in.
    if (opened == nullptr || opened == front || app.DocumentCount() != open + 1)
        return -1;
    // The walk and the copy below are not told which document to use, so the opened one is brought
    // to the front first.
    app.SetFrontDocument(opened);

    CInSpecial walk;
    walk.Initalize(page, page, 1, kSpecialRaw);
    lh::UIDList items(opened);
    while (walk.Nextbox() != 0)
        if (CInLayoutHelpers::ValidBoxid(*opened, static_cast<lh::UID>(walk.GetCurBox())))
            items.Append(static_cast<lh::UID>(walk.GetCurBox()));
    // Several items are grouped so that they travel as one pasted box and keep their positions
    // relative to each other. A lone item is just selected.
    lh::ErrorCode err = items.Length() == 1 ? inLayoutSelection(items, 1) : inGroupItems(items);
    CInLayoutHelpers helpers;
    if (err == 0)
        err = helpers.Copy();
    // From here on errors fall through instead of returning, so that the closing steps at the end
    // are always reached.
    if (err == 0) {
        app.SetFrontDocument(front);
        err = helpers.Paste();
    }
    if (err == 0) {
        long pasted = helpers.GetCurBox();
        CInBox box;
        err = box.Initalize(pasted);
        if (err == 0)
            err = box.MoveTo(top, left);
        if (err == 0) {
            lh::UIDList copied(front, {static_cast<lh::UID>(pasted)});
            // The group is taken apart only after the move, so that one MoveTo places everything.
            // The test is needed because a lone item was never grouped.
            if (inIsGroup(*front, static_cast<lh::UID>(pasted)))
                err = inUnGroupItems(copied, &copied);
            if (err == 0) {
                // Reached only when every step worked. After a failure the previous mCopied and
                // the caller's boxes stay unchanged, whereas a failed CopyItem empties mCopied.
                SetCopied(copied);
                inUIDListToIntArray(mCopied, boxes);
            }
        }
    }
    app.CloseDocument(opened);
    // Needed on the failure path too, where a failed copy leaves the opened document in front.
    app.SetFrontDocument(front);
    return static_cast<short>(err);
}
