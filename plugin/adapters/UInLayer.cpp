// UInLayer.cpp — CInLayer: layer of a box, layer states by name, the walk over the names.
#include "InLayer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "IOS_String.h"
#include "InLayoutQueries.h"
#include "InTable.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHLayout.h"

namespace {

// ASCII text reads the same in UTF-8 and in the system encoding: the scan asks every box's
// layer by name, and most names need no conversion. The n bytes of text are looked at eight
// at a time.
bool IsAscii(const char* text, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        memcpy(&word, text + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// The 8-bit form of a host name, handed to the core's string.
void SetName(IOS_String* out, const std::string& utf8)
{
    if (IsAscii(utf8.c_str(), strlen(utf8.c_str()))) {
        out->Set(const_cast<char*>(utf8.c_str()));
        return;
    }
    std::string system = lh::HostString::FromUTF8(utf8).GrabCString();
    out->Set(system.data());
}

}  // namespace

lh::UIDRef CInLayer::GetLayerByName(const char* name)
{
    lh::Database* db = inGetFrontDataBase();
    if (db == nullptr || name == nullptr)
        return lh::UIDRef();
    // An ASCII name is its UTF-8 and is looked up without a copy: the scan asks this of
    // every box.
    const std::string_view text(name);
    const lh::UID layer = IsAscii(text.data(), text.size())
                              ? lh::LayerByName(*db, text)
                              : lh::LayerByName(*db, lh::HostString::FromSystem(name).GetUTF8());
    return layer == lh::kInvalidUID ? lh::UIDRef() : lh::UIDRef{db, layer};
}

short CInLayer::SetupNextLayer()
{
    mPosition = 0;
    return 0;
}

short CInLayer::NextLayer(IOS_String* name)
{
    lh::Database* db = inGetFrontDataBase();
    if (db == nullptr || name == nullptr)
        return -1;
    const std::vector<lh::UID>& layers = db->Root().layers;
    if (mPosition < 0 || mPosition >= static_cast<int32_t>(layers.size()))
        return -1;
    const lh::Object* layer = std::as_const(*db).Get(layers[static_cast<size_t>(mPosition++)]);
    if (layer == nullptr)
        return -1;
    SetName(name, layer->name);
    return 0;
}

short CInLayer::GetBoxLayer(long box, IOS_String* name)
{
    // A frame that lies straight in a spread layer, as nearly every box a scan asks about
    // does, is its own page item and has that spread layer's layer: the frame, the spread
    // layer and the layer are looked at once each.
    const lh::Database* db = inGetFrontDataBase();
    if (db != nullptr && name != nullptr && box > 0 && box <= INT32_MAX) {
        const lh::Object* frame = db->Get(static_cast<lh::UID>(box));
        const lh::Object* parent =
            frame != nullptr && frame->cls == lh::kGraphicFrameClass ? db->Get(frame->parent) : nullptr;
        if (parent != nullptr && parent->cls == lh::kSpreadLayerClass) {
            const lh::Object* layer = db->Get(parent->layer);
            if (layer == nullptr)
                return -1;
            SetName(name, layer->name);
            return 0;
        }
    }
    // A table has the layer of the frame that shows it.
    lh::UIDRef ref = CInTable::PageItemOfBox(box);
    if (ref.IsNull() || !lh::IsPageItem(*ref.db, ref.uid) || name == nullptr)
        return -1;
    // Read through the document's unchangeable face: a read must not count as a change.
    const lh::Database& doc = *ref.db;
    const lh::Object* layer = doc.Get(lh::ItemLayer(doc, ref.uid));
    if (layer == nullptr)
        return -1;
    SetName(name, layer->name);
    return 0;
}

short CInLayer::IsLayerVisible(char* name)
{
    lh::UIDRef ref = GetLayerByName(name);
    return !ref.IsNull() && std::as_const(*ref.db).Get(ref.uid)->visible ? 1 : 0;
}

short CInLayer::IsLayerLocked(char* name)
{
    lh::UIDRef ref = GetLayerByName(name);
    return !ref.IsNull() && std::as_const(*ref.db).Get(ref.uid)->locked ? 1 : 0;
}
