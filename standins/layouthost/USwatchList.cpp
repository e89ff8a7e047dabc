// USwatchList.cpp — a document's swatches under UIDs and classes for plug-ins.
#include "layouthost/LHSwatchList.h"

#include "layouthost/LHInterface.h"

namespace lh {

static_assert(kFirstSwatchUID > Database::kMaxObjects, "swatch UIDs must stay clear of the object table");

// A swatch's UID is kFirstSwatchUID plus its position in AllSwatches, so it holds only while that
// order does: the third swatch gets kFirstSwatchUID + 2.
std::vector<SwatchEntry> SwatchList(const Database& db)
{
    std::vector<SwatchEntry> list;
    std::vector<Swatch> all = AllSwatches(db);
    for (size_t k = 0; k < all.size(); ++k) {
        ClassID cls = all[k].model == 0 ? kNoneSwatchClass : kColorSwatchClass;
        list.push_back({kFirstSwatchUID + static_cast<UID>(k), cls, all[k].name});
    }
    return list;
}

// With duplicate names the first one in the list wins.
UID FindSwatchUID(const Database& db, const std::string& name)
{
    for (const SwatchEntry& entry : SwatchList(db))
        if (entry.name == name)
            return entry.uid;
    return kInvalidUID;
}

bool SwatchOfUID(const Database& db, UID uid, Swatch* out)
{
    std::vector<Swatch> all = AllSwatches(db);
    // The lower bound is tested first, so the subtraction never starts from a UID below the base.
    if (uid < kFirstSwatchUID || static_cast<size_t>(uid - kFirstSwatchUID) >= all.size())
        return false;
    if (out != nullptr)
        *out = all[static_cast<size_t>(uid - kFirstSwatchUID)];
    return true;
}

// False for an unknown UID as well as for a swatch whose model is 0.
bool SwatchRendersColor(const Database& db, UID uid)
{
    Swatch swatch;
    return SwatchOfUID(db, uid, &swatch) && swatch.model != 0;
}

}  // namespace lh
