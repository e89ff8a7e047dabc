// LHInterface.h — the session's user interface: the selection (page items, a text range or
// table cells), the clipboard of page items, hit testing, sections and page-number strings,
// swatches, the measurement units (in their order, decimal point or comma), page-set-up
// preferences for new documents, the shortcut manager and the print styles.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHLayout.h"

namespace lh {

// --- selection ---
enum SelectionKind { kNoSelection = 0, kLayoutSelection = 1, kTextSelection = 2, kTableSelection = 3 };

struct CellRange {
    int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;  // inclusive
    bool operator==(const CellRange&) const = default;
};

struct Selection {
    SelectionKind kind = kNoSelection;
    Database* document = nullptr;
    std::vector<UID> items;  // layout selection: page items in the order chosen
    UID story = kInvalidUID;  // text selection: the story, the frame it was made in and [start, end)
    UID textFrame = kInvalidUID;
    int32_t start = 0, end = 0;
    UID table = kInvalidUID;  // table selection: the table and its cells
    CellRange cells;
};

// The current selection; items deleted since they were chosen are left out, and a selection
// in a document that was closed is no selection.
Selection CurrentSelection();
// The chosen page items of a layout selection, without those inside another chosen item.
std::vector<UID> OutermostChosenItems(const Selection& selection);
// Chooses page items of one document (replacing the selection); fails for anything that is
// not a page item of it.
ErrorCode SelectItems(Database* db, const std::vector<UID>& items);
// A text range in a story shown by a frame; start <= end, both within the story's text
// (its paragraphs joined with one return each).
ErrorCode SelectText(Database* db, UID textFrame, int32_t start, int32_t end);
ErrorCode SelectCells(Database* db, UID table, const CellRange& cells);
void DeselectAll();

// Observers of the active selection, told after each change of it (in the order attached).
class SelectionObserver {
public:
    virtual ~SelectionObserver() = default;
    virtual void SelectionChanged() = 0;
};
void AttachSelectionObserver(SelectionObserver* observer);
void DetachSelectionObserver(SelectionObserver* observer);

// --- clipboard ---
// Copies the chosen page items (with everything under them) to the clipboard.
ErrorCode CopySelection();
bool ClipboardHasItems();
void ClearClipboard();
// Pastes copies onto a spread layer (or into a group), moved by `offset` from where they
// were copied; the new top-level items go to `pasted`, and become the selection.
ErrorCode PasteInto(Database* db, UID parent, PMPoint offset, std::vector<UID>* pasted = nullptr);
// Copies items of one database, with what is under them, under a spread layer or group of
// another (or the same) database, moved by `offset`; the duplicate command.
enum : ClassID { kDuplicateCmdClass = 3852 };
ErrorCode DuplicateItems(Database& from, const std::vector<UID>& items, Database& to, UID parent, PMPoint offset,
                         std::vector<UID>* copies);

// --- hit testing ---
enum : uint32_t {
    kHitAny = 0,
    kHitSkipLocked = 1,     // leave items on locked layers
    kHitSkipHidden = 2,     // leave items on hidden layers
    kHitPictureFrames = 4,  // only frames holding a picture
    kHitTextFrames = 8,     // only frames showing a story
    kHitEmptyFrames = 16,   // only frames holding nothing
};
// The frontmost top-level item of the spread whose stroke bounds hold the point (pasteboard
// coordinates) and that passes the filter; the frame filters look at top-level frames only.
UID HitTest(const Database& db, UID spread, PMPoint point, uint32_t filter = kHitAny);

// --- sections and page numbers ---
enum NumberStyle : int32_t { kArabicNumbers = 0, kUpperRoman = 1, kLowerRoman = 2, kUpperLetters = 3, kLowerLetters = 4 };
// A number in a style: roman up to 3999 (arabic beyond), letters A..Z, AA.. for 27 on.
std::string FormatPageNumber(long number, int32_t style);
// Starts (or replaces) a section at a document page; startNumber 0 continues the numbering.
ErrorCode SetSection(Database& db, const Section& section);
ErrorCode RemoveSection(Database& db, UID startPage);  // never the first page's
// The section a page is in; the document's first section runs from page 1 with arabic numbers.
Section SectionOfPage(const Database& db, UID page);
// The page's number as the user sees it: the section's prefix (when it is to be shown) and
// its number in the section's style; master pages answer their master's prefix letter run.
std::string PageNumberString(const Database& db, UID page);
// The number of a document page in its section's numbering; 0 for anything else.
long PageNumberInSection(const Database& db, UID page);

// --- swatches ---
// The document's swatches: "None", "Paper", "Black" and "Registration" first, then its own.
std::vector<Swatch> AllSwatches(const Database& db);
const Swatch* FindSwatch(const Database& db, const std::string& name, Swatch* out);
// A new swatch of the document; fails for a name in use, a wrong count of values or a value
// out of range (0-255 for RGB, 0-100 percent for CMYK and gray).
ErrorCode AddSwatch(Database& db, const Swatch& swatch);
// A name, and as many values in range as the model takes.
bool SwatchFits(const Swatch& swatch);
ErrorCode RemoveSwatch(Database& db, const std::string& name);  // not the four built in

// --- measurement system ---
enum MeasureUnit : int32_t {
    kPointsUnit = 0, kPicasUnit, kInchesUnit, kInchesDecimalUnit, kMillimetersUnit, kCentimetersUnit, kCicerosUnit,
    kAgatesUnit, kPixelsUnit
};
struct UnitInfo {
    int32_t unit;
    const char* name;
    const char* abbreviation;
    PMReal points;  // points per unit
};
// The units in the order of the preferences' list.
const std::vector<UnitInfo>& MeasurementUnits();
const UnitInfo* FindUnit(int32_t unit);
// A length in points shown in a unit: the number with `precision` decimals (trailing zeros
// dropped), the decimal character, then a space and the abbreviation ("12.7 mm"); picas and
// ciceros as "1p6" and "1c6".
std::string FormatMeasure(PMReal points, int32_t unit, int precision, char decimal = '.');
// Reads what the user typed: a number (with the decimal character) and an optional unit
// abbreviation; without one, `defaultUnit`. Answers points; false for anything else.
bool ParseMeasure(const std::string& text, int32_t defaultUnit, char decimal, PMReal* points);

struct MeasurePrefs {
    int32_t horizontal = kPointsUnit;
    int32_t vertical = kPointsUnit;
    char decimal = '.';  // '.' or ','
};
MeasurePrefs& Measurement();

// --- page set-up for new documents ---
PageSetupPrefs& PageSetup();

// --- shortcuts ---
struct Shortcut {
    std::string context;  // "DefaultContext"
    int32_t key = 0;
    int32_t modifiers = 0;
    ActionID action = 0;
    bool operator==(const Shortcut&) const = default;
};
bool ShortcutManagerReady();
// Binds the key to the action in the context, taking it from any action that had it.
ErrorCode BindShortcut(const std::string& context, int32_t key, int32_t modifiers, ActionID action);
ActionID ActionForShortcut(const std::string& context, int32_t key, int32_t modifiers);  // 0 when none
std::vector<Shortcut> ShortcutsOfAction(ActionID action);
void RemoveShortcutsOf(ActionID action);

// --- print styles ---
// The session's print styles, "[Default]" first; it is also found under its key
// "kPrSt_DefaultName".
const std::vector<std::string>& PrintStyles();
long FindPrintStyle(const std::string& name);  // -1 when none
ErrorCode AddPrintStyle(const std::string& name);
// Prints pages to a PostScript file with a style: the print job of LHPrinting.h.
ErrorCode PrintToPostScriptFile(const Database& db, const std::string& style, long first, long last, const std::string& file,
                                std::string* error);

// A fresh user interface: no selection, empty clipboard, default preferences, no shortcuts,
// the default print style only (tests).
void ResetInterface();

}  // namespace lh
