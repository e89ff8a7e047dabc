// ClassicEvents.cpp — the classic event queue the scripted user fills, where a point lies,
// the menu bar as a classic loop works it (choices, highlight, menus from resources, the
// standard Window menu), nib menu bars, control definitions and boxed text.
#include "HIToolbox/Events.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iomanip>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFoundation/QMMacRoman.h"
#include "CoreGraphics/CGPDFDocument.h"
#include "CoreServices/MacMemory.h"
#include "CoreServices/Resources.h"
#include "HIToolbox/ControlDefinitions.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/TextEdit.h"
#include "HIToolbox/testing_classic.h"
#include "QD/Quickdraw.h"
#include "QMTextKit.h"

namespace {

// A nib of this form is a short text of menu descriptions; a larger file is refused.
constexpr size_t kMaxNibBytes = 1 << 20;

// The one shared state behind this code's event, menu, nib and control-definition calls.
// ChooseMenuBarItem adds to both queues at once: the mouse-down tells the program's loop to call
// MenuSelect, which then takes the matching choice, so the two must stay in the same order.
struct ClassicState {
    std::deque<EventRecord> queue;
    std::deque<std::pair<short, short>> menuChoices;
    // MenuSelect sets this for a valid choice and leaves it set, even when a command handler took
    // the choice; it stays until HiliteMenu stores another ID, such as 0.
    MenuID hilited = 0;
    // Empty means the Resources folder of the running program's bundle.
    std::string nibFolder;
    std::map<SInt16, std::pair<ControlDefUPP, ControlCNTLToCollectionUPP>> definitions;
};

ClassicState& State()
{
    // Built on first use, so a call made during static initialization elsewhere still finds it
    // constructed.
    static ClassicState state;
    return state;
}

EventMask MaskOf(EventKind what)
{
    // The bit number is the event kind: mouseDown (1) gives 0x0002, updateEvt (6) gives 0x0040. A
    // kind of 16 or more has no bit in the 16-bit mask, so it matches any nonzero mask.
    return what < 16 ? static_cast<EventMask>(1u << what) : static_cast<EventMask>(everyEvent);
}

// A Pascal string of the resource bytes at `at`; false when it runs past the end.
bool ReadPascal(const unsigned char* bytes, size_t size, size_t& at, std::string& out)
{
    // The length byte counts too: a 4-character string at offset 14 needs at least 14 + 1 + 4 = 19
    // bytes. On failure both `at` and `out` keep their values.
    if (at >= size || at + 1 + bytes[at] > size)
        return false;
    out.assign(reinterpret_cast<const char*>(bytes + at + 1), bytes[at]);
    at += 1 + bytes[at];
    return true;
}

// The caller owns the result and must CFRelease it.
CFStringRef MakeCFString(const std::string& roman)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(roman.data()),
                                   static_cast<CFIndex>(roman.size()), kCFStringEncodingMacRoman, false);
}

// The text "-" becomes a separator and its command is dropped. Other text goes through the
// CFString call, which takes it literally, whereas AppendMenu gives some characters a special
// meaning.
void AppendItem(MenuRef menu, const std::string& text, MenuCommand command)
{
    if (text == "-") {
        Str255 separator = {1, '-'};
        AppendMenu(menu, separator);
        return;
    }
    CFStringRef title = MakeCFString(text);
    AppendMenuItemTextWithCFString(menu, title, 0, command, nullptr);
    CFRelease(title);
}

std::string MainBundleResources()
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    self[n] = 0;
    std::string path(self);
    // For /x/App.app/Contents/MacOS/App this gives /x/App.app/Contents/MacOS/../Resources.
    return path.substr(0, path.rfind('/')) + "/../Resources";
}

std::string FromCF(CFStringRef text)
{
    // The UTF-8 form must fit in 1023 bytes plus the zero; a longer string fails the conversion
    // and gives "", as a null one does.
    char buf[1024] = {};
    if (text == nullptr || !CFStringGetCString(text, buf, sizeof buf, kCFStringEncodingUTF8))
        return "";
    return buf;
}

}  // namespace

// --- Nibs ---

struct OpaqueIBNibRef {
    // `items` and `keys` run in parallel: keys[i] is the shortcut of items[i], 0 for none, so both
    // must grow together.
    struct Menu {
        MenuID id;
        std::string title;
        std::vector<std::pair<std::string, MenuCommand>> items;
        std::vector<char> keys;
    };
    std::map<std::string, std::vector<Menu>> menuBars;
};

namespace qm_toolkit {

// Takes the oldest event the mask admits; those passed over keep their place for a later call with
// another mask. A null `event` still removes the match.
bool TakeClassicEvent(EventMask mask, EventRecord* event)
{
    auto& queue = State().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if ((MaskOf(it->what) & mask) == 0)
            continue;
        if (event != nullptr)
            *event = *it;
        queue.erase(it);
        return true;
    }
    return false;
}

}  // namespace qm_toolkit

WindowPartCode FindWindow(Point thePoint, WindowRef* window)
{
    if (window != nullptr)
        *window = nullptr;
    // The menu bar is tested before the windows and spans any horizontal position, so a window
    // lying under it is never reported there.
    if (thePoint.v >= 0 && thePoint.v < kQMMenuBarHeight)
        return inMenuBar;
    // The first window in list order that contains the point wins, so the list's order decides
    // between overlapping windows.
    for (WindowRef w : qm_toolkit::WindowList()) {
        if (!w->visible)
            continue;
        const Rect& r = w->bounds;
        bool across = thePoint.h >= r.left && thePoint.h < r.right;
        WindowPartCode part = inNoWindow;
        // The title bar lies above the bounds, not inside them. With a top of 100, v = 99 is
        // inDrag and v = 100 is inContent; right and bottom edges are outside.
        if (across && thePoint.v >= r.top - kQMTitleBarHeight && thePoint.v < r.top)
            part = inDrag;
        else if (across && thePoint.v >= r.top && thePoint.v < r.bottom)
            part = inContent;
        if (part != inNoWindow) {
            if (window != nullptr)
                *window = w;
            return part;
        }
    }
    return inDesk;
}

// The point is ignored: the answer comes from the front scripted choice, or is 0 when there is
// none.
long MenuSelect(Point)
{
    auto& choices = State().menuChoices;
    if (choices.empty())
        return 0;
    // The pair is copied before the pop. A choice is used up even when it is refused below, so it
    // cannot be applied to the next press.
    auto [menuID, item] = choices.front();
    choices.pop_front();
    MenuRef menu = GetMenuHandle(menuID);
    if (menu == nullptr || item < 1 || item > CountMenuItems(menu) || !IsMenuItemEnabled(menu, item))
        return 0;
    State().hilited = menuID;
    // Menu ID in the high 16 bits, item in the low: menu 129, item 2 gives 0x00810002. The casts
    // to UInt16 keep a negative ID from spreading its sign bits.
    long result = (static_cast<long>(static_cast<UInt16>(menuID)) << 16) | static_cast<UInt16>(item);
    MenuCommand command = 0;
    // An item with a command is first offered to the application target. Only noErr counts as
    // handled and gives 0, so the caller does not act a second time; after any other answer the
    // caller gets the menu and item to handle itself.
    if (GetMenuItemCommandID(menu, item, &command) == noErr && command != 0) {
        EventRef event = nullptr;
        if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event) == noErr) {
            HICommand hi{};
            hi.commandID = command;
            hi.menu.menuRef = menu;
            hi.menu.menuItemIndex = static_cast<MenuItemIndex>(item);
            SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hi, &hi);
            OSStatus handled = SendEventToEventTarget(event, GetApplicationEventTarget());
            ReleaseEvent(event);
            if (handled == noErr)
                return 0;
        }
    }
    return result;
}

void HiliteMenu(MenuID menuID)
{
    State().hilited = menuID;
}

MenuID QMHilitedMenu()
{
    return State().hilited;
}

// Builds a new menu on each call and does not insert it in the menu bar. A resource too short for
// its header and title gives null.
MenuRef GetMenu(short resourceID)
{
    Handle h = GetResource(QMFourChar("MENU"), resourceID);
    if (h == nullptr || *h == nullptr)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(*h);
    size_t size = static_cast<size_t>(GetHandleSize(h));
    // id (2), width (2), height (2), definition (4), filler (2), enable flags (4), title.
    size_t at = 14;
    std::string title;
    if (size < at || !ReadPascal(bytes, size, at, title))
        return nullptr;
    // Resource numbers are stored high byte first: 0x00 0x81 is ID 129.
    MenuID id = static_cast<MenuID>(static_cast<SInt16>((bytes[0] << 8) | bytes[1]));
    MenuRef menu = nullptr;
    if (CreateNewMenu(id, 0, &menu) != noErr)
        return nullptr;
    CFStringRef cfTitle = MakeCFString(title);
    SetMenuTitleWithCFString(menu, cfTitle);
    CFRelease(cfTitle);
    std::string text;
    // A zero length byte ends the list. With the title "File" at 14, the first item starts at 19;
    // if it is "Open", its text ends at 24 and the next item starts at 28. An item cut short ends
    // the loop, and the menu keeps those before it.
    while (at < size && bytes[at] != 0 && ReadPascal(bytes, size, at, text) && at + 4 <= size) {
        // These items get command 0, so MenuSelect returns them as menu and item and sends no
        // command event.
        AppendItem(menu, text, 0);
        at += 4;  // icon, key, mark, style
    }
    return menu;
}

OSStatus CreateStandardWindowMenu(OptionBits, MenuRef* outMenu)
{
    if (outMenu == nullptr)
        return paramErr;
    OSStatus err = CreateNewMenu(kQMWindowMenuID, 0, outMenu);
    if (err != noErr)
        return err;
    CFStringRef title = MakeCFString("Window");
    SetMenuTitleWithCFString(*outMenu, title);
    CFRelease(title);
    AppendItem(*outMenu, "Minimize", QMFourChar("mini"));
    AppendItem(*outMenu, "Zoom", QMFourChar("zoom"));
    AppendItem(*outMenu, "-", 0);
    AppendItem(*outMenu, "Bring All to Front", QMFourChar("bfrt"));
    return noErr;
}

void ExitToShell()
{
    // _Exit runs no exit handlers or static destructors and need not flush stdio, so buffered
    // output is written out first.
    std::fflush(nullptr);
    std::_Exit(0);
}

// Reads one description per line, such as `menubar Main`, `menu 128 "File"` or `item "Open" open
// O`. Blank lines and lines starting with # are skipped. The output stays null until the whole
// text has parsed, and the caller frees the result with DisposeNibReference.
OSStatus CreateNibReference(CFStringRef inNibName, IBNibRef* outNibRef)
{
    if (outNibRef == nullptr || inNibName == nullptr)
        return paramErr;
    *outNibRef = nullptr;
    std::string folder = State().nibFolder.empty() ? MainBundleResources() : State().nibFolder;
    std::vector<unsigned char> bytes;
    if (!QMReadFileBounded((folder + "/" + FromCF(inNibName) + ".nib").c_str(), kMaxNibBytes, bytes))
        return fnfErr;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    auto nib = std::make_unique<OpaqueIBNibRef>();
    // The bar that later lines add to. Map elements do not move when others are added, so the
    // pointer stays valid.
    std::vector<OpaqueIBNibRef::Menu>* bar = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#')
            continue;
        auto quoted = [&](std::string& out) {
            words >> std::ws;
            if (words.peek() == '-') {
                words.get();
                out = "-";
                return true;
            }
            // std::quoted also accepts a bare word, so the opening quote is checked first.
            return words.peek() == '"' && static_cast<bool>(words >> std::quoted(out));
        };
        if (verb == "menubar") {
            std::string name;
            if (!(words >> name))
                return -192;
            // A repeated name continues the existing bar.
            bar = &nib->menuBars[name];
        } else if (verb == "menu" && bar != nullptr) {
            OpaqueIBNibRef::Menu menu{};
            if (!(words >> menu.id) || !quoted(menu.title))
                return -192;
            bar->push_back(menu);
        } else if (verb == "item" && bar != nullptr && !bar->empty()) {
            std::string text, command, key;
            if (!quoted(text))
                return -192;
            words >> command >> key;
            MenuCommand id = 0;
            // Packed like QMFourChar: "quit" becomes 0x71756974. A command of any other length
            // leaves the ID 0, meaning none.
            if (command.size() == 4)
                for (char c : command)
                    id = (id << 8) | static_cast<unsigned char>(c);
            bar->back().items.emplace_back(text, id);
            bar->back().keys.push_back(key.empty() ? 0 : key[0]);
        } else {
            // An unknown word, a menu before any menubar or an item before any menu refuses the
            // whole nib.
            return -192;
        }
    }
    *outNibRef = nib.release();
    return noErr;
}

OSStatus SetMenuBarFromNib(IBNibRef inNibRef, CFStringRef inName)
{
    if (inNibRef == nullptr)
        return paramErr;
    // Looked up before anything is deleted, so an unknown name leaves the current menu bar as it
    // was.
    auto it = inNibRef->menuBars.find(FromCF(inName));
    if (it == inNibRef->menuBars.end())
        return menuNotFoundErr;
    for (MenuRef menu : qm_testing::MenuBarMenus())
        DeleteMenu(GetMenuID(menu));
    for (const OpaqueIBNibRef::Menu& m : it->second) {
        MenuRef menu = nullptr;
        if (CreateNewMenu(m.id, 0, &menu) != noErr)
            return memFullErr;
        CFStringRef title = MakeCFString(m.title);
        SetMenuTitleWithCFString(menu, title);
        CFRelease(title);
        for (size_t i = 0; i < m.items.size(); ++i) {
            AppendItem(menu, m.items[i].first, m.items[i].second);
            // The item was just appended, so the count is also its 1-based index.
            if (m.keys[i] != 0)
                SetMenuItemCommandKey(menu, CountMenuItems(menu), false, static_cast<UInt16>(m.keys[i]));
        }
        // Inserting before ID 0 puts the menu last, which keeps the nib's order.
        InsertMenu(menu, 0);
    }
    DrawMenuBar();
    return noErr;
}

void DisposeNibReference(IBNibRef inNibRef)
{
    // Menus already built from the nib hold their own titles and items, so the nib can go as soon
    // as the bar is set.
    delete inNibRef;
}

// --- Control definitions ---

OSStatus RegisterControlDefinition(SInt16 inCDEFResID, const ControlDefSpec* inControlDef,
                                   ControlCNTLToCollectionUPP inConversionProc)
{
    // Only definitions given as a procedure pointer are accepted. The conversion procedure may be
    // null, and registering the same ID again replaces both.
    if (inControlDef == nullptr || inControlDef->defType != kControlDefProcPtr || inControlDef->u.defProc == nullptr)
        return paramErr;
    State().definitions[inCDEFResID] = {reinterpret_cast<ControlDefUPP>(inControlDef->u.defProc), inConversionProc};
    return noErr;
}

ControlDefUPP QMControlDefinition(SInt16 inCDEFResID)
{
    auto it = State().definitions.find(inCDEFResID);
    return it == State().definitions.end() ? nullptr : it->second.first;
}

ControlCNTLToCollectionUPP QMControlConversion(SInt16 inCDEFResID)
{
    auto it = State().definitions.find(inCDEFResID);
    // Null either for an unregistered ID or for one registered without a conversion.
    return it == State().definitions.end() ? nullptr : it->second.second;
}

// --- Boxed text ---

void TETextBox(const void* text, SInt32 length, const Rect* box, short)
{
    // Nothing is wrapped or drawn here: the text is recorded as a draw operation on the current
    // port's window, and the alignment is ignored. Without such a window the call does nothing.
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port == nullptr || port->window == nullptr || box == nullptr || text == nullptr || length < 0)
        return;
    std::string utf8;
    const auto* bytes = static_cast<const unsigned char*>(text);
    for (SInt32 i = 0; i < length; ++i) {
        // Bytes below 0x80 are ASCII; the table starts at 0x80, so byte 0x8E reads entry 14, é in
        // Mac Roman, which becomes two UTF-8 bytes.
        uint32_t cp = bytes[i] < 0x80 ? bytes[i] : kQMMacRomanHigh[bytes[i] - 0x80];
        unsigned char out[4];
        utf8.append(reinterpret_cast<const char*>(out), QMUTF8Put(cp, out));
    }
    qm_toolkit::LogWindowDraw(port->window, qm_testing::DrawOp{"tebx", *box, 0, utf8});
}

// --- Collections ---

struct OpaqueCollection {
    struct Item {
        FourCharCode tag;
        SInt32 id;
        std::string bytes;
    };
    // In order of first adding, with at most one item for each pair of tag and ID.
    std::vector<Item> items;
};

Collection NewCollection()
{
    return new OpaqueCollection;
}

void DisposeCollection(Collection c)
{
    delete c;
}

OSErr AddCollectionItem(Collection c, FourCharCode tag, SInt32 id, SInt32 itemSize, const void* itemData)
{
    if (c == nullptr || itemSize < 0 || (itemSize > 0 && itemData == nullptr))
        return paramErr;
    std::string bytes(static_cast<const char*>(itemData), static_cast<size_t>(itemSize));
    for (auto& item : c->items)
        if (item.tag == tag && item.id == id) {
            // Replaces the data in place, so the item's position and the count stay the same.
            item.bytes = std::move(bytes);
            return noErr;
        }
    c->items.push_back({tag, id, std::move(bytes)});
    return noErr;
}

OSErr GetCollectionItem(Collection c, FourCharCode tag, SInt32 id, SInt32* itemSize, void* itemData)
{
    if (c == nullptr)
        return paramErr;
    for (const auto& item : c->items) {
        if (item.tag != tag || item.id != id)
            continue;
        // On entry *itemSize is the room in itemData, on return the item's full size. A 10-byte
        // item read with room for 4 copies 4 bytes and reports 10, so a caller can detect
        // truncation. With null itemData only the size is reported.
        if (itemData != nullptr && itemSize != nullptr) {
            size_t n = std::min(item.bytes.size(), static_cast<size_t>(std::max<SInt32>(*itemSize, 0)));
            std::memcpy(itemData, item.bytes.data(), n);
        }
        if (itemSize != nullptr)
            *itemSize = static_cast<SInt32>(item.bytes.size());
        return noErr;
    }
    return collectionItemNotFoundErr;
}

SInt32 CountCollectionItems(Collection c)
{
    return c == nullptr ? 0 : static_cast<SInt32>(c->items.size());
}

// --- The scripted user ---

namespace qm_testing {

void PostClassicEvent(const EventRecord& event)
{
    State().queue.push_back(event);
}

long QueuedClassicEventCount()
{
    return static_cast<long>(State().queue.size());
}

void ChooseMenuBarItem(short menuID, short item)
{
    State().menuChoices.emplace_back(menuID, item);
    // Point lists v before h, so the press is 5 down and 40 across.
    PostClassicEvent(EventRecord{mouseDown, 0, 0, Point{5, 40}, 0});
}

void PressKey(char character, UInt32 modifiers)
{
    // The cast through unsigned char keeps a character above 0x7F in the low byte; sign extension
    // would fill the rest of the message with ones.
    PostClassicEvent(EventRecord{keyDown, static_cast<UInt32>(static_cast<unsigned char>(character)), 0, Point{0, 0},
                                 static_cast<EventModifiers>(modifiers)});
}

void SetNibFolder(const std::string& posixFolder)
{
    State().nibFolder = posixFolder;
}

// Clears everything at once, including the nib folder and registered control definitions, so a
// test that needs those must set them again.
void ResetClassicEvents()
{
    State() = ClassicState();
}

}  // namespace qm_testing
