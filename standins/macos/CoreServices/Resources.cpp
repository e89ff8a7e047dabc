// Resources.cpp — the Resource Manager over resource files of the classic format: reading
// and checking a file's map, the chain of open files, resources as handles, writing back.
#include "CoreServices/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CoreServices/MacMemory.h"
#include "testing.h"
#include "QMExtensions.h"

namespace {

// File Manager numbers this file answers with.
constexpr OSErr kIoErr = -36;
constexpr OSErr kEofErr = -39;
constexpr OSErr kFnfErr = -43;
constexpr OSErr kDupFNErr = -48;
constexpr OSErr kPermErr = -54;
constexpr OSErr kWrPermErr = -61;

// Layout of the format.
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kDataStart = 256;        // header, then reserved and application bytes
constexpr uint32_t kMapHeaderSize = 28;     // header copy, next map, file ref, attrs, 2 offsets
constexpr uint32_t kTypeEntrySize = 8;      // type, count - 1, offset of its reference list
constexpr uint32_t kRefEntrySize = 12;      // id, name offset, attrs, 24-bit data offset, handle
constexpr uint32_t kMaxDataOffset = 0xFFFFFF;
constexpr uint64_t kMaxFileSize = 64ull * 1024 * 1024;  // data offsets are 24-bit: far below

struct ResFile;

struct ResEntry {
    ResFile* file = nullptr;
    ResType type = 0;
    ResID id = 0;
    std::string name;  // empty: no name
    uint8_t attrs = 0;
    Handle handle = nullptr;          // loaded block, null while not loaded
    bool inImage = false;             // data lies in the file image at dataOffset
    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;
    bool hasPending = false;          // changed bytes of a released resource, not yet written
    std::vector<uint8_t> pending;
};

struct ResFile {
    short refNum = 0;
    std::string path;         // empty for files over bytes and the system file
    bool readOnly = true;
    dev_t device = 0;
    ino_t inode = 0;
    // A file opened read-only keeps its descriptor and reads a resource's bytes when the
    // resource is first loaded; other files hold all their bytes in the image.
    int fd = -1;
    std::vector<uint8_t> image;  // the file's bytes as last read or written
    uint16_t mapAttrs = 0;       // as stored in the file
    bool changed = false;
    std::vector<std::unique_ptr<ResEntry>> entries;

    ResFile() = default;
    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;
    ~ResFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

struct ResState {
    std::vector<std::unique_ptr<ResFile>> chain;  // [0] is the system file; newest last
    short current = kSystemResFile;
    OSErr error = noErr;
    std::unordered_map<Handle, ResEntry*> byHandle;
    uint64_t bytesRead = 0;  // read from files kept open by descriptor

    ResState()
    {
        auto system = std::make_unique<ResFile>();
        system->refNum = kSystemResFile;
        chain.push_back(std::move(system));
    }
};

ResState& State()
{
    static ResState state;
    return state;
}

OSErr SetErr(OSErr err)
{
    State().error = err;
    return err;
}

uint32_t Read32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t Read24(const uint8_t* p)
{
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}
uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void Put24(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

ResFile* FindFile(short refNum)
{
    for (auto& f : State().chain)
        if (f->refNum == refNum)
            return f.get();
    return nullptr;
}

size_t ChainIndex(short refNum)
{
    auto& chain = State().chain;
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->refNum == refNum)
            return i;
    return 0;
}

ResFile* CurrentFile()
{
    ResFile* f = FindFile(State().current);
    return f != nullptr ? f : State().chain[0].get();
}

ResEntry* EntryOf(Handle h)
{
    if (h == nullptr)
        return nullptr;
    auto& byHandle = State().byHandle;
    auto it = byHandle.find(h);
    return it == byHandle.end() ? nullptr : it->second;
}

// The entry of a resource's handle; null, with resNotFound, for a handle that is no resource.
ResEntry* KnownEntry(Handle h)
{
    ResEntry* e = EntryOf(h);
    if (e == nullptr)
        SetErr(resNotFound);
    return e;
}

ResEntry* FindEntry(ResFile* f, ResType type, ResID id)
{
    for (auto& e : f->entries)
        if (e->type == type && e->id == id)
            return e.get();
    return nullptr;
}

std::string NameFrom(ConstStr255Param name)
{
    if (name == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The file's resource types in the order of their first appearance.
std::vector<ResType> TypesOf(const ResFile& f)
{
    std::vector<ResType> types;
    for (auto& e : f.entries) {
        bool seen = false;
        for (ResType t : types)
            seen = seen || t == e->type;
        if (!seen)
            types.push_back(e->type);
    }
    return types;
}

// Reads up to n bytes at a file offset, retrying interrupted reads: how many were read.
size_t ReadAt(int fd, uint64_t at, uint8_t* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    State().bytesRead += done;
    return done;
}

// The bytes of a file image while its map is read: the image in memory, or the file itself
// by descriptor, read a window at a time so that the lengths in front of neighbouring
// resources cost one read.
class ImageSource {
public:
    explicit ImageSource(const std::vector<uint8_t>& image) : mBytes(image.data()), mSize(image.size()) {}
    ImageSource(int fd, uint64_t size) : mFd(fd), mSize(size) {}

    uint64_t Size() const { return mSize; }

    // Bytes [at, at + n) of the image, null when they cannot be had; valid until the next call.
    const uint8_t* At(uint64_t at, size_t n)
    {
        if (at + n > mSize)
            return nullptr;
        if (mFd < 0)
            return mBytes + at;
        if (at < mWindowAt || at + n > mWindowAt + mWindow.size()) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(n, kWindow), mSize - at));
            mWindow.resize(want);
            mWindow.resize(ReadAt(mFd, at, mWindow.data(), want));
            mWindowAt = at;
            if (n > mWindow.size())
                return nullptr;
        }
        return mWindow.data() + (at - mWindowAt);
    }

private:
    static constexpr size_t kWindow = 4096;
    const uint8_t* mBytes = nullptr;
    int mFd = -1;
    uint64_t mSize = 0;
    std::vector<uint8_t> mWindow;
    uint64_t mWindowAt = 0;
};

// Reads and checks the map of a file image. Every offset and count is checked against the
// bounds of the image before it is used; a damaged file gives mapReadErr.
OSErr ParseImage(ResFile& f, ImageSource& img)
{
    uint64_t size = img.Size();
    const uint8_t* header = img.At(0, kHeaderSize);
    if (header == nullptr)
        return kEofErr;
    uint32_t dataOff = Read32(header);
    uint32_t mapOff = Read32(header + 4);
    uint32_t dataLen = Read32(header + 8);
    uint32_t mapLen = Read32(header + 12);
    if (uint64_t(dataOff) + dataLen > size || uint64_t(mapOff) + mapLen > size)
        return mapReadErr;
    if (mapLen < kMapHeaderSize + 2)
        return mapReadErr;
    const uint8_t* mapAt = img.At(mapOff, mapLen);
    if (mapAt == nullptr)
        return mapReadErr;
    // The map is kept apart: reading a resource's length below may move the source's window.
    const std::vector<uint8_t> mapBytes(mapAt, mapAt + mapLen);
    const uint8_t* map = mapBytes.data();
    f.mapAttrs = Read16(map + 22);
    uint32_t typeListOff = Read16(map + 24);
    uint32_t nameListOff = Read16(map + 26);
    if (typeListOff + 2 > mapLen)
        return mapReadErr;
    // The count is stored minus one, so 0xFFFF is an empty list.
    uint32_t typeCount = uint16_t(Read16(map + typeListOff) + 1);
    if (typeListOff + 2 + uint64_t(typeCount) * kTypeEntrySize > mapLen)
        return mapReadErr;
    // Reference lists may not claim more entries than the map has room for, or a small
    // hostile file could make lists overlap and name billions of resources.
    uint64_t maxRefs = (mapLen - kMapHeaderSize) / kRefEntrySize;
    uint64_t totalRefs = 0;
    std::vector<std::unique_ptr<ResEntry>> entries;
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint8_t* te = map + typeListOff + 2 + t * kTypeEntrySize;
        ResType type = Read32(te);
        uint32_t refCount = uint32_t(Read16(te + 4)) + 1;
        uint32_t refListOff = typeListOff + Read16(te + 6);
        if (refListOff + uint64_t(refCount) * kRefEntrySize > mapLen)
            return mapReadErr;
        totalRefs += refCount;
        if (totalRefs > maxRefs)
            return mapReadErr;
        for (uint32_t r = 0; r < refCount; ++r) {
            const uint8_t* re = map + refListOff + r * kRefEntrySize;
            auto e = std::make_unique<ResEntry>();
            e->file = &f;
            e->type = type;
            e->id = static_cast<ResID>(Read16(re));
            uint16_t nameOff = Read16(re + 2);
            e->attrs = re[4];
            uint32_t off = Read24(re + 5);
            if (uint64_t(off) + 4 > dataLen)
                return mapReadErr;
            const uint8_t* lenAt = img.At(uint64_t(dataOff) + off, 4);
            if (lenAt == nullptr)
                return mapReadErr;
            uint32_t len = Read32(lenAt);
            if (len > dataLen - off - 4)
                return mapReadErr;
            e->inImage = true;
            e->dataOffset = dataOff + off + 4;
            e->dataLength = len;
            if (nameOff != 0xFFFF) {
                uint64_t at = uint64_t(nameListOff) + nameOff;
                if (at >= mapLen || at + 1 + map[at] > mapLen)
                    return mapReadErr;
                e->name.assign(reinterpret_cast<const char*>(map + at + 1), map[at]);
            }
            entries.push_back(std::move(e));
        }
    }
    f.entries = std::move(entries);
    return noErr;
}

// The bytes a resource has in the file after the next write.
void EntryBytes(const ResEntry& e, const uint8_t*& bytes, uint32_t& length)
{
    static const uint8_t kNone = 0;
    bytes = &kNone;
    length = 0;
    if (e.handle != nullptr && (e.attrs & resChanged) != 0) {
        bytes = reinterpret_cast<const uint8_t*>(*e.handle);
        length = static_cast<uint32_t>(GetHandleSize(e.handle));
    } else if (e.hasPending) {
        bytes = e.pending.data();
        length = static_cast<uint32_t>(e.pending.size());
    } else if (e.inImage) {
        bytes = e.file->image.data() + e.dataOffset;
        length = e.dataLength;
    }
}

// Builds the file's whole image: header, reserved bytes, data area (types in order of first
// appearance, resources in map order), map with type list, reference lists and names.
OSErr BuildImage(ResFile& f, std::vector<uint8_t>& out, std::vector<uint32_t>& dataOffsets,
                 std::vector<ResEntry*>& order)
{
    std::vector<ResType> types = TypesOf(f);
    for (ResType t : types)
        for (auto& e : f.entries)
            if (e->type == t)
                order.push_back(e.get());

    out.assign(kDataStart, 0);
    for (ResEntry* e : order) {
        const uint8_t* bytes;
        uint32_t length;
        EntryBytes(*e, bytes, length);
        uint32_t off = static_cast<uint32_t>(out.size() - kDataStart);
        if (off > kMaxDataOffset || uint64_t(out.size()) + 4 + length > kMaxFileSize)
            return kIoErr;
        dataOffsets.push_back(off);
        Put32(out, length);
        out.insert(out.end(), bytes, bytes + length);
    }
    uint32_t dataLen = static_cast<uint32_t>(out.size() - kDataStart);

    size_t mapStart = out.size();
    uint32_t refListsStart = 2 + uint32_t(types.size()) * kTypeEntrySize;  // from the type list
    uint32_t nameListOff = kMapHeaderSize + refListsStart + uint32_t(order.size()) * kRefEntrySize;
    if (types.size() > 0x10000 || nameListOff > 0xFFFF)
        return kIoErr;
    out.resize(out.size() + kHeaderSize + 4 + 2, 0);  // header copy, next map, file ref
    Put16(out, static_cast<uint16_t>(f.mapAttrs & ~mapChanged));
    Put16(out, static_cast<uint16_t>(kMapHeaderSize));
    Put16(out, static_cast<uint16_t>(nameListOff));
    Put16(out, static_cast<uint16_t>(types.size() - 1));  // count minus one; empty: 0xFFFF
    uint32_t refAt = refListsStart;
    for (ResType t : types) {
        uint32_t count = 0;
        for (ResEntry* e : order)
            count += e->type == t ? 1 : 0;
        if (count > 0x10000)
            return kIoErr;
        Put32(out, t);
        Put16(out, static_cast<uint16_t>(count - 1));
        Put16(out, static_cast<uint16_t>(refAt));
        refAt += count * kRefEntrySize;
    }
    std::vector<uint8_t> names;
    for (size_t i = 0; i < order.size(); ++i) {
        ResEntry* e = order[i];
        Put16(out, static_cast<uint16_t>(e->id));
        if (e->name.empty()) {
            Put16(out, 0xFFFF);
        } else {
            if (names.size() > 0xFFFE)
                return kIoErr;
            Put16(out, static_cast<uint16_t>(names.size()));
            names.push_back(static_cast<uint8_t>(e->name.size()));
            names.insert(names.end(), e->name.begin(), e->name.end());
        }
        out.push_back(static_cast<uint8_t>(e->attrs & ~resChanged));
        Put24(out, dataOffsets[i]);
        Put32(out, 0);  // handle slot, unused on disk
    }
    out.insert(out.end(), names.begin(), names.end());
    uint32_t mapLen = static_cast<uint32_t>(out.size() - mapStart);

    Set32(out, 0, kDataStart);
    Set32(out, 4, kDataStart + dataLen);
    Set32(out, 8, dataLen);
    Set32(out, 12, mapLen);
    memcpy(&out[mapStart], &out[0], kHeaderSize);
    return noErr;
}

OSErr WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? kFnfErr : kWrPermErr;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return kIoErr;
        }
        done += static_cast<size_t>(n);
    }
    int rc = ftruncate(fd, static_cast<off_t>(bytes.size()));
    if (close(fd) != 0 || rc != 0)
        return kIoErr;
    return noErr;
}

// A file's image as written: its bytes, and for each entry in the order the image holds them
// (order) the offset of its data from the start of the data area.
struct ResImage {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> dataOffsets;
    std::vector<ResEntry*> order;
};

// Builds the file's image and writes it over the file at path; the first failure.
OSErr WriteImage(ResFile& f, const std::string& path, ResImage& image)
{
    OSErr err = BuildImage(f, image.bytes, image.dataOffsets, image.order);
    if (err == noErr)
        err = WriteAll(path, image.bytes);
    return err;
}

bool NeedsWrite(const ResFile& f)
{
    if (f.changed)
        return true;
    for (auto& e : f.entries)
        if ((e->attrs & resChanged) != 0)
            return true;
    return false;
}

// Writes the file's current state to disk and makes it the new image.
OSErr Flush(ResFile& f)
{
    if (f.readOnly || f.path.empty())
        return kWrPermErr;
    ResImage written;
    OSErr err = WriteImage(f, f.path, written);
    if (err != noErr)
        return err;
    f.image = std::move(written.bytes);
    const std::vector<uint32_t>& offsets = written.dataOffsets;
    const std::vector<ResEntry*>& order = written.order;
    for (size_t i = 0; i < order.size(); ++i) {
        ResEntry* e = order[i];
        e->inImage = true;
        e->dataOffset = kDataStart + offsets[i] + 4;
        e->dataLength = Read32(&f.image[kDataStart + offsets[i]]);
        e->hasPending = false;
        e->pending.clear();
        e->attrs = static_cast<uint8_t>(e->attrs & ~resChanged);
    }
    // Reorder the entries as the file now holds them.
    std::vector<std::unique_ptr<ResEntry>> sorted;
    for (ResEntry* e : order)
        for (auto& owned : f.entries)
            if (owned.get() == e)
                sorted.push_back(std::move(owned));
    f.entries = std::move(sorted);
    f.changed = false;
    return noErr;
}

// The resource's block, loaded when it is not yet: noErr then, memFullErr and null when no
// block can be had.
Handle LoadEntry(ResEntry* e)
{
    if (e->handle != nullptr) {
        SetErr(noErr);
        return e->handle;
    }
    const uint8_t* bytes;
    uint32_t length;
    // A file kept open by descriptor only ever holds the bytes it was opened with.
    bool fromFile = e->file->fd >= 0 && e->inImage && !e->hasPending;
    if (fromFile) {
        bytes = nullptr;
        length = e->dataLength;
    } else {
        EntryBytes(*e, bytes, length);
    }
    Handle h = NewHandle(static_cast<Size>(length));
    if (h == nullptr) {
        SetErr(memFullErr);
        return nullptr;
    }
    if (fromFile) {
        // The file was cut short by someone else since it was opened.
        if (ReadAt(e->file->fd, e->dataOffset, reinterpret_cast<uint8_t*>(*h), length) != length) {
            DisposeHandle(h);
            SetErr(kEofErr);
            return nullptr;
        }
    } else if (length > 0) {
        memcpy(*h, bytes, length);
    }
    e->handle = h;
    State().byHandle[h] = e;
    SetErr(noErr);
    return h;
}

void ForgetHandle(ResEntry* e)
{
    if (e->handle != nullptr)
        State().byHandle.erase(e->handle);
    e->handle = nullptr;
}

short NewRefNum()
{
    static short next = 1;
    for (int tries = 0; tries < 0x7FFF; ++tries) {
        short candidate = next;
        next = static_cast<short>(next >= 0x7FFE ? 1 : next + 1);
        if (FindFile(candidate) == nullptr)
            return candidate;
    }
    return -1;
}

// Reads the map of the file's image and puts the file at the end of the chain as the current
// file: its reference number, or -1 with the error.
short AddFile(std::unique_ptr<ResFile> f, ImageSource& source)
{
    OSErr err = ParseImage(*f, source);
    if (err != noErr) {
        SetErr(err);
        return -1;
    }
    short ref = NewRefNum();
    if (ref < 0) {
        SetErr(kIoErr);
        return -1;
    }
    f->refNum = ref;
    for (auto& e : f->entries)
        e->file = f.get();
    State().chain.push_back(std::move(f));
    State().current = ref;
    SetErr(noErr);
    return ref;
}

bool IsWritable(const ResFile& f)
{
    return !f.readOnly && !f.path.empty() && (f.mapAttrs & mapReadOnly) == 0;
}

// A resource may change when its file can be written and it is not protected.
bool IsChangeable(const ResEntry& e)
{
    return IsWritable(*e.file) && (e.attrs & resProtected) == 0;
}

// The entry of a resource handle that may be changed; null, with the error set, when the
// handle is no resource (resNotFound) or its file or the resource is protected (refusal).
ResEntry* ChangeableEntry(Handle h, OSErr refusal)
{
    ResEntry* e = KnownEntry(h);
    if (e != nullptr && !IsChangeable(*e)) {
        SetErr(refusal);
        return nullptr;
    }
    return e;
}

}  // namespace

short CurResFile()
{
    return State().current;
}

void UseResFile(short refNum)
{
    if (FindFile(refNum) == nullptr) {
        SetErr(resFNotFound);
        return;
    }
    State().current = refNum;
    SetErr(noErr);
}

OSErr ResError()
{
    return State().error;
}

void UpdateResFile(short refNum)
{
    ResFile* f = FindFile(refNum);
    if (f == nullptr) {
        SetErr(resFNotFound);
        return;
    }
    if (!IsWritable(*f) || !NeedsWrite(*f)) {
        SetErr(noErr);
        return;
    }
    SetErr(Flush(*f));
}

void CloseResFile(short refNum)
{
    if (refNum == kSystemResFile) {
        SetErr(noErr);
        return;
    }
    ResFile* f = FindFile(refNum);
    if (f == nullptr) {
        SetErr(resFNotFound);
        return;
    }
    OSErr err = noErr;
    if (IsWritable(*f) && NeedsWrite(*f))
        err = Flush(*f);
    for (auto& e : f->entries) {
        if (e->handle != nullptr) {
            Handle h = e->handle;
            ForgetHandle(e.get());
            DisposeHandle(h);
        }
    }
    auto& chain = State().chain;
    size_t index = ChainIndex(refNum);
    if (State().current == refNum)
        State().current = chain[index - 1]->refNum;
    chain.erase(chain.begin() + static_cast<long>(index));
    SetErr(err);
}

Handle Get1Resource(ResType theType, ResID theID)
{
    ResEntry* e = FindEntry(CurrentFile(), theType, theID);
    if (e == nullptr) {
        SetErr(resNotFound);
        return nullptr;
    }
    return LoadEntry(e);
}

Handle GetResource(ResType theType, ResID theID)
{
    auto& chain = State().chain;
    for (size_t i = ChainIndex(CurrentFile()->refNum) + 1; i-- > 0;) {
        ResEntry* e = FindEntry(chain[i].get(), theType, theID);
        if (e != nullptr) {
            return LoadEntry(e);
        }
    }
    SetErr(resNotFound);
    return nullptr;
}

short Count1Types()
{
    std::vector<ResType> types = TypesOf(*CurrentFile());
    SetErr(noErr);
    return static_cast<short>(types.size() > 0x7FFF ? 0x7FFF : types.size());
}

void Get1IndType(ResType* theType, short index)
{
    if (theType == nullptr)
        return;
    *theType = 0;
    std::vector<ResType> types = TypesOf(*CurrentFile());
    if (index < 1 || static_cast<size_t>(index) > types.size()) {
        SetErr(resNotFound);
        return;
    }
    *theType = types[static_cast<size_t>(index - 1)];
    SetErr(noErr);
}

short Count1Resources(ResType theType)
{
    long count = 0;
    for (auto& e : CurrentFile()->entries)
        count += e->type == theType ? 1 : 0;
    SetErr(noErr);
    return static_cast<short>(count > 0x7FFF ? 0x7FFF : count);
}

Handle Get1IndResource(ResType theType, short index)
{
    long seen = 0;
    for (auto& e : CurrentFile()->entries) {
        if (e->type != theType)
            continue;
        if (++seen == index) {
            return LoadEntry(e.get());
        }
    }
    SetErr(resNotFound);
    return nullptr;
}

void LoadResource(Handle theResource)
{
    // Resources are never purged here, so a known resource is always loaded.
    SetErr(EntryOf(theResource) != nullptr ? OSErr(noErr) : OSErr(resNotFound));
}

void ReleaseResource(Handle theResource)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return;
    if ((e->attrs & resChanged) != 0) {
        // Changes not yet written stay pending, so releasing a changed resource loses nothing.
        Size n = GetHandleSize(theResource);
        e->pending.assign(reinterpret_cast<uint8_t*>(*theResource), reinterpret_cast<uint8_t*>(*theResource) + n);
        e->hasPending = true;
        e->attrs = static_cast<uint8_t>(e->attrs & ~resChanged);
        e->file->changed = true;
    }
    ForgetHandle(e);
    DisposeHandle(theResource);
    SetErr(noErr);
}

void DetachResource(Handle theResource)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return;
    if ((e->attrs & resChanged) != 0) {
        SetErr(resAttrErr);
        return;
    }
    ForgetHandle(e);
    SetErr(noErr);
}

void GetResInfo(Handle theResource, ResID* theID, ResType* theType, StringPtr name)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return;
    if (theID != nullptr)
        *theID = e->id;
    if (theType != nullptr)
        *theType = e->type;
    if (name != nullptr) {
        name[0] = static_cast<unsigned char>(e->name.size());
        memcpy(name + 1, e->name.data(), e->name.size());
    }
    SetErr(noErr);
}

void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name)
{
    ResEntry* e = ChangeableEntry(theResource, resAttrErr);
    if (e == nullptr)
        return;
    e->id = theID;
    if (name != nullptr)
        e->name = NameFrom(name);
    e->file->changed = true;
    SetErr(noErr);
}

ResAttributes GetResAttrs(Handle theResource)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return 0;
    SetErr(noErr);
    return e->attrs;
}

void SetResAttrs(Handle theResource, ResAttributes attrs)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return;
    if (!IsWritable(*e->file)) {
        SetErr(resAttrErr);
        return;
    }
    // The changed mark is the manager's own: only ChangedResource and a write move it.
    e->attrs = static_cast<uint8_t>((attrs & ~resChanged & 0xFF) | (e->attrs & resChanged));
    e->file->changed = true;
    SetErr(noErr);
}

short HomeResFile(Handle theResource)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return -1;
    SetErr(noErr);
    return e->file->refNum;
}

void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name)
{
    ResFile* f = CurrentFile();
    if (theData == nullptr || EntryOf(theData) != nullptr || !IsWritable(*f)) {
        SetErr(addResFailed);
        return;
    }
    GetHandleSize(theData);
    if (MemError() != noErr) {
        SetErr(addResFailed);
        return;
    }
    auto e = std::make_unique<ResEntry>();
    e->file = f;
    e->type = theType;
    e->id = theID;
    e->name = NameFrom(name);
    e->attrs = resChanged;
    e->handle = theData;
    State().byHandle[theData] = e.get();
    f->entries.push_back(std::move(e));
    f->changed = true;
    SetErr(noErr);
}

void ChangedResource(Handle theResource)
{
    ResEntry* e = ChangeableEntry(theResource, resAttrErr);
    if (e == nullptr)
        return;
    e->attrs = static_cast<uint8_t>(e->attrs | resChanged);
    e->file->changed = true;
    SetErr(noErr);
}

void WriteResource(Handle theResource)
{
    ResEntry* e = KnownEntry(theResource);
    if (e == nullptr)
        return;
    if ((e->attrs & resChanged) == 0) {
        SetErr(noErr);
        return;
    }
    SetErr(Flush(*e->file));
}

void RemoveResource(Handle theResource)
{
    ResEntry* e = ChangeableEntry(theResource, rmvResFailed);
    if (e == nullptr)
        return;
    ResFile* f = e->file;
    ForgetHandle(e);
    for (auto it = f->entries.begin(); it != f->entries.end(); ++it) {
        if (it->get() == e) {
            f->entries.erase(it);
            break;
        }
    }
    f->changed = true;
    SetErr(noErr);
}

OSErr QMCreateResFileAtPath(const char* posixPath)
{
    if (posixPath == nullptr || posixPath[0] == '\0')
        return SetErr(paramErr);
    struct stat st;
    if (stat(posixPath, &st) == 0 && st.st_size > 0)
        return SetErr(kDupFNErr);
    int fd = open(posixPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return SetErr(errno == ENOENT ? kFnfErr : kPermErr);
    close(fd);
    ResFile empty;
    ResImage written;
    return SetErr(WriteImage(empty, posixPath, written));
}

short QMOpenResFileAtPath(const char* posixPath, SInt8 permission)
{
    if (posixPath == nullptr || posixPath[0] == '\0') {
        SetErr(paramErr);
        return -1;
    }
    struct stat st;
    if (stat(posixPath, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetErr(kFnfErr);
        return -1;
    }
    for (auto& f : State().chain) {
        if (!f->path.empty() && f->device == st.st_dev && f->inode == st.st_ino) {
            State().current = f->refNum;
            SetErr(noErr);
            return f->refNum;
        }
    }
    bool readOnly = permission == 1;
    int fd = QMOpenRegularFile(posixPath, readOnly ? O_RDONLY : O_RDWR);
    if (fd < 0) {
        SetErr(errno == ENOENT || QMIsNotRegularFileError(errno) ? kFnfErr : kPermErr);
        return -1;
    }
    if (uint64_t(st.st_size) > kMaxFileSize) {
        close(fd);
        SetErr(mapReadErr);
        return -1;
    }
    auto f = std::make_unique<ResFile>();
    f->path = posixPath;
    f->readOnly = readOnly;
    f->device = st.st_dev;
    f->inode = st.st_ino;
    if (readOnly) {
        // Only the map and the lengths in front of the resources are read now.
        f->fd = fd;
        ImageSource source(fd, uint64_t(st.st_size));
        return AddFile(std::move(f), source);
    }
    f->image.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < f->image.size()) {
        ssize_t n = read(fd, f->image.data() + done, f->image.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    f->image.resize(done);
    ImageSource source(f->image);
    return AddFile(std::move(f), source);
}

short QMOpenResFileFromBytes(const void* bytes, long length)
{
    if (length < 0 || (bytes == nullptr && length > 0)) {
        SetErr(paramErr);
        return -1;
    }
    if (uint64_t(length) > kMaxFileSize) {
        SetErr(mapReadErr);
        return -1;
    }
    auto f = std::make_unique<ResFile>();
    f->readOnly = true;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    f->image.assign(p, p + length);
    ImageSource source(f->image);
    return AddFile(std::move(f), source);
}

namespace qm_testing {

void CloseAllResFiles()
{
    while (State().chain.size() > 1)
        CloseResFile(State().chain.back()->refNum);
    State().current = kSystemResFile;
    SetErr(noErr);
}

long OpenResFileCount()
{
    return static_cast<long>(State().chain.size()) - 1;
}

unsigned long long ResourceFileBytesRead()
{
    return State().bytesRead;
}

}  // namespace qm_testing
