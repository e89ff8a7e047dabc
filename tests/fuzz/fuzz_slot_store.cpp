// fuzz_slot_store.cpp — fuzz target of the slot store's persistent form as a document keeps
// it on a page item: any bytes must read as a store (empty when they are no store), and what
// was read must write and read back to the same slots.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZMData.h"
#include "layouthost/LHDatabase.h"

namespace {

std::vector<std::vector<uint8_t>> Slots(ZMDataPersist& store)
{
    std::vector<std::vector<uint8_t>> out;
    for (long i = 0; i < store.GetSlugCount(); ++i) {
        const CSlugItem* s = store.SlotAt(i);
        std::vector<uint8_t> one(4);
        int32_t id = s->ID();
        for (int k = 0; k < 4; ++k)
            one[k] = static_cast<uint8_t>(id >> (24 - 8 * k));
        one.insert(one.end(), s->Bytes(), s->Bytes() + s->Length());
        out.push_back(one);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as a document file brings them: the plug-in data of the document itself.
    lh::Database db;
    lh::Object* root = db.Get(db.GetRootUID());
    if (root == nullptr)
        abort();
    root->extensions[kZMDataPersistImpl] = std::vector<uint8_t>(data, data + size);
    std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom({&db, db.GetRootUID()});
    if (store == nullptr)
        abort();
    // Each slot takes at least its id and length after the version and count.
    if (store->GetSlugCount() > 0 && 4 + 8 * static_cast<size_t>(store->GetSlugCount()) > size)
        abort();
    std::vector<std::vector<uint8_t>> read = Slots(*store);

    // Written and read again, the same slots in the same order.
    lh::Stream out = lh::Stream::ForWriting();
    if (store->UpdateStream(&out) != 1)
        abort();
    lh::Stream back = lh::Stream::ForReading(out.Written().data(), out.Written().size());
    store->UpdateStream(&back);
    if (Slots(*store) != read)
        abort();
    return 0;
}
