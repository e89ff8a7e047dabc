// UPageNumbering.cpp — sections and page-number strings, and the document's swatches.
#include "layouthost/LHInterface.h"

#include <algorithm>

#include "layouthost/LHLayout.h"

namespace lh {

namespace {

// Zero and negative numbers give an empty string; FormatPageNumber keeps those and numbers from
// 4000 up away from here.
std::string Roman(long n)
{
    // The values must stay in falling order with the subtractive pairs between them, since the
    // loop takes the largest that fits: 1994 goes M, CM, XC, IV.
    static const struct {
        long value;
        const char* text;
    } kDigits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                   {40, "XL"},  {10, "X"},   {9, "IX"},   {5, "V"},    {4, "IV"},   {1, "I"}};
    std::string out;
    for (const auto& d : kDigits)
        for (; n >= d.value; n -= d.value)
            out += d.text;
    return out;
}

// Counts A to Z, then AA, AB and on. There is no zero digit, hence n - 1 in both places: 28 gives
// 'B' with 1 left, then 'A', so "AB".
std::string Letters(long n)
{
    std::string out;
    for (; n > 0; n = (n - 1) / 26)
        out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The zero-based place among the document's pages, or -1 for a page that is not in AllPages. The
// list is built again on each call, so the answer follows page moves.
long DocumentIndex(const Database& db, UID page)
{
    std::vector<UID> pages = AllPages(db);
    auto it = std::find(pages.begin(), pages.end(), page);
    return it == pages.end() ? -1 : static_cast<long>(it - pages.begin());
}

// Removes the first entry of a document list that matches; fails when none does.
template <class T, class Match>
ErrorCode EraseFirst(Database& db, std::vector<T>& list, Match match)
{
    auto it = std::find_if(list.begin(), list.end(), match);
    if (it == list.end())
        return kFailure;
    list.erase(it);
    // The database is marked changed only when an entry was really removed.
    db.SetDirty(true);
    return kSuccess;
}

const std::vector<Swatch>& BuiltInSwatches()
{
    // "None" has model 0 and no values, a form SwatchFits refuses for added swatches.
    static const std::vector<Swatch> kBuiltIn = {
        {"None", 0, {}},
        {"Paper", 4, {0, 0, 0, 0}},
        {"Black", 4, {0, 0, 0, 100}},
        {"Registration", 4, {100, 100, 100, 100}},
    };
    return kBuiltIn;
}

}  // namespace

std::string FormatPageNumber(long number, int32_t style)
{
    // Numbers a style cannot show fall through to plain digits: 4000 in Roman style reads "4000",
    // and 0 in letters reads "0".
    if (number > 0 && number < 4000 && (style == kUpperRoman || style == kLowerRoman))
        return style == kUpperRoman ? Roman(number) : Lower(Roman(number));
    if (number > 0 && (style == kUpperLetters || style == kLowerLetters))
        return style == kUpperLetters ? Letters(number) : Lower(Letters(number));
    return std::to_string(number);
}

ErrorCode SetSection(Database& db, const Section& section)
{
    long at = DocumentIndex(db, section.startPage);
    // A start number of 0 is valid and means that numbering goes on from the section before; see
    // PageNumberInSection.
    if (at < 0 || section.startNumber < 0 || section.style < kArabicNumbers || section.style > kLowerLetters)
        return kFailure;
    std::vector<Section>& sections = db.Root().sections;
    // A page starts at most one section, so setting it again replaces the old entry.
    sections.erase(std::remove_if(sections.begin(), sections.end(), [&](const Section& s) { return s.startPage == section.startPage; }),
                   sections.end());
    sections.push_back(section);
    // SectionOfPage and PageNumberInSection go through the list from front to back and let the
    // later match win, so it is put in page order.
    std::sort(sections.begin(), sections.end(),
              [&](const Section& a, const Section& b) { return DocumentIndex(db, a.startPage) < DocumentIndex(db, b.startPage); });
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode RemoveSection(Database& db, UID startPage)
{
    // Refuses a page outside the document (-1) and also the first page (0), whose section cannot
    // be removed.
    if (DocumentIndex(db, startPage) <= 0)
        return kFailure;
    return EraseFirst(db, db.Root().sections, [&](const Section& s) { return s.startPage == startPage; });
}

Section SectionOfPage(const Database& db, UID page)
{
    long at = DocumentIndex(db, page);
    std::vector<UID> pages = AllPages(db);
    // With no section at or before the page, the answer is a default section starting on the first
    // page. A page outside the document gets this too, as its index is -1.
    Section found;
    found.startPage = pages.empty() ? kInvalidUID : pages.front();
    for (const Section& s : db.Root().sections) {
        long start = DocumentIndex(db, s.startPage);
        if (start >= 0 && start <= at)
            found = s;
    }
    return found;
}

long PageNumberInSection(const Database& db, UID page)
{
    long at = DocumentIndex(db, page);
    if (at < 0)
        return 0;
    // Walk the sections up to the page: each starts with its number or goes on.
    long number = 0, lastStart = 0;
    for (const Section& s : db.Root().sections) {
        long start = DocumentIndex(db, s.startPage);
        if (start < 0 || start > at)
            continue;
        // `number` is the number of the page just before `lastStart`. With a section restarting at
        // 1 on index 4, index 6 gives 0 + 6 - 4 + 1 = 3; if that section goes on instead, `number`
        // stays 4 and the result is 7.
        number += start - lastStart;
        if (s.startNumber > 0)
            number = s.startNumber - 1;
        lastStart = start;
    }
    return number + at - lastStart + 1;
}

std::string PageNumberString(const Database& db, UID page)
{
    long at = DocumentIndex(db, page);
    if (at < 0) {
        // Master pages show the master's prefix, e.g. "A".
        UID spread = GetSpread(db, page);
        const Object* m = db.Get(spread);
        // "A-Master" gives "A"; a name without a hyphen is shown whole.
        return m != nullptr && m->cls == kMasterSpreadClass ? m->name.substr(0, m->name.find('-')) : std::string();
    }
    long number = PageNumberInSection(db, page);
    Section current = SectionOfPage(db, page);
    std::string text = FormatPageNumber(number, current.style);
    return current.showPrefix ? current.prefix + text : text;
}

std::vector<Swatch> AllSwatches(const Database& db)
{
    std::vector<Swatch> all = BuiltInSwatches();
    all.insert(all.end(), db.Root().swatches.begin(), db.Root().swatches.end());
    return all;
}

// The pointer leads into the built-in table or the document's own list, and adding or removing
// swatches can make the latter invalid. Pass `out` to keep a copy.
const Swatch* FindSwatch(const Database& db, const std::string& name, Swatch* out)
{
    for (const Swatch& s : BuiltInSwatches())
        if (s.name == name) {
            if (out != nullptr)
                *out = s;
            return &s;
        }
    for (const Swatch& s : db.Root().swatches)
        if (s.name == name) {
            if (out != nullptr)
                *out = s;
            return &s;
        }
    return nullptr;
}

bool SwatchFits(const Swatch& swatch)
{
    // Model 1 takes one value, model 2 three and model 4 four; other models end with a count of 0
    // and are refused.
    size_t count = swatch.model == 1 ? 1 : swatch.model == 2 ? 3 : swatch.model == 4 ? 4 : 0;
    PMReal top = swatch.model == 2 ? 255 : 100;
    if (swatch.name.empty() || count == 0 || swatch.values.size() != count)
        return false;
    // Written as a negated range test so that a NaN is refused as well.
    for (PMReal v : swatch.values)
        if (!(v >= 0 && v <= top))
            return false;
    return true;
}

ErrorCode AddSwatch(Database& db, const Swatch& swatch)
{
    // FindSwatch looks at the built-in swatches too, so their names cannot be taken.
    if (!SwatchFits(swatch) || FindSwatch(db, swatch.name, nullptr) != nullptr)
        return kFailure;
    db.Root().swatches.push_back(swatch);
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode RemoveSwatch(Database& db, const std::string& name)
{
    // Built-in swatches are not in this list, so asking to remove one fails.
    return EraseFirst(db, db.Root().swatches, [&](const Swatch& s) { return s.name == name; });
}

}  // namespace lh
