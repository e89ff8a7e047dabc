// Controls.cpp — in-memory controls and the window geometry the Control Manager answers,
// kept beside the window list and looked up by window reference.
#include "HIToolbox/Controls.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HIToolbox/testing_controls.h"

struct OpaqueControlRef {
    WindowRef window = nullptr;
    Rect bounds = {};
    std::string title;
    std::vector<ControlRef> children;
};

namespace {

struct WindowGeometry {
    Rect bounds = {};
    WindowAttributes attributes = kWindowNoAttributes;
    std::vector<std::unique_ptr<OpaqueControlRef>> controls;  // every control of the window
    std::vector<ControlRef> roots;                            // the children of the root
};

// Geometry of the windows a test has described, until DisposeTestWindow drops it. Every lookup
// first asks the window list whether the window still lives.
std::map<WindowRef, WindowGeometry>& Geometry()
{
    static std::map<WindowRef, WindowGeometry> table;
    return table;
}

WindowGeometry* GeometryOf(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return nullptr;
    return &Geometry()[window];
}

// True for a control of a described window that still lives. The control is looked up
// before it is read: a reference to a control that is gone is never dereferenced.
bool KnownControl(ControlRef control)
{
    if (control == nullptr)
        return false;
    for (auto& [window, geometry] : Geometry())
        for (auto& owned : geometry.controls)
            if (owned.get() == control)
                return IsValidWindowPtr(window) != 0;
    return false;
}

void DumpControl(std::string& out, ControlRef control, int depth)
{
    char line[160];
    std::snprintf(line, sizeof line, "%*sControl %p  bounds (t=%d, l=%d, b=%d, r=%d)  title \"", depth * 3, "",
                  static_cast<void*>(control), control->bounds.top, control->bounds.left, control->bounds.bottom,
                  control->bounds.right);
    out += line;
    out += control->title;
    out += "\"\n";
    for (ControlRef child : control->children)
        DumpControl(out, child, depth + 1);
}

}  // namespace

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode, Rect* bounds)
{
    WindowGeometry* g = GeometryOf(window);
    if (g == nullptr || bounds == nullptr)
        return errInvalidWindowRef;
    *bounds = g->bounds;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes)
{
    WindowGeometry* g = GeometryOf(window);
    if (g == nullptr || attributes == nullptr)
        return errInvalidWindowRef;
    *attributes = g->attributes;
    return noErr;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
    if (bounds == nullptr)
        return nullptr;
    *bounds = KnownControl(control) ? control->bounds : Rect{};
    return bounds;
}

OSErr DumpControlHierarchy(WindowRef window, const FSSpec* inDumpFile)
{
    WindowGeometry* g = GeometryOf(window);
    if (g == nullptr)
        return static_cast<OSErr>(errInvalidWindowRef);
    if (inDumpFile == nullptr)
        return paramErr;
    char heading[96];
    std::snprintf(heading, sizeof heading, "Dump of control hierarchy for window %p\n", static_cast<void*>(window));
    std::string text = heading;
    for (ControlRef control : g->roots)
        DumpControl(text, control, 1);

    OSErr err = FSpCreate(inDumpFile, 0, 0, 0);
    if (err != noErr && err != dupFNErr)
        return err;
    short ref = 0;
    err = FSpOpenDF(inDumpFile, fsWrPerm, &ref);
    if (err != noErr)
        return err;
    long count = static_cast<long>(text.size());
    err = SetEOF(ref, 0);
    if (err == noErr)
        err = FSWrite(ref, &count, text.data());
    OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

namespace qm_testing {

void SetTestWindowBounds(WindowRef window, short top, short left, short bottom, short right)
{
    if (WindowGeometry* g = GeometryOf(window))
        g->bounds = Rect{top, left, bottom, right};
}

void SetTestWindowAttributes(WindowRef window, WindowAttributes attributes)
{
    if (WindowGeometry* g = GeometryOf(window))
        g->attributes = attributes;
}

ControlRef CreateTestControl(WindowRef window, ControlRef parent, short top, short left, short bottom, short right,
                             const char* title)
{
    WindowGeometry* g = GeometryOf(window);
    if (g == nullptr || (parent != nullptr && (!KnownControl(parent) || parent->window != window)))
        return nullptr;
    auto control = std::make_unique<OpaqueControlRef>();
    control->window = window;
    control->bounds = Rect{top, left, bottom, right};
    control->title = title != nullptr ? title : "";
    ControlRef made = control.get();
    g->controls.push_back(std::move(control));
    if (parent != nullptr)
        parent->children.push_back(made);
    else
        g->roots.push_back(made);
    return made;
}

void DisposeTestWindow(WindowRef window)
{
    Geometry().erase(window);
    DisposeWindow(window);
}

}  // namespace qm_testing
