// ZMData.h — the slot store: numbered byte blocks ("slots") the system keeps on page items,
// pages and documents. `IZMData` is the store's interface; `ZMData` is the transient store a
// set-data command carries, `ZMDataPersist` the store that lives on an object of a document
// and is saved with it in its persistent form.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "layouthost/LHStream.h"
#include "layouthost/LHTypes.h"

// Implementation ids of the two stores and the interface id under which objects carry one.
enum : uint32_t {
    kZMDataIID = 0xA7102,
    kZMDataPersistImpl = 0xA7104,
    kZMDataImpl = 0xA7105,
};

// The id a slot stored with id 0 is read back under: the bytes 'B' 'F' 'Q' 0x12.
constexpr int32_t kDefaultSlotID = 0x42465112;

// The most slots one store holds: its persistent form counts them in 16 bits.
constexpr long kMaxSlots = 32767;

class IZMData {
public:
    virtual ~IZMData() = default;
    // Removes every slot and appends deep copies of the other store's slots in their order.
    virtual void Copy(IZMData* from) = 0;
    virtual int16_t Exist(long id) = 0;
    // Removes the slots with the id, then appends a copy of the bytes as a new last slot.
    virtual void SetBytes(long id, void* bytes, unsigned long length) = 0;
    // Copies the first slot with the id into the buffer, at most `capacity` bytes.
    virtual void GetBytes(long id, void* buffer, unsigned long capacity) = 0;
    virtual int32_t GetLength(long id) = 0;  // 0 without such a slot
    virtual void Dispose(long id) = 0;       // removes every slot with the id
    // Marks the store changed for the host, so that the change is saved.
    virtual void SetDirtyFlag() = 0;
    // 1: the set-data command carrying this store marks its target changed.
    virtual int16_t& ShouldCmdSetDirtyFlag() = 0;
    virtual int32_t GetSlugCount() = 0;
    // Reads or writes the persistent form through the stream: 1 when it did, 0 when this
    // store has none.
    virtual int16_t UpdateStream(lh::Stream* stream) = 0;
};

// One slot: its four-character id and an owned copy of its bytes.
class CSlugItem {
public:
    CSlugItem(int32_t id = 0) : mID(id) {}
    int32_t ID() const { return mID; }
    void SetID(int32_t id) { mID = id; }
    uint32_t Length() const { return static_cast<uint32_t>(mBytes.size()); }
    const uint8_t* Bytes() const { return mBytes.empty() ? nullptr : mBytes.data(); }
    int16_t Converted() const { return mConverted; }

    // Replaces the content with a copy of the bytes.
    void Set(void* bytes, unsigned long length);
    // Reads or writes id, length and bytes; false when a read ran out of data or found a
    // negative length. A slot read with id 0 takes the default id and is marked converted.
    bool ReadWrite(lh::Stream* stream);

private:
    int32_t mID;
    std::vector<uint8_t> mBytes;
    int16_t mConverted = 0;
};

// What both stores share: the ordered list of owned slots and the command-sets-dirty flag.
class ZMDataCommon : public IZMData {
public:
    void Copy(IZMData* from) override;
    int16_t Exist(long id) override { return FindSlugbyID(id) != nullptr ? 1 : 0; }
    void SetBytes(long id, void* bytes, unsigned long length) override;
    void GetBytes(long id, void* buffer, unsigned long capacity) override;
    int32_t GetLength(long id) override;
    void Dispose(long id) override;
    void SetDirtyFlag() override {}
    int16_t& ShouldCmdSetDirtyFlag() override { return mCmdSetsDirty; }
    int32_t GetSlugCount() override { return static_cast<int32_t>(mSlots.size()); }

    CSlugItem* FindSlugbyID(long id);
    const CSlugItem* SlotAt(long index) const;  // in list order; null out of range
    void RemoveAll() { mSlots.clear(); }
    void RemoveSlugbyID(long id);

protected:
    // Called after every change of the list.
    virtual void Changed() {}
    std::vector<std::unique_ptr<CSlugItem>> mSlots;

private:
    int16_t mCmdSetsDirty = 0;
};

// The transient store of the set-data command: no persistent form.
class ZMData final : public ZMDataCommon {
public:
    int16_t UpdateStream(lh::Stream*) override { return 0; }
};

// The store on one object of a document. It is read from the object's plug-in data when it
// is asked for and writes its persistent form back there after each change, so the command
// journal that records the object sees the change and the document file keeps it.
class ZMDataPersist final : public ZMDataCommon {
public:
    // The store of an object; null when the object cannot carry one (anything but a page
    // item, a page or the document itself).
    static std::unique_ptr<ZMDataPersist> QueryFrom(const lh::UIDRef& owner);
    static bool CanCarry(const lh::UIDRef& owner);
    // The store of one cell of a table (its top-left cell when a merged cell covers it); null
    // when the table or the cell is not there.
    static std::unique_ptr<ZMDataPersist> QueryFromCell(const lh::UIDRef& table, long column, long row);

    void SetBytes(long id, void* bytes, unsigned long length) override;
    void SetDirtyFlag() override { PreDirty(); }
    int16_t UpdateStream(lh::Stream* stream) override;

    const lh::UIDRef& Owner() const { return mOwner; }
    bool IsCellStore() const { return mCellRow >= 0; }

private:
    explicit ZMDataPersist(const lh::UIDRef& owner, int32_t row = -1, int32_t column = -1)
        : mOwner(owner), mCellRow(row), mCellCol(column)
    {
    }
    // Reads the persistent form; an empty form gives an empty store.
    void ReadForm(const std::vector<uint8_t>& form);
    void Changed() override { WriteBack(); }
    // The persistent form into the owner's plug-in data.
    void WriteBack();
    // Writes back and marks the document changed.
    void PreDirty();

    lh::UIDRef mOwner;
    int32_t mCellRow;  // a cell's store: its place in the table mOwner; -1 otherwise
    int32_t mCellCol;
};
