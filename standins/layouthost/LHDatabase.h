// LHDatabase.h — one document's database: the object table under 32-bit UIDs, the document
// root, file facts, transactions, snapshots for roll-back, the 32-bit handle registry and
// per-object extension data kept for plug-ins.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layouthost/LHRunningSums.h"
#include "layouthost/LHTypes.h"

namespace lh {

// Classes of the objects a document holds.
enum : ClassID {
    kDocumentClass = 0x0101,
    kDocumentLayerClass = 0x0102,
    kSpreadClass = 0x0103,
    kMasterSpreadClass = 0x0104,
    kPageClass = 0x0105,
    kSpreadLayerClass = 0x0106,
    kGraphicFrameClass = 0x0107,  // a frame: empty, holding an image, or showing a story
    kGroupClass = 0x0108,
    kImageClass = 0x0109,
    kLinkClass = 0x010A,
    kStoryClass = 0x010B,
};

struct Margins {
    PMReal top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Margins&) const = default;
};

// An owned item of a story, anchored on one U+FEFF of its main text.
struct OwnedItem {
    ClassID cls = kInvalidClass;
    UID uid = kInvalidUID;  // kInvalidUID while no item is registered on the anchor
    bool operator==(const OwnedItem&) const = default;
};

// A thread of a story behind its main text, kept by the object that is its dictionary.
struct HiddenThread {
    UID dictionary = kInvalidUID;
    WideString text;
    bool operator==(const HiddenThread&) const = default;
};

struct Paragraph {
    std::string style;
    WideString text;
    std::vector<PMReal> tabStops;  // positions in points from the column's left edge, in order
    bool operator==(const Paragraph&) const = default;
};

// Name/value pairs of an image or a link (declared or kept picture facts), in their order.
// They are held in one block, each name and value after its length, rather than as a vector
// of string pairs: a link of a large document carries some eight of them, and a block costs
// a tenth of the pairs. A list reads back as pairs and takes vectors of pairs.
class FactList {
public:
    using Pair = std::pair<std::string, std::string>;
    // A pair that looks at text held elsewhere.
    using ViewPair = std::pair<std::string_view, std::string_view>;

    FactList() = default;
    FactList(const std::vector<Pair>& pairs);  // NOLINT: a vector of pairs is a list
    FactList(const ViewPair* pairs, size_t count);
    FactList(std::initializer_list<Pair> pairs);
    // The list of the pairs that `bytes` holds as a list's block holds them: each name and
    // each value after its length, in seven-bit groups, low group first, each but the last
    // with its top bit set (one byte below 128). The writer vouches for that form; no bytes
    // make an empty list.
    static FactList OfWrittenPairs(const char* bytes, size_t count);
    FactList(const FactList& other);
    FactList(FactList&& other) noexcept = default;
    FactList& operator=(const FactList& other);
    FactList& operator=(FactList&& other) noexcept = default;
    ~FactList() = default;

    operator std::vector<Pair>() const;  // NOLINT: read wherever a vector of pairs is
    void push_back(const Pair& pair);
    void clear() { mBlock.reset(); }
    bool empty() const { return mBlock == nullptr; }
    size_t size() const;

    // Iteration hands out each pair by value.
    class const_iterator {
    public:
        using value_type = Pair;
        using reference = Pair;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        Pair operator*() const;
        // The pair where the list holds it, with no copy; good while the list is unchanged.
        ViewPair View() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return mAt == other.mAt; }

    private:
        friend class FactList;
        explicit const_iterator(const char* at) : mAt(at) {}
        const char* mAt;
    };
    using iterator = const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const FactList& other) const;

    // Asks the processor for the head of the block, without waiting for it: for a list about
    // to be written over or ended that has not been read for long.
    void PrefetchBlock() const { __builtin_prefetch(mBlock.get()); }

private:
    // Bytes in use in the block after its 4-byte size; the block is null when empty.
    uint32_t Used() const;
    std::unique_ptr<char[]> mBlock;
};

// Everything one object may carry; which fields mean something depends on its class.
// One plain record keeps snapshots a copy of the table.
// A vector that costs one pointer while it is empty: an object has members that only some
// classes use (a page's list, a story's paragraphs, a link's bytes), and in a large document
// nearly all of them stay empty. It reads and changes like the vector it holds, and passes
// for one wherever a vector is asked for.
template <typename T>
class SparseVector {
public:
    using Vector = std::vector<T>;
    using value_type = T;
    using size_type = typename Vector::size_type;
    using difference_type = typename Vector::difference_type;
    using reference = typename Vector::reference;
    using const_reference = typename Vector::const_reference;
    using iterator = typename Vector::iterator;
    using const_iterator = typename Vector::const_iterator;
    using reverse_iterator = typename Vector::reverse_iterator;
    using const_reverse_iterator = typename Vector::const_reverse_iterator;

    SparseVector() = default;
    SparseVector(const Vector& v) { *this = v; }  // NOLINT: a vector converts
    SparseVector(Vector&& v) { *this = std::move(v); }  // NOLINT
    SparseVector(std::initializer_list<T> list) { *this = Vector(list); }
    SparseVector(size_type n, const T& value) { *this = Vector(n, value); }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    SparseVector(It first, It last)
    {
        *this = Vector(first, last);
    }
    SparseVector(const SparseVector& other) { *this = other.Get(); }
    SparseVector(SparseVector&&) noexcept = default;
    SparseVector& operator=(const SparseVector& other)
    {
        if (this != &other)
            *this = other.Get();
        return *this;
    }
    SparseVector& operator=(SparseVector&&) noexcept = default;
    SparseVector& operator=(const Vector& v)
    {
        if (v.empty())
            mVector.reset();
        else if (mVector == nullptr)
            mVector = std::make_unique<Vector>(v);
        else if (mVector.get() != &v)
            *mVector = v;
        return *this;
    }
    SparseVector& operator=(Vector&& v)
    {
        if (v.empty())
            mVector.reset();
        else
            mVector = std::make_unique<Vector>(std::move(v));
        return *this;
    }
    SparseVector& operator=(std::initializer_list<T> list) { return *this = Vector(list); }
    ~SparseVector() = default;

    // The vector itself: an empty one shared by all while there is none. Handing out a
    // changeable vector makes one.
    const Vector& Get() const { return mVector == nullptr ? None() : *mVector; }
    operator const Vector&() const { return Get(); }  // NOLINT: passes for a vector
    operator Vector&() { return Make(); }              // NOLINT

    bool empty() const { return mVector == nullptr || mVector->empty(); }
    size_type size() const { return mVector == nullptr ? 0 : mVector->size(); }
    size_type capacity() const { return mVector == nullptr ? 0 : mVector->capacity(); }
    iterator begin() { return mVector == nullptr ? iterator() : mVector->begin(); }
    iterator end() { return mVector == nullptr ? iterator() : mVector->end(); }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    const_iterator cbegin() const { return Get().begin(); }
    const_iterator cend() const { return Get().end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return Get().rbegin(); }
    const_reverse_iterator rend() const { return Get().rend(); }
    T* data() { return mVector == nullptr ? nullptr : mVector->data(); }
    const T* data() const { return Get().data(); }
    reference operator[](size_type k) { return (*mVector)[k]; }
    const_reference operator[](size_type k) const { return Get()[k]; }
    reference at(size_type k) { return Make().at(k); }
    const_reference at(size_type k) const { return Get().at(k); }
    reference front() { return mVector->front(); }
    reference back() { return mVector->back(); }
    const_reference front() const { return Get().front(); }
    const_reference back() const { return Get().back(); }

    void push_back(const T& value) { Make().push_back(value); }
    void push_back(T&& value) { Make().push_back(std::move(value)); }
    template <typename... Args>
    reference emplace_back(Args&&... args)
    {
        return Make().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back()
    {
        mVector->pop_back();
        if (mVector->empty())
            mVector.reset();
    }
    template <typename... Args>
    iterator insert(const_iterator at, Args&&... args)
    {
        difference_type k = at - cbegin();
        Vector& v = Make();
        return v.insert(v.cbegin() + k, std::forward<Args>(args)...);
    }
    iterator insert(const_iterator at, std::initializer_list<T> list)
    {
        difference_type k = at - cbegin();
        Vector& v = Make();
        return v.insert(v.cbegin() + k, list);
    }
    template <typename... Args>
    iterator emplace(const_iterator at, Args&&... args)
    {
        difference_type k = at - cbegin();
        Vector& v = Make();
        return v.emplace(v.cbegin() + k, std::forward<Args>(args)...);
    }
    iterator erase(const_iterator at) { return mVector->erase(at); }
    iterator erase(const_iterator first, const_iterator last)
    {
        return first == last ? begin() + (first - cbegin()) : mVector->erase(first, last);
    }
    void clear() { mVector.reset(); }
    void reserve(size_type n)
    {
        if (n > 0)
            Make().reserve(n);
    }
    void resize(size_type n)
    {
        if (n == 0)
            clear();
        else
            Make().resize(n);
    }
    void resize(size_type n, const T& value)
    {
        if (n == 0)
            clear();
        else
            Make().resize(n, value);
    }
    template <typename... Args>
    void assign(Args&&... args)
    {
        Make().assign(std::forward<Args>(args)...);
    }
    void assign(std::initializer_list<T> list) { Make().assign(list); }
    void swap(SparseVector& other) noexcept { mVector.swap(other.mVector); }
    void shrink_to_fit()
    {
        if (mVector != nullptr)
            mVector->shrink_to_fit();
    }

    friend bool operator==(const SparseVector& a, const SparseVector& b) { return a.Get() == b.Get(); }
    friend bool operator==(const SparseVector& a, const Vector& b) { return a.Get() == b; }

private:
    static const Vector& None()
    {
        static const Vector none;
        return none;
    }
    Vector& Make()
    {
        if (mVector == nullptr)
            mVector = std::make_unique<Vector>();
        return *mVector;
    }
    std::unique_ptr<Vector> mVector;
};

// Plug-in data of one object by implementation id, in id order. Most objects carry none,
// so the map is made on the first entry and costs a pointer until then.
class ExtensionMap {
public:
    using Map = std::map<uint32_t, std::vector<uint8_t>>;
    using const_iterator = Map::const_iterator;
    using iterator = Map::const_iterator;

    ExtensionMap() = default;
    ExtensionMap(const ExtensionMap& other) : mMap(other.mMap == nullptr ? nullptr : Make(*other.mMap)) {}
    ExtensionMap(ExtensionMap&&) noexcept = default;
    ExtensionMap& operator=(const ExtensionMap& other)
    {
        if (this != &other)
            mMap = other.mMap == nullptr ? nullptr : Make(*other.mMap);
        return *this;
    }
    ExtensionMap& operator=(ExtensionMap&&) noexcept = default;
    ~ExtensionMap() = default;

    std::vector<uint8_t>& operator[](uint32_t implID)
    {
        if (mMap == nullptr)
            mMap = Make(Map());
        return (*mMap)[implID];
    }
    size_t count(uint32_t implID) const { return mMap == nullptr ? 0 : mMap->count(implID); }
    const_iterator find(uint32_t implID) const { return mMap == nullptr ? end() : mMap->find(implID); }
    size_t erase(uint32_t implID)
    {
        size_t n = mMap == nullptr ? 0 : mMap->erase(implID);
        if (mMap != nullptr && mMap->empty())
            mMap.reset();
        return n;
    }
    bool empty() const { return mMap == nullptr || mMap->empty(); }
    size_t size() const { return mMap == nullptr ? 0 : mMap->size(); }
    const_iterator begin() const { return mMap == nullptr ? None().begin() : mMap->cbegin(); }
    const_iterator end() const { return mMap == nullptr ? None().end() : mMap->cend(); }
    bool operator==(const ExtensionMap& other) const
    {
        return empty() ? other.empty() : !other.empty() && *mMap == *other.mMap;
    }
    // Whether any object of any database, or of any copy of one, may hold plug-in data now:
    // false while no map lives in the process, so that a writer can pass over every object.
    static bool AnyInProcess() { return MapsLiving().load(std::memory_order_relaxed) != 0; }

private:
    // Maps are counted from when they are made to when they are freed.
    static std::atomic<long>& MapsLiving();
    struct Free {
        void operator()(Map* map) const noexcept
        {
            delete map;
            MapsLiving().fetch_sub(1, std::memory_order_relaxed);
        }
    };
    using Held = std::unique_ptr<Map, Free>;
    static Held Make(const Map& from)
    {
        Held made(new Map(from));
        MapsLiving().fetch_add(1, std::memory_order_relaxed);
        return made;
    }
    static const Map& None()
    {
        static const Map none;
        return none;
    }
    Held mMap;
};

// What the text model worked out of a story's text (where its owned-item anchors stand, its
// length, where its paragraphs and threads start, which entry and thread each item has),
// kept between its calls so that a story of thousands of anchors is not read whole on every
// edit. It belongs to the object that holds it: a copy of the object starts without it, it
// never makes two objects differ, and Database::Get drops it, since whoever asks for a story
// changeable may change its text. The text model, the one writer that keeps it, asks
// through Database::GetKeepingTextIndex.
struct StoryTextIndex {
    std::vector<int32_t> anchors;  // positions in the main text, in order
    int32_t mainLength = 0;
    RunningSums paragraphs;  // each paragraph's length with its return
    // Each owned item's first entry (the n-th entry stands on the n-th anchor).
    std::unordered_map<UID, uint32_t> firstEntry;
    // Each dictionary's place among the threads, and the threads' lengths in that order.
    std::unordered_map<UID, uint32_t> threadPlace;
    RunningSums threads;
    // Whether the threads are known to follow their items' order: no item has two entries,
    // the threads of anchored dictionaries come first in the order of their anchors, then
    // the others. kUnknown after a change that may have broken or mended that order.
    enum Order : uint8_t { kUnknown, kInOrder, kOutOfOrder };
    Order threadOrder = kUnknown;
    bool operator==(const StoryTextIndex&) const = default;
};
class TextIndexSlot {
public:
    TextIndexSlot() = default;
    TextIndexSlot(const TextIndexSlot&) {}
    TextIndexSlot(TextIndexSlot&&) noexcept = default;
    TextIndexSlot& operator=(const TextIndexSlot&)
    {
        index.reset();
        return *this;
    }
    TextIndexSlot& operator=(TextIndexSlot&&) noexcept = default;
    ~TextIndexSlot() = default;
    bool operator==(const TextIndexSlot&) const { return true; }

    mutable std::unique_ptr<StoryTextIndex> index;  // none until the text model asks
};

// The members go largest first where that leaves no padding between them: a document holds
// an object for every frame, picture and link, so each byte counts many times over.
struct Object {
    ClassID cls = kInvalidClass;
    // Hierarchy: the parent and the children back to front (z-order).
    UID parent = kInvalidUID;
    std::vector<UID> children;
    // Geometry: the path bounds in the item's own (inner) coordinates and the map from
    // inner to parent coordinates.
    PMRect inner;
    PMMatrix toParent;
    PMReal strokeWeight = 0;
    int32_t textWrap = 0;  // page items: the text-wrap mode (TextWrapMode)
    // Page items: the document layer; spread layers: the document layer they show.
    UID layer = kInvalidUID;
    // Layers, master spreads, pages: the name; layers: visible and locked.
    std::string name;
    bool visible = true;
    bool locked = false;
    // Links: the stored state (embedded or linked) and the file's state as last found
    // (kLinkNormal, kLinkMissing, kLinkModified).
    bool embedded = false;
    int32_t linkState = 0;
    // Spreads and master spreads: their pages in order (their children are their spread
    // layers, in the order of the document layers).
    SparseVector<UID> pages;
    // Pages: size, margins, applied master.
    PMReal width = 0, height = 0;
    Margins margins;
    UID master = kInvalidUID;
    int32_t masterIndex = 0;
    // Frames showing text: the story and the column count.
    UID story = kInvalidUID;
    int32_t columns = 1;
    // Characters each column of a text frame holds; 0: all the text that is left.
    int32_t columnCapacity = 0;
    // Page items copied from a master page: the master item they override.
    UID overrides = kInvalidUID;
    // Images: declared facts, kept as given.
    FactList facts;
    // Links: the file, the file's time when it was linked and, when embedded, the file's
    // bytes.
    std::string path;
    int64_t mtime = 0;
    SparseVector<uint8_t> data;
    // Links: the facts of the picture as they were read when it was placed or relinked
    // (format, pixel size, bits, channels, colour, resolution), under the names of declared
    // facts; they answer for the picture while its file is gone.
    FactList keptFacts;
    // Stories: plain paragraphs; the owned items, the n-th on the n-th U+FEFF of the text;
    // the thread dictionaries in story order with their threads (LHTextModel.h).
    SparseVector<Paragraph> paragraphs;
    SparseVector<OwnedItem> ownedItems;
    SparseVector<HiddenThread> threads;
    // Plug-in data by implementation id.
    ExtensionMap extensions;
    // Stories: the text model's index of the main text.
    TextIndexSlot textIndex;

    bool operator==(const Object&) const = default;
};

// A section of the page numbering, from its start page on.
struct Section {
    UID startPage = kInvalidUID;
    int32_t startNumber = 0;  // 0: the numbering goes on from the section before
    std::string prefix;
    bool showPrefix = false;  // the prefix is part of the page-number string
    int32_t style = 0;        // NumberStyle
    std::string marker;       // the section's marker text
    bool operator==(const Section&) const = default;
};

// A colour of the document: its name, model (1 gray, 2 RGB, 4 CMYK) and components.
struct Swatch {
    std::string name;
    int32_t model = 0;
    std::vector<PMReal> values;
    bool operator==(const Swatch&) const = default;
};

// The document root's lists, in the order the user sees them.
struct DocumentRoot {
    std::vector<UID> layers;         // document layers, back to front
    std::vector<UID> masterSpreads;
    std::vector<UID> spreads;
    std::vector<UID> stories;
    std::vector<Section> sections;  // by start page, in page order; none: one arabic section
    std::vector<Swatch> swatches;   // the document's own, after the four built in
    bool facingPages = false;
    char decimal = '.';
    bool operator==(const DocumentRoot&) const = default;
};

// The objects of a database by UID, in UID order. UIDs are handed out counting up, so most
// live in a table indexed by UID, in blocks that are made when first used and freed when
// emptied; a UID far beyond that table (a file may number its objects freely) goes to an
// ordered map instead, so that a sparse numbering costs no more than its objects. Objects
// never move while they exist: a pointer to one stays good until it is erased.
// Iteration visits both parts, merged in UID order.
class ObjectTable {
public:
    ObjectTable() = default;
    ObjectTable(const ObjectTable& other);
    ObjectTable& operator=(const ObjectTable& other);
    ObjectTable(ObjectTable&&) noexcept = default;
    ObjectTable& operator=(ObjectTable&&) noexcept = default;
    ~ObjectTable() = default;

    // Inline: the object model looks objects up more than it does anything else.
    Object* Find(UID uid) { return const_cast<Object*>(static_cast<const ObjectTable*>(this)->Find(uid)); }
    const Object* Find(UID uid) const
    {
        size_t slot = static_cast<size_t>(uid);
        if (uid >= 0 && slot < DenseEnd()) {
            const Block* block = mBlocks[slot >> kBlockBits].get();
            if (block != nullptr && block->Has(slot & (kBlockSize - 1)))
                return block->At(slot & (kBlockSize - 1));
        }
        return mSparse.empty() ? nullptr : FindSparse(uid);
    }
    // The object under the UID, made (default) when there is none.
    Object& operator[](UID uid);
    bool Erase(UID uid);  // false: there was none
    size_t count(UID uid) const { return Find(uid) != nullptr ? 1 : 0; }
    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    UID Highest() const;  // the highest UID in use; 0 when empty

    // Iteration in UID order; each entry reads as a pair of the UID and the object.
    class const_iterator {
    public:
        using value_type = std::pair<UID, const Object&>;
        using reference = value_type;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        struct pointer {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };
        value_type operator*() const;
        pointer operator->() const { return {**this}; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return mDense == other.mDense && mSparse == other.mSparse; }

    private:
        friend class ObjectTable;
        void SkipEmpty();
        bool AtDense() const;  // the next entry is the dense table's
        const ObjectTable* mTable = nullptr;
        size_t mDense = 0;  // the next used slot of the dense table, or its end
        std::map<UID, Object>::const_iterator mSparse;
    };
    using iterator = const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const ObjectTable& other) const;

private:
    static constexpr size_t kBlockBits = 6;
    static constexpr size_t kBlockSize = size_t(1) << kBlockBits;
    static constexpr size_t kFreeBlocks = (size_t(1) << 20) >> kBlockBits;  // the first million UIDs
    // A block's objects are made in place in its slots, which are left unwritten until then;
    // the mask at its head tells which slots hold one, so that asking whether a UID is taken
    // reads the head alone, never the object.
    struct Block {
        Block() {}  // NOLINT: user-provided, so that a new block's slots are not cleared
        Block(const Block& other);
        Block& operator=(const Block&) = delete;
        ~Block();
        bool Has(size_t k) const { return ((used >> k) & 1) != 0; }
        Object* At(size_t k) { return std::launder(reinterpret_cast<Object*>(slots)) + k; }
        const Object* At(size_t k) const { return std::launder(reinterpret_cast<const Object*>(slots)) + k; }
        uint64_t used = 0;  // bit k: slot k holds an object
        alignas(Object) unsigned char slots[kBlockSize * sizeof(Object)];
    };
    static_assert(kBlockSize <= 64, "one bit of the mask per slot");
    size_t DenseEnd() const { return mBlocks.size() << kBlockBits; }
    // Whether the dense table may grow to take the UID.
    bool CanGrowTo(UID uid) const;
    const Object* FindSparse(UID uid) const;

    std::vector<std::unique_ptr<Block>> mBlocks;  // null where a block holds nothing
    std::map<UID, Object> mSparse;                // UIDs the dense table did not take when made
    size_t mCount = 0;
};

// A deep copy of a database's content, taken before a command sequence changes it.
struct DatabaseContent {
    ObjectTable objects;
    DocumentRoot root;
    UID nextUID = 2;
    bool dirty = false;
    bool operator==(const DatabaseContent&) const = default;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static constexpr UID kRootUID = 1;
    // Most objects one database takes, a bound on what a document file can ask for.
    static constexpr long kMaxObjects = 1000000;

    UID GetRootUID() const { return kRootUID; }
    // A fresh object of the class; kInvalidUID when the table is full.
    UID NewUID(ClassID cls);
    // An object under a UID the caller chooses (reading files); fails when taken or invalid.
    ErrorCode NewUIDAt(UID uid, ClassID cls);
    // Inline, like the table's Find: the plug-ins' walks over the document ask these most.
    bool Exists(UID uid) const { return uid != kInvalidUID && mContent.objects.Find(uid) != nullptr; }
    ClassID GetClass(UID uid) const  // kInvalidClass for no object
    {
        const Object* o = mContent.objects.Find(uid);
        return o == nullptr ? kInvalidClass : o->cls;
    }
    ErrorCode Delete(UID uid);        // the object only; links from others are the caller's
    // The object, changeable: it joins the open journal, and a story's text index is dropped.
    Object* Get(UID uid);
    const Object* Get(UID uid) const { return mContent.objects.Find(uid); }
    // As Get, keeping a story's text index: for the text model, which keeps it up to date.
    Object* GetKeepingTextIndex(UID uid);
    long ObjectCount() const { return static_cast<long>(mContent.objects.size()); }
    UID PeekNextUID() const { return mContent.nextUID; }
    void SetNextUID(UID uid);  // never below the highest UID in use + 1

    // The changeable root joins the open journal, as Get does for an object: a journal keeps
    // a copy of the root only when a command may change it.
    DocumentRoot& Root()
    {
        TouchRoot();
        ++mStructureChanges;
        return mContent.root;
    }
    const DocumentRoot& Root() const { return mContent.root; }

    const std::string& GetPath() const { return mPath; }  // empty until saved or opened
    void SetPath(const std::string& path) { mPath = path; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    bool IsNew() const { return mPath.empty(); }
    bool IsDirty() const { return mContent.dirty; }
    void SetDirty(bool dirty) { mContent.dirty = dirty; }

    void BeginTransaction() { ++mTransactionDepth; }
    void EndTransaction() { if (mTransactionDepth > 0) --mTransactionDepth; }
    long TransactionDepth() const { return mTransactionDepth; }

    DatabaseContent Snapshot() const { return mContent; }
    // Replaces the content (any journal and the undo history end with it).
    void Restore(const DatabaseContent& content)
    {
        mJournals.clear();
        mUndo.clear();
        mRedo.clear();
        mContent = content;
        ++mStructureChanges;
    }
    const DatabaseContent& Content() const { return mContent; }

    // Journals of commands and sequences: from BeginJournal on, each object keeps its state
    // before its first change (or its absence), so that RollBackJournal can return the whole
    // content to that moment without a copy of the document per command. Journals nest: the
    // innermost records; ending it hands what it recorded to the one around it, so that one
    // can still roll back everything since it began.
    void BeginJournal();
    void EndJournal();
    void RollBackJournal();
    long JournalDepth() const { return static_cast<long>(mJournals.size()); }
    // A document whose objects are made and dropped over and over (a scratch document) has
    // its journals keep no record of the objects made under them: those are the ones from the
    // journal's next UID on, which a roll-back erases, and which an outermost journal records
    // as new only when it ends.
    void SetJournalsTakeNewObjectsByRange(bool on) { mNewObjectsByRange = on; }

    // Undo and redo of what the outermost journals kept (each command or sequence that
    // changed the document and was not rolled back), the latest kMaxUndoSteps of them.
    // A new step drops what could be redone.
    static constexpr long kMaxUndoSteps = 100;
    bool CanUndo() const { return !mUndo.empty(); }
    bool CanRedo() const { return !mRedo.empty(); }
    ErrorCode Undo();
    ErrorCode Redo();

    // The 32-bit number that stands for this database outside the process's pointers;
    // never 0 or -1, unique while the database lives.
    int32_t Handle() const { return mHandle; }
    static Database* FromHandle(int32_t handle);
    // The database no longer answers to its handle: it is closed, though not yet freed.
    void ForgetHandle();

    // A count that moves on whenever the document's spreads and pages may have changed: the
    // root, a spread or a page handed out to be changed, one made or deleted, the content put
    // back (roll-back, undo, redo, restore). What is worked out from their order is kept
    // while the count stands (page indexes, LHLayout.h).
    uint64_t StructureChanges() const { return mStructureChanges; }
    // Each page's index among the document's pages (and the master spreads' pages), as they
    // stood at a count of StructureChanges; kept here so that it goes with the document.
    struct PageIndexes {
        uint64_t at = 0;  // StructureChanges when worked out; 0: never
        std::unordered_map<UID, long> pages, masterPages;
    };
    PageIndexes& PageIndexCache() const { return mPageIndexes; }

    // Plug-in data on an object; setting marks the document dirty.
    ErrorCode SetExtension(UID owner, uint32_t implID, const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>* GetExtension(UID owner, uint32_t implID) const;
    ErrorCode RemoveExtension(UID owner, uint32_t implID);

private:
    // The states a journal keeps of objects, one entry per UID, in the order they were first
    // recorded. A command's journal keeps a few: they are found by a look along the entries,
    // with no node of their own; a journal of many objects finds them through an index.
    class ObjectRecords {
    public:
        struct Entry {
            // Made without clearing its bytes first, as a new entry of the list would be: the
            // object's room is left unwritten while it holds none.
            Entry() {}  // NOLINT: user-provided on purpose
            UID uid = kInvalidUID;
            std::optional<Object> object;  // nullopt: the object did not exist
        };
        Entry* Find(UID uid)
        {
            if (mIndex != nullptr) {
                auto it = mIndex->find(uid);
                return it == mIndex->end() ? nullptr : &mEntries[it->second];
            }
            for (Entry& e : mEntries)
                if (e.uid == uid)
                    return &e;
            return nullptr;
        }
        // The entry of a UID that has none yet, with nothing in it.
        Entry& Add(UID uid);
        bool empty() const { return mEntries.empty(); }
        size_t size() const { return mEntries.size(); }
        Entry& operator[](size_t k) { return mEntries[k]; }
        const Entry& operator[](size_t k) const { return mEntries[k]; }
        std::vector<Entry>::iterator begin() { return mEntries.begin(); }
        std::vector<Entry>::iterator end() { return mEntries.end(); }
        std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
        std::vector<Entry>::const_iterator end() const { return mEntries.end(); }
        // Keeps the first n entries only; the records are not looked up any more.
        void Truncate(size_t n)
        {
            mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(n), mEntries.end());
            mIndex.reset();
        }
        // Empties the records and keeps their room.
        void clear()
        {
            mEntries.clear();
            mIndex.reset();
        }
        void swap(ObjectRecords& other) noexcept
        {
            mEntries.swap(other.mEntries);
            mIndex.swap(other.mIndex);
        }

    private:
        // Entries looked for along the list up to this many; beyond, through the index.
        static constexpr size_t kLinearEntries = 16;
        std::vector<Entry> mEntries;
        std::unique_ptr<std::unordered_map<UID, uint32_t>> mIndex;  // none while the list is short
    };
    struct Journal {
        ObjectRecords before;
        std::optional<DocumentRoot> root;  // nullopt: the root was not asked for
        UID nextUID = 0;
        bool dirty = false;
        bool byRange = false;  // objects from nextUID on are not recorded (see above)
    };
    // The objects and root of a step's two sides; the root only when the step changed it.
    // The objects before are the journal's records as it took them, those after are in the
    // same order. Each object is put back by itself, so they keep no order of UIDs.
    struct UndoStep {
        ObjectRecords before;
        std::vector<std::optional<Object>> after;
        std::unique_ptr<DocumentRoot> rootBefore, rootAfter;
        UID nextBefore = 0, nextAfter = 0;
    };
    // Keeps the object's state before the journal's first change of it.
    void Touch(UID uid);
    // The same for the object o under uid that is about to be erased: the journal takes the
    // object itself, which is left moved from, when it has kept nothing of it yet.
    void TouchTaking(UID uid, Object* o);
    // Keeps the root's state before the journal's first change of it.
    void TouchRoot();
    // Records the objects the journal made, which it took by range, as objects it made.
    void RecordRangeOf(Journal& journal);
    // Keeps what the outermost journal, just ended, changed as a step of the undo history.
    void KeepStep(Journal& done);
    // Puts one side of a step back.
    void Apply(const UndoStep& step, bool before);
    // Moves the latest step of `from` to `to`, putting back its side before (undo) or after.
    ErrorCode TakeStep(std::deque<UndoStep>& from, std::deque<UndoStep>& to, bool undo);

    DatabaseContent mContent;
    std::vector<Journal> mJournals;
    // The room of the records of the last journal that ended, for the next one to take.
    ObjectRecords mSpareRecords;
    bool mNewObjectsByRange = false;
    std::deque<UndoStep> mUndo;
    std::deque<UndoStep> mRedo;
    std::string mPath;
    std::string mName;
    long mTransactionDepth = 0;
    int32_t mHandle = 0;
    uint64_t mStructureChanges = 1;
    mutable PageIndexes mPageIndexes;
};

}  // namespace lh
