// Controls.h — the Control Manager calls the logging facade needs: control references and
// their bounds, a window's content bounds and attributes, and the text dump of a window's
// control hierarchy. Controls are in-memory records in a tree below each window's root.
#pragma once
#include "CoreServices/Files.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"

typedef struct OpaqueControlRef* ControlRef;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;

enum : WindowRegionCode {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCompositingAttribute = 1u << 19,
};

enum : OSStatus {
    errInvalidWindowRef = -5600,
    errUnknownControl = -30584,
};

// The window's bounds in global coordinates; errInvalidWindowRef for a window not in the list.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
// Copies the control's bounds into bounds and returns bounds; an unknown control gives an
// empty rectangle.
Rect* GetControlBounds(ControlRef control, Rect* bounds);
// Writes a readable description of the window's controls into the file (created when missing,
// emptied when present): a heading line, then one line per control, indented three blanks per
// level below the root, each line ending with a line feed. errInvalidWindowRef for a window
// not in the list; the File Manager's error when the file cannot be written.
OSErr DumpControlHierarchy(WindowRef window, const FSSpec* inDumpFile);
