// LHDocumentWindows.h — the toolkit windows that show the session's documents: one document
// window for each layout window, titled with the document's name, in front while its
// document is the front document.
#pragma once
#include <string>

struct OpaqueWindowPtr;

namespace lh {

// A new shown document window with that title in front of the others; null when the toolkit
// cannot make one.
OpaqueWindowPtr* NewDocumentWindow(const std::string& title);
// Brings the window to the front (nothing for null or a window already gone).
void SelectDocumentWindow(OpaqueWindowPtr* window);

}  // namespace lh
