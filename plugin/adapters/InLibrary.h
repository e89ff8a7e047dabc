// InLibrary.h — CInLibrary, the host's object libraries (object identifier 12): the names of
// every item of the open libraries, placing a named item on a page, storing the selection as
// a named item, replacing, testing and deleting items, and copying the content of a page of
// another document. Names cross as 8-bit text in the system encoding.
//
// Items keep the plug-in's links as visible link tags: a stored selection has its hidden
// links turned into tags on duplicates, and a placed item has its tags turned back into
// hidden links, through the text steps that the plug-in's text adapters install.
#pragma once
#include <cstdint>
#include <vector>

#include "IOS_Library.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHLibraries.h"

// One asset of an open library.
struct CInLibItem {
    lh::Library* library = nullptr;
    lh::LibraryAssetID id = 0;
    lh::HostString name;
};

// What is done to each text frame (the first of its story's thread) of stored and placed
// items; a step not installed leaves the frame as it is.
struct CInLibraryTextSteps {
    // Removes the zero-width no-break spaces of the frame's text and turns its visible link
    // tags into hidden links: 1 when the frame had tags, else 0.
    short (*tagsToHiddenLinks)(const lh::UIDRef& frame) = nullptr;
    // Replaces the hidden links of the frame's text by visible link tags.
    short (*hiddenLinksToTags)(const lh::UIDRef& frame) = nullptr;
};

class CInLibrary final : public IOS_Library {
public:
    void Release() override { delete this; }
    // Every item name of every open library, in library and then asset order, one row each:
    // 0; -1 with no open library.
    short GetAllItemNames(IOS_String* names) override;
    // Places the first item of that name and moves it so that its top-left corner lands at
    // (x, y) points from the top-left corner of the page (left where the host placed it when
    // the page does not exist): 0, or -1 (the placing rolled back).
    short CopyItem(char* name, long page, IOS_FixedValue* x, IOS_FixedValue* y) override;
    short SetupNextCopyBox() override;
    // The next copied item, 0 at the end.
    long NextCopyBox() override;
    // The copied items' bounds, top and left from the top-left corner of the first item's
    // page: 0 (four zeros with no copied items); -1 for a missing measure or page.
    short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* width, IOS_FixedValue* height) override;
    // Stores the selection as a new item of the first open library: 0 or -1.
    short AddItem(char* name) override;
    short AddItemFromPage(char*, long) override { return -1; }
    // Replaces the first item of that name by the selection: 0, or -1 (also for no such item;
    // a replace that stores nothing keeps the old item).
    short ReplaceItem(char* name) override;
    short ExistItem(char* name) override;
    // Removes the first item of that name: 0 (also for no such item), or -1.
    short DeleteItem(char* name) override;
    // Copies the page items of a page of a document file to the front document, moved to
    // (top, left) of their page; their UIDs go to `boxes`. 0, or the failing step's code.
    short CopyPageContentFromDocument(char* path, long page, long, IOS_FixedValue* top, IOS_FixedValue* left,
                                      IOS_IntArray* boxes) override;

    // Opens a library file (colon path); `id` gets the library's UID. 0 or -1.
    short Open(char* path, long* id);
    // Collects the assets of the open libraries: 0; 1 without a layout view or library.
    short CollectAll();
    // Stores the selection, its hidden links made tags, as an item of the library named
    // `name`: 0; 1 when the host stores nothing; -1 for a missing piece.
    short AddLibraryItem(lh::Library* library, char* name);
    // Places the first asset of that name into the front view: the host's code; 1 when no
    // asset has the name or there is no view.
    lh::ErrorCode CopyPageItemsFromLib(const lh::HostString& name, lh::UIDList& out);
    // 1 when a text frame of the items had link tags (made hidden links), else 0.
    short ConvertTolvToHiddenLinks(const lh::UIDList& items);
    // Duplicates the selection (into `selection`) with its hidden links made tags (into
    // `copies`): the duplicate command's code; 0 for no selection.
    lh::ErrorCode ConvertHiddenLinksToTolv(lh::UIDList& copies, lh::UIDList& selection);

    static CInLibraryTextSteps sTextSteps;

private:
    // The copied items' database while the document is still open, else null.
    lh::Database* CopiedDocument() const;
    // Runs a text step on each text frame that starts its story's thread among the items.
    static short ForEachFirstTextFrame(const lh::UIDList& items, short (*step)(const lh::UIDRef&));
    void SetCopied(const lh::UIDList& items);

    lh::UIDList mCopied;
    long mCopiedDocument = 0;  // handle of the copied items' document; 0: none
    int32_t mPosition = 0;
    std::vector<CInLibItem> mItems;
};
