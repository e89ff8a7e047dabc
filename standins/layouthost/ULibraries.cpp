// ULibraries.cpp — object libraries: the asset collection, storing and placing items, the
// library service's open libraries and the library suite on the selection.
#include "layouthost/LHLibraries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "QMExtensions.h"

namespace lh {

namespace {

// The first line with its newline, exactly as Library::Write puts it out. It has to stay in step
// with kHeadLine in the library file code, or IsLibraryFile and Library::Read would disagree about
// the same file.
constexpr char kLibraryMagic[] = "LHLibrary 1\n";

// Owns the open libraries. Each lives behind its own pointer, so a Library* handed out stays valid
// when the list grows, until that library is closed.
std::vector<std::unique_ptr<Library>>& OpenLibraries()
{
    static std::vector<std::unique_ptr<Library>> libraries;
    return libraries;
}

// The whole file, or false when it cannot be read or is larger than a library may be.
bool ReadWholeFile(const std::string& path, std::string* text)
{
    FILE* f = QMOpenRegularFileToRead(path.c_str());
    if (f == nullptr)
        return false;
    text->clear();
    char buffer[65536];
    size_t n = 0;
    // Reading stops soon after the limit is passed, so a huge file costs at most one buffer beyond
    // it. The size test after the loop then turns the file down.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && text->size() <= kMaxDocumentBytes)
        text->append(buffer, n);
    bool ok = ferror(f) == 0 && text->size() <= kMaxDocumentBytes;
    fclose(f);
    return ok;
}

}  // namespace

Library::Library() : mItems(std::make_unique<Database>()) {}

// Assets refer to items by UID in this database, so the two are emptied together. The path is
// kept.
void Library::Clear()
{
    mItems = std::make_unique<Database>();
    mAssets.clear();
}

// The pointer leads into the asset list and holds only until assets are added or removed.
const LibraryAsset* Library::AssetByID(LibraryAssetID id) const
{
    for (const LibraryAsset& asset : mAssets)
        if (asset.id == id)
            return &asset;
    return nullptr;
}

// Deletes the asset's items as well as its entry, then writes the file. kFailure stands for an
// unknown id as well as for a save that did not succeed.
ErrorCode Library::RemoveAsset(LibraryAssetID id)
{
    auto it = std::find_if(mAssets.begin(), mAssets.end(), [&](const LibraryAsset& a) { return a.id == id; });
    if (it == mAssets.end())
        return kFailure;
    for (UID item : it->items)
        DeleteItem(*mItems, item);
    mAssets.erase(it);
    return Save(nullptr);
}

// Changes the name in memory only; UpdateAsset is the call that writes it to the file.
ErrorCode Library::SetAssetName(LibraryAssetID id, const std::string& name)
{
    for (LibraryAsset& asset : mAssets)
        if (asset.id == id) {
            asset.name = name;
            return kSuccess;
        }
    return kFailure;
}

ErrorCode Library::UpdateAsset(LibraryAssetID id)
{
    return AssetByID(id) == nullptr ? kFailure : Save(nullptr);
}

ErrorCode Library::StoreItems(Database& from, const std::vector<UID>& items, LibraryAssetID* id)
{
    // Copies go on the first spread's first spread layer. The library therefore needs a document
    // such as InitNewDocument makes before it can store anything.
    const std::vector<UID>& spreads = mItems->Root().spreads;
    const Object* spread = spreads.empty() ? nullptr : mItems->Get(spreads.front());
    if (items.empty() || spread == nullptr || spread->children.empty())
        return kFailure;
    std::vector<UID> copies;
    ErrorCode err = DuplicateItems(from, items, *mItems, spread->children.front(), {0, 0}, &copies);
    if (err != kSuccess)
        return err;
    // One more than the highest id in use, so gaps are not filled: ids 1 and 4 give 5, and an
    // empty library starts at 1.
    LibraryAssetID next = 1;
    for (const LibraryAsset& asset : mAssets)
        next = std::max(next, asset.id + 1);
    mAssets.push_back({next, std::string(), copies});
    if (Save(nullptr) != kSuccess) {
        // Nothing is kept that the file does not hold.
        for (UID copy : copies)
            DeleteItem(*mItems, copy);
        mAssets.pop_back();
        return kFailure;
    }
    if (id != nullptr)
        *id = next;
    return kSuccess;
}

// Places fresh copies and leaves the library unchanged, so one asset can be placed any number of
// times.
ErrorCode Library::PlaceAsset(LibraryAssetID id, Database& to, UID parent, std::vector<UID>* placed) const
{
    const LibraryAsset* asset = AssetByID(id);
    if (asset == nullptr)
        return kFailure;
    return DuplicateItems(*mItems, asset->items, to, parent, {0, 0}, placed);
}

// A library without a path cannot be saved; in that case the error text is left as it was.
ErrorCode Library::Save(std::string* error) const
{
    if (mPath.empty())
        return kFailure;
    return WriteFileReplacing(Write(), mPath, error);
}

long OpenLibraryCount()
{
    return static_cast<long>(OpenLibraries().size());
}

Library* OpenLibraryAt(long index)
{
    return index >= 0 && index < OpenLibraryCount() ? OpenLibraries()[static_cast<size_t>(index)].get() : nullptr;
}

Library* OpenLibraryFile(const std::string& path, std::string* error)
{
    // A file that is already open gives back the same library, so two copies in memory cannot
    // overwrite each other's saves. Paths are compared as plain text.
    for (const std::unique_ptr<Library>& open : OpenLibraries())
        if (open->GetPath() == path)
            return open.get();
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        if (error != nullptr)
            *error = "cannot read " + path;
        return nullptr;
    }
    auto library = std::make_unique<Library>();
    // The library joins the open list only after it has been read in full; on failure it is
    // destroyed here and nothing stays open.
    if (library->Read(text, error) != kSuccess)
        return nullptr;
    library->SetPath(path);
    OpenLibraries().push_back(std::move(library));
    return OpenLibraries().back().get();
}

Library* CreateLibraryFile(const std::string& path, std::string* error)
{
    auto library = std::make_unique<Library>();
    // Gives the library the spread and spread layer that StoreItems puts its copies on.
    InitNewDocument(library->Items());
    library->SetPath(path);
    if (library->Save(error) != kSuccess)
        return nullptr;
    OpenLibraries().push_back(std::move(library));
    return OpenLibraries().back().get();
}

// Destroys the library without saving it, so pointers to it or to its assets must not be used
// afterwards. A pointer that is not in the list is only compared, and gives kFailure.
ErrorCode CloseLibrary(Library* library)
{
    auto& open = OpenLibraries();
    auto it = std::find_if(open.begin(), open.end(), [&](const std::unique_ptr<Library>& l) { return l.get() == library; });
    if (it == open.end())
        return kFailure;
    open.erase(it);
    return kSuccess;
}

void CloseAllLibraries()
{
    OpenLibraries().clear();
}

// Looks at the opening bytes alone, so true does not promise that the rest can be read. A file
// shorter than the head line gives false.
bool IsLibraryFile(const std::string& path)
{
    FILE* f = QMOpenRegularFileToRead(path.c_str());
    if (f == nullptr)
        return false;
    // One less than the array's size, because the string's closing zero is not in the file.
    char head[sizeof kLibraryMagic - 1];
    bool is = fread(head, 1, sizeof head, f) == sizeof head && memcmp(head, kLibraryMagic, sizeof head) == 0;
    fclose(f);
    return is;
}

// Works only on a layout selection with a document. The new id is added to the end of ids, and
// what the list already holds stays.
ErrorCode StoreSelectionInLibrary(Library& library, std::vector<LibraryAssetID>* ids)
{
    Selection s = CurrentSelection();
    if (s.kind != kLayoutSelection || s.document == nullptr)
        return kFailure;
    std::vector<UID> items = OutermostChosenItems(s);
    LibraryAssetID id = 0;
    ErrorCode err = library.StoreItems(*s.document, items, &id);
    if (err == kSuccess && ids != nullptr)
        ids->push_back(id);
    return err;
}

ErrorCode PlaceAssetInView(const Library& library, LibraryAssetID id, LayoutView& view, std::vector<UID>* placed)
{
    UID parent = view.ActiveSpreadLayer();
    if (view.document == nullptr || parent == kInvalidUID)
        return kFailure;
    std::vector<UID> copies;
    ErrorCode err = library.PlaceAsset(id, *view.document, parent, &copies);
    if (err != kSuccess)
        return err;
    // The placed copies become the selection, and placed is filled in only on success.
    SelectItems(view.document, copies);
    if (placed != nullptr)
        *placed = copies;
    return kSuccess;
}

}  // namespace lh
