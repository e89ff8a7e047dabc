// HITheme.cpp — theme drawing into the window draw logs: Quartz contexts on window ports,
// clips, fills, theme buttons, popup arrows, text boxes and pictures.
#include "HIToolbox/HITheme.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "HIToolbox/QMToolkit.h"
#include "QD/QDOffscreenInternal.h"

namespace {

struct PortContext {
    WindowRef window = nullptr;
    ThemeBrush fill = kThemeBrushPortBackground;
    Rect clip{-32768, -32768, 32767, 32767};
};

// The contexts begun and not yet ended: mostly one at a time (a cell being drawn), so a short
// list looked through beats a tree with a node made and freed for each.
std::vector<std::pair<CGContextRef, PortContext>>& Contexts()
{
    static std::vector<std::pair<CGContextRef, PortContext>> list;
    return list;
}

// The tokens of contexts ended, kept to stand for the next ones begun (a few at most: contexts
// are begun and ended in turn).
std::vector<char*>& SpareContexts()
{
    static std::vector<char*>& spare = *new std::vector<char*>;
    return spare;
}

std::pair<CGContextRef, PortContext>* Entry(CGContextRef context)
{
    for (auto& entry : Contexts())
        if (entry.first == context)
            return &entry;
    return nullptr;
}

PortContext* Find(CGContextRef context)
{
    auto* entry = Entry(context);
    return entry == nullptr || !qm_toolkit::IsLiveWindow(entry->second.window) ? nullptr : &entry->second;
}

short PortHeight(WindowRef window)
{
    return static_cast<short>(window->bounds.bottom - window->bounds.top);
}

// Quartz rectangles count from the port's bottom; the log counts from its top.
Rect ToLog(WindowRef window, double x, double y, double width, double height)
{
    short top = static_cast<short>(std::lround(PortHeight(window) - (y + height)));
    short left = static_cast<short>(std::lround(x));
    return Rect{top, left, static_cast<short>(top + std::lround(height)), static_cast<short>(left + std::lround(width))};
}

// Notes the drawing in the context's window, where its clip lets it show.
void NoteIn(PortContext* c, const char* kind, const HIRect* bounds, long state, std::string text = {})
{
    if (c == nullptr || bounds == nullptr)
        return;
    Rect r = ToLog(c->window, bounds->origin.x, bounds->origin.y, bounds->size.width, bounds->size.height);
    Rect shown{};
    if (!SectRect(&r, &c->clip, &shown))
        return;   // clipped away
    qm_toolkit::NoteWindowDraw(c->window, qm_testing::DrawOp{kind, r, state, std::move(text)});
}

void Note(CGContextRef context, const char* kind, const HIRect* bounds, long state, std::string text = {})
{
    NoteIn(Find(context), kind, bounds, state, std::move(text));
}

}  // namespace

bool qm_toolkit::NotePortImage(CGContextRef context, CGRect rect, size_t width, size_t height, CGImageRef image)
{
    if (Entry(context) == nullptr)
        return false;
    HIRect r{{rect.origin.x, rect.origin.y}, {rect.size.width, rect.size.height}};
    Note(context, "image", &r, 0, std::to_string(width) + "x" + std::to_string(height));
    PortContext* c = Find(context);
    if (image != nullptr && c != nullptr)
        qm_toolkit::PaintPortImage(c->window, image, ToLog(c->window, rect.origin.x, rect.origin.y, rect.size.width,
                                                            rect.size.height));
    return true;
}

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext)
{
    if (outContext == nullptr)
        return paramErr;
    WindowRef window = GetWindowFromPort(inPort);
    if (!qm_toolkit::IsLiveWindow(window))
        return paramErr;
    // A context is a token of its own: one ended before is handed out again (a cell drawn
    // begins and ends one), else a new one is made.
    auto& spare = SpareContexts();
    char* token = nullptr;
    if (!spare.empty()) {
        token = spare.back();
        spare.pop_back();
    } else {
        token = new char[1];
    }
    auto context = reinterpret_cast<CGContextRef>(token);
    Contexts().emplace_back(context, PortContext{window});
    *outContext = context;
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr, CGContextRef* inoutContext)
{
    auto* entry = inoutContext == nullptr ? nullptr : Entry(*inoutContext);
    if (entry == nullptr)
        return paramErr;
    auto& list = Contexts();
    list.erase(list.begin() + (entry - list.data()));
    SpareContexts().push_back(reinterpret_cast<char*>(*inoutContext));
    *inoutContext = nullptr;
    return noErr;
}

void CGContextClipToRect(CGContextRef context, CGRect rect)
{
    if (PortContext* c = Find(context)) {
        Rect r = ToLog(c->window, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        Rect both{};
        SectRect(&c->clip, &r, &both);
        c->clip = both;
    }
}

void CGContextFillRect(CGContextRef context, CGRect rect)
{
    PortContext* c = Find(context);
    if (c == nullptr)
        return;
    HIRect r{{rect.origin.x, rect.origin.y}, {rect.size.width, rect.size.height}};
    NoteIn(c, "fill", &r, c->fill);
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect)
{
    if (rect == nullptr)
        return rect;
    WindowRef window = GetWindowFromPort(port);
    *rect = Rect{0, 0, 0, 0};
    if (qm_toolkit::IsLiveWindow(window))
        *rect = Rect{0, 0, PortHeight(window), static_cast<short>(window->bounds.right - window->bounds.left)};
    return rect;
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    Rect bounds{};
    GetPortBounds(port, &bounds);
    if (clipRgn != nullptr)
        RectRgn(clipRgn, &bounds);
    return clipRgn;
}

OSStatus HIThemeSetFill(ThemeBrush inBrush, void*, CGContextRef inContext, HIThemeOrientation)
{
    PortContext* c = Find(inContext);
    if (c == nullptr)
        return paramErr;
    c->fill = inBrush;
    return noErr;
}

OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef inContext,
                           HIThemeOrientation, HIRect* outLabelRect)
{
    PortContext* c = inBounds == nullptr || inDrawInfo == nullptr ? nullptr : Find(inContext);
    if (c == nullptr)
        return paramErr;
    // The state travels in the text: kind and active flag.
    std::string text;   // one string built in place
    text.reserve(32);
    text += "kind ";
    text += std::to_string(inDrawInfo->kind);
    text += inDrawInfo->state == kThemeStateActive ? " active" : " inactive";
    NoteIn(c, "themebutton", inBounds, static_cast<long>(inDrawInfo->value), std::move(text));
    if (outLabelRect != nullptr)
        *outLabelRect = *inBounds;
    return noErr;
}

OSStatus HIThemeDrawPopupArrow(const HIRect* inBounds, const HIThemePopupArrowDrawInfo* inDrawInfo,
                               CGContextRef inContext, HIThemeOrientation)
{
    if (inBounds == nullptr || inDrawInfo == nullptr || Find(inContext) == nullptr)
        return paramErr;
    Note(inContext, "popuparrow", inBounds, static_cast<long>(inDrawInfo->orientation),
         inDrawInfo->orientation == kThemeArrowUp ? "up" : "down");
    return noErr;
}

namespace {
ThemeTextColor sTextColor = kThemeTextColorBlack;
}

OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16, Boolean)
{
    sTextColor = inColor;
    return noErr;
}

OSStatus HIThemeDrawTextBox(CFStringRef inString, const HIRect* inBounds, HIThemeTextInfo* inTextInfo,
                            CGContextRef inContext, HIThemeOrientation)
{
    if (inBounds == nullptr || inTextInfo == nullptr || Find(inContext) == nullptr)
        return paramErr;
    Note(inContext, "textbox", inBounds, sTextColor, qm_toolkit::ToUtf8(qm_toolkit::ToU16(inString)));
    return noErr;
}

void DrawPicture(PicHandle myPicture, const Rect* dstRect)
{
    if (qm_offscreen::DrawPictureInCurrentWorld(myPicture, dstRect))
        return;
    GrafPtr port = nullptr;
    GetPort(&port);
    WindowRef window = GetWindowFromPort(port);
    if (myPicture == nullptr || dstRect == nullptr || !qm_toolkit::IsLiveWindow(window))
        return;
    qm_toolkit::NoteWindowDraw(window, qm_testing::DrawOp{"picture", *dstRect, 0, ""});
    qm_toolkit::PaintPortPicture(window, reinterpret_cast<Handle>(myPicture), *dstRect);
}

OSStatus HIThemeDrawPaneSplitter(const HIRect* inRect, const HIThemeSplitterDrawInfo* inDrawInfo,
                                 CGContextRef inContext, HIThemeOrientation)
{
    if (inRect == nullptr || inDrawInfo == nullptr || Find(inContext) == nullptr)
        return paramErr;
    Note(inContext, "splitter", inRect, static_cast<long>(inDrawInfo->adornment));
    return noErr;
}
