// LHLibraries.h — object libraries: files of our own that hold page items as named assets.
// The session keeps the open libraries in the order they were opened (the library service);
// each library keeps its assets' page items in a database of its own, on the first spread
// layer of its one spread, at the spread positions they had when they were stored. Every
// change to a library is written to its file at once.
//
// The library file: the line "LHLibrary 1", then one line per asset in the library's order,
// "asset <id> <name> <uid> ...", the name in UTF-8 with '%', space, control characters and
// bytes from 0x7F on written as %XX, the UIDs of the asset's top-level items back to front;
// then the line "document" and, to the end of the file, the document file (LHDocumentFile.h)
// of the items' database. Lines end with a line feed. Reading is bounded like a document
// file's and checks that every asset names existing top-level page items that no other asset
// holds; a malformed file gives an error text naming its line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHSession.h"

namespace lh {

typedef int32_t LibraryAssetID;

constexpr long kMaxLibraryAssets = 100000;

struct LibraryAsset {
    LibraryAssetID id = 0;
    std::string name;       // UTF-8
    std::vector<UID> items;  // top-level items of the library's database, back to front
    bool operator==(const LibraryAsset&) const = default;
};

class Library {
public:
    Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& GetPath() const { return mPath; }
    // The database that holds the assets' items, and the library's own reference in it.
    Database& Items() { return *mItems; }
    const Database& Items() const { return *mItems; }
    UIDRef GetRef() { return {mItems.get(), Database::kRootUID}; }

    // --- the asset collection ---
    long AssetCount() const { return static_cast<long>(mAssets.size()); }
    const std::vector<LibraryAsset>& Assets() const { return mAssets; }
    const LibraryAsset* AssetByID(LibraryAssetID id) const;
    // Removes the asset with its items and writes the file; kFailure for an unknown id.
    ErrorCode RemoveAsset(LibraryAssetID id);
    // The asset's metadata: its name (not written until the asset is updated).
    ErrorCode SetAssetName(LibraryAssetID id, const std::string& name);
    // Writes the library's file after a change of the asset; kFailure for an unknown id or
    // when the file cannot be written.
    ErrorCode UpdateAsset(LibraryAssetID id);

    // --- storing and placing (the library suite) ---
    // Copies page items of a document into one new unnamed asset and writes the file.
    ErrorCode StoreItems(Database& from, const std::vector<UID>& items, LibraryAssetID* id);
    // Copies the asset's items under a spread layer or group of a document, at the spread
    // positions they were stored with (the duplicate command); `placed` gets the copies.
    ErrorCode PlaceAsset(LibraryAssetID id, Database& to, UID parent, std::vector<UID>* placed) const;

    // --- the file ---
    // Reads a library file's text into this (empty) library; on failure it stays empty.
    ErrorCode Read(const std::string& text, std::string* error);
    std::string Write() const;
    ErrorCode Save(std::string* error) const;  // to its path
    void SetPath(const std::string& path) { mPath = path; }

private:
    void Clear();

    std::string mPath;
    std::unique_ptr<Database> mItems;
    std::vector<LibraryAsset> mAssets;
};

// --- the library service: the open libraries ---
long OpenLibraryCount();
Library* OpenLibraryAt(long index);  // null out of range
// Opens a library file (a library open already is answered as it is); null with `error`.
Library* OpenLibraryFile(const std::string& path, std::string* error);
// Writes a new empty library file and opens it; null with `error`.
Library* CreateLibraryFile(const std::string& path, std::string* error);
ErrorCode CloseLibrary(Library* library);
void CloseAllLibraries();
// The file starts as a library file does.
bool IsLibraryFile(const std::string& path);

// --- the library suite on the session's selection ---
// Stores the chosen page items of the selection (those inside another chosen item go with
// it) as one new asset of the library; `ids` gets the new asset. kFailure without a layout
// selection.
ErrorCode StoreSelectionInLibrary(Library& library, std::vector<LibraryAssetID>* ids);
// Places the asset on the active spread layer of the view and chooses the placed items.
ErrorCode PlaceAssetInView(const Library& library, LibraryAssetID id, LayoutView& view, std::vector<UID>* placed);

}  // namespace lh
