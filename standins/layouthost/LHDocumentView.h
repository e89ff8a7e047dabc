// LHDocumentView.h — a layout window's content as a layout program shows it: the pasteboard
// and the current spread's pages (with their margins), the items of each page's master under
// the spread's own items, back to front on the visible layers; every frame's outline, an
// empty graphic frame crossed; each placed picture scaled into its place in its frame from its
// file or its embedded bytes, or a grey box with the file's name where it cannot be shown.
#pragma once
#include <cstdint>
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

struct LayoutView;

// Largest side of a drawn view, in pixels.
constexpr long kMaxViewSide = 4096;

// Draws the view's spread fitted into width x height pixels: premultiplied RGBA, 4 x width
// bytes a row, top row first, into rgba (resized). False, with rgba empty, for a side of 0
// or above kMaxViewSide, or when the pixels cannot be had.
bool DrawLayoutView(const Database& db, const LayoutView& view, long width, long height, std::vector<uint8_t>& rgba);

}  // namespace lh
