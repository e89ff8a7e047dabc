// LHSwatchList.h — the swatch list of a workspace as plug-ins see it: each swatch of a
// document under a UID and a class, found by name, and the rendering query that says whether
// a swatch gives a colour to draw with.
//
// Swatches are not objects of the document's table; each one is known by a UID of a range
// that the table never hands out (above its bound on objects), taken from its place in the
// document's list (the four built in first). A UID stays the swatch's while the list keeps
// its order; removing a swatch moves the UIDs of those after it.
#pragma once
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

enum : ClassID {
    kNoneSwatchClass = 7940,   // the "None" swatch, no colour
    kColorSwatchClass = 7941,  // a colour: gray, RGB or CMYK
};

constexpr UID kFirstSwatchUID = 0x40000000;

struct SwatchEntry {
    UID uid = kInvalidUID;
    ClassID cls = kInvalidClass;
    std::string name;
};

// The document's swatches in list order.
std::vector<SwatchEntry> SwatchList(const Database& db);
// The UID of the swatch of that name; kInvalidUID when none has it.
UID FindSwatchUID(const Database& db, const std::string& name);
// The swatch under a UID; false when none is.
bool SwatchOfUID(const Database& db, UID uid, Swatch* out);
// The rendering object's query: true for a swatch that draws with a colour ("None" does not).
bool SwatchRendersColor(const Database& db, UID uid);

}  // namespace lh
