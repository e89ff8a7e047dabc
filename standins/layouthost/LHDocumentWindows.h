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
// Gives the window a new title, its document's new name (nothing for null or a window gone).
void RetitleDocumentWindow(OpaqueWindowPtr* window, const std::string& title);
// Takes the window off the screen before its document goes (nothing for null or a window gone).
void HideDocumentWindow(OpaqueWindowPtr* window);

}  // namespace lh
