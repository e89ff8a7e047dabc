// UOS_HistoryMenu.cpp — COS_HistoryMenu: the recently used list in the preferences and the
// menu items that show it.
#include "platform/UOS_HistoryMenu.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FileTools.h"
#include "platform/UOS_ApplicationMenu.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Keeps recently used texts and their values in the framework preferences and mirrors them as
// items of one menu. AddMenuItems has to come first: it binds the object to a menu and a list id,
// and until then the list reads as empty. AddToHistorieList then ages the stored entries, drops
// those beyond the maximum and rewrites the menu items in place. Queries and check marks find an
// entry through the item reference stored in it, where -1 and 0 mean that no item shows it.
enum : long {
    kHistoryArrays = -500,
    kEntry = -498,
    kText = -497,
    kReference = -496,
    kValue = -495,
    kRank = -494,
    kValueStandsIn = -493,  // the value is the number of an address kept for this run
};

// Addresses given as values, by the numbers that stand for them in the stored entries.
std::mutex gValuesLock;
// Callers hold gValuesLock while they use the returned map.
std::map<int32_t, void*>& KeptValues()
{
    // The map is allocated once and never deleted, so it stays usable while other static objects
    // are being destroyed at exit.
    static std::map<int32_t, void*>& kept = *new std::map<int32_t, void*>;
    return kept;
}

bool SameText(const char* a, const char* b, bool ignoreCase)
{
    // A null text equals only another null, never an empty string.
    if (a == nullptr || b == nullptr)
        return a == b;
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (ignoreCase) {
            // Only the ASCII letters are folded, for example 'R' (82) to 82 - 65 + 97 = 114, 'r'.
            // Bytes of accented or multi-byte characters must match exactly.
            if (x >= 'A' && x <= 'Z')
                x = static_cast<unsigned char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = static_cast<unsigned char>(y - 'A' + 'a');
        }
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// Every entry of the list, in list order.
std::vector<CB_LLArray*> Entries(CB_LLArray* list)
{
    std::vector<CB_LLArray*> out;
    if (list == nullptr)
        return out;
    for (CB_LLItem* it = list->GetFirst(); it != nullptr; it = it->GetNext()) {
        auto* item = static_cast<CX_LLTypeBase*>(it);
        // Both the id and the type are checked before the cast to CX_LLArray, which is only valid
        // for array items. The pointers collected stay owned by the list, so they must not be used
        // after their entry is deleted.
        if (item->GetID() == kEntry && item->GetType() == kZIMTag_Array)
            out.push_back(static_cast<CX_LLArray*>(item)->GetPayload()->Get());
    }
    return out;
}

long Rank(CB_LLArray* entry)
{
    // Rank 1 is the newest entry and higher ranks are older. An entry without a stored rank counts
    // as 0.
    return entry->GetValue<long>(kRank, 0);
}

long Reference(CB_LLArray* entry)
{
    return entry->GetValue<long>(kReference, -1);
}

char* TextOf(CB_LLArray* entry)
{
    CString* text = entry->GetAsCString(kText);
    return text != nullptr ? text->Get() : nullptr;
}

}  // namespace

COS_HistoryMenu::COS_HistoryMenu() = default;

COS_HistoryMenu::~COS_HistoryMenu() = default;

COS_ApplicationMenu* COS_HistoryMenu::MenuWrapper()
{
    // The entries are items of the host's menus, so they go through the host's menu object
    // (the core's own answers only where no host does).
    if (mMenuWrapper == nullptr)
        mMenuWrapper.reset(new (std::nothrow) COS_ApplicationMenu(0));
    // Can still be null when the allocation failed, so callers test it.
    return mMenuWrapper.get();
}

// Binds this object to the menu and the list, then appends one item for each entry to be shown,
// lowest rank first. Returns 1 even for an empty list, and 0 only when the list cannot be reached.
long COS_HistoryMenu::AddMenuItems(MenuRef menu, long listId, long maximum, short checkFiles)
{
    MenuWrapper();
    mMenu = menu;
    mListId = listId;
    mCheckFiles = checkFiles;
    mMaximum = maximum;
    mBound = true;
    CB_LLArray* list = List();
    if (list == nullptr)
        return 0;
    std::vector<CB_LLArray*> entries = Entries(list);
    // References stored earlier belong to items of an earlier menu. All are cleared first, so that
    // entries ranked beyond the maximum do not keep a stale one.
    for (CB_LLArray* entry : entries)
        entry->SetWithInt32(kReference, -1);
    // The loop limit is fixed here because mMaximum grows inside the loop. With a maximum of 10
    // and two missing files, mMaximum ends at 12 while the loop still stops at rank 10.
    const long bound = mMaximum;
    for (long rank = 0; rank <= bound; ++rank) {
        // The list need not be sorted by rank, so it is scanned once per rank; entries of equal
        // rank appear in list order.
        for (CB_LLArray* entry : entries) {
            if (Rank(entry) != rank)
                continue;
            entry->SetWithInt32(kReference, -1);
            char* text = TextOf(entry);
            if (mCheckFiles != 0 && (text == nullptr || ZIM_FileExist(text) == 0)) {
                ++mMaximum;  // a later addition keeps one more entry for it
                continue;
            }
            if (mMenuWrapper != nullptr && text != nullptr)
                entry->SetWithInt32(kReference, mMenuWrapper->AppendMenuItemTxt(mMenu, text));
        }
    }
    return 1;
}

long COS_HistoryMenu::AddMenuItemsTxt(MenuRef parent, char* title, long listId, long maximum, short checkFiles)
{
    COS_ApplicationMenu* wrapper = MenuWrapper();
    if (wrapper == nullptr)
        return 0;
    long item = wrapper->AppendMenuItemTxt(parent, title);
    MenuRef submenu = item != 0 ? wrapper->CreateHierMenu(parent, item) : nullptr;
    if (submenu == nullptr)
        return 0;
    // The binding changes only here, so a failure above leaves an earlier menu and list in force.
    return AddMenuItems(submenu, listId, maximum, checkFiles);
}

long COS_HistoryMenu::AddMenuItemsTxtRes(MenuRef parent, short list, short index, long listId, long maximum,
                                         short checkFiles)
{
    COS_ApplicationMenu* wrapper = MenuWrapper();
    if (wrapper == nullptr)
        return 0;
    long item = wrapper->AppendMenuItemTxtRes(parent, list, index);
    MenuRef submenu = item != 0 ? wrapper->CreateHierMenu(parent, item) : nullptr;
    if (submenu == nullptr)
        return 0;
    return AddMenuItems(submenu, listId, maximum, checkFiles);
}

CB_LLArray* COS_HistoryMenu::List()
{
    // Without a binding mListId has not been set by AddMenuItems, so no array may be inserted
    // under it.
    if (!mBound)
        return nullptr;
    CB_LLArray* framework = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetFrameworkPreferences() : nullptr;
    CB_LLArray* lists = framework != nullptr ? framework->InsArrayOnlyIfNotExist(kHistoryArrays) : nullptr;
    return lists != nullptr ? lists->InsArrayOnlyIfNotExist(mListId) : nullptr;
}

// Adds text as the newest entry and shifts the shown texts down by one item. A text already
// listed, compared without regard to ASCII case, returns 0 and keeps its rank.
short COS_HistoryMenu::AddToHistorieList(char* text, void* value)
{
    CB_LLArray* list = List();
    if (list == nullptr || text == nullptr || ExistHistoryItem(text))
        return 0;
    // The references of the items by the rank they showed.
    std::vector<long> shown(static_cast<size_t>(mMaximum > 0 ? mMaximum + 1 : 1), 0);
    // Must run before the ranks change. With a maximum of 3, A at rank 1 on item 11 and B at rank
    // 2 on item 12 give shown = {0, 11, 12, 0}.
    for (CB_LLArray* entry : Entries(list)) {
        long rank = Rank(entry);
        if (rank >= 0 && rank <= mMaximum)
            shown[static_cast<size_t>(rank)] = Reference(entry);
    }
    // Every entry ages by one; those beyond the maximum go.
    for (CB_LLItem* it = list->GetFirst(); it != nullptr;) {
        // The successor is read first, because the item may be deleted below.
        CB_LLItem* next = it->GetNext();
        auto* item = static_cast<CX_LLTypeBase*>(it);
        if (item->GetID() == kEntry && item->GetType() == kZIMTag_Array) {
            CB_LLArray* entry = static_cast<CX_LLArray*>(item)->GetPayload()->Get();
            long rank = Rank(entry) + 1;
            if (rank > mMaximum)
                delete item;
            else
                entry->SetWithInt32(kRank, rank);
        }
        it = next;
    }
    CB_LLArray* fresh = list->InsArray(kEntry, 0);
    if (fresh == nullptr)
        return 0;
    fresh->InsCString(kText, text);
    const intptr_t number = reinterpret_cast<intptr_t>(value);
    // A value that fits 32 bits is stored as it is, so 5 is stored as 5 without the kValueStandsIn
    // mark.
    if (number >= INT32_MIN && number <= INT32_MAX) {
        fresh->AddInt32(kValue, static_cast<long>(number));
    } else {
        // An address: kept for this run under a number of its own, never cut to 32 bits.
        std::lock_guard<std::mutex> hold(gValuesLock);
        std::map<int32_t, void*>& kept = KeptValues();
        // Numbers start at 1 and continue from the highest one in use; the map is ordered, so
        // rbegin holds that highest key.
        int32_t key = kept.empty() ? 1 : kept.rbegin()->first + 1;
        kept[key] = value;
        fresh->AddInt32(kValue, key);
        fresh->AddInt32(kValueStandsIn, 1);
    }
    fresh->AddInt32(kReference, 0);
    fresh->AddInt32(kRank, 1);
    // Each rank is shown by the item that showed it before; an item is added only while the
    // list is shorter than the maximum.
    for (CB_LLArray* entry : Entries(list)) {
        long rank = Rank(entry);
        if (rank < 1 || rank > mMaximum || mMenuWrapper == nullptr)
            continue;
        // Continuing the example, a new C takes item 11, A moves to rank 2 and item 12, and B at
        // rank 3 finds 0 and gets a new item. The list is read afresh for this loop, since entries
        // may have been deleted above.
        long reference = shown[static_cast<size_t>(rank)];
        char* entryText = TextOf(entry);
        if (reference != 0 && reference != -1) {
            mMenuWrapper->SetMenuItemText(mMenu, reference, entryText);
        } else {
            reference = mMenuWrapper->AppendMenuItemTxt(mMenu, entryText);
        }
        entry->SetWithInt32(kReference, reference);
    }
    return 1;
}

short COS_HistoryMenu::ExistHistoryItem(char* text)
{
    for (CB_LLArray* entry : Entries(List()))
        if (SameText(TextOf(entry), text, true))
            return 1;
    return 0;
}

// Unlike ExistHistoryItem, this compares case exactly. The result is also -1 when the entry exists
// but no item shows it.
long COS_HistoryMenu::GetMenuItem(char* text)
{
    for (CB_LLArray* entry : Entries(List()))
        if (SameText(TextOf(entry), text, false))
            return Reference(entry);
    return -1;
}

CB_LLArray* COS_HistoryMenu::GetHistoryItem(long rank)
{
    for (CB_LLArray* entry : Entries(List()))
        if (Rank(entry) == rank)
            return entry;
    return nullptr;
}

CB_LLArray* COS_HistoryMenu::EntryShownBy(long item)
{
    // Several entries may carry -1 or 0 at once, so neither can identify an entry.
    if (item == -1 || item == 0)
        return nullptr;
    for (CB_LLArray* entry : Entries(List()))
        if (Reference(entry) == item)
            return entry;
    return nullptr;
}

short COS_HistoryMenu::IsDoMenuItem(long item)
{
    return EntryShownBy(item) != nullptr ? 1 : 0;
}

char* COS_HistoryMenu::GetMenuItemText(long item)
{
    CB_LLArray* entry = EntryShownBy(item);
    // The text belongs to the stored entry; the caller must not free it or keep it beyond the
    // entry's life.
    return entry != nullptr ? TextOf(entry) : nullptr;
}

long COS_HistoryMenu::GetMenuItemValue(long item)
{
    CB_LLArray* entry = EntryShownBy(item);
    if (entry == nullptr)
        return 0;
    long value = entry->GetValue<long>(kValue, 0);
    if (entry->GetValue<long>(kValueStandsIn, 0) == 0)
        return value;
    // For a marked entry the stored value is only a key into the kept addresses; a key that is not
    // there gives 0.
    std::lock_guard<std::mutex> hold(gValuesLock);
    auto it = KeptValues().find(static_cast<int32_t>(value));
    return it != KeptValues().end() ? reinterpret_cast<long>(it->second) : 0;
}

void COS_HistoryMenu::EnableMenuItems(short enable)
{
    if (mMenuWrapper == nullptr)
        return;
    for (CB_LLArray* entry : Entries(List())) {
        long reference = Reference(entry);
        if (reference != -1 && reference != 0)
            mMenuWrapper->EnableMenuItem(mMenu, reference, enable);
    }
}

// Leaves item as the only checked one among the history items; other items of the menu are not
// touched. If no entry has that reference, all marks are cleared and the result is 0.
short COS_HistoryMenu::CheckMenuItem(long item, CString* text)
{
    if (mMenuWrapper == nullptr)
        return 0;
    short found = 0;
    for (CB_LLArray* entry : Entries(List())) {
        long reference = Reference(entry);
        if (reference == -1 || reference == 0)
            continue;
        mMenuWrapper->CheckMenuItem(mMenu, reference, 0);
        if (reference == item) {
            mMenuWrapper->CheckMenuItem(mMenu, reference, 1);
            if (text != nullptr)
                text->Set(TextOf(entry));
            found = 1;
        }
    }
    return found;
}

// Toggles item and unchecks the other history items. The result is the new state, so 0 means
// either that item was just unchecked or that no entry shows it.
short COS_HistoryMenu::SwitchCheckMenuItem(long item, CString* text)
{
    if (mMenuWrapper == nullptr)
        return 0;
    short checked = 0;
    for (CB_LLArray* entry : Entries(List())) {
        long reference = Reference(entry);
        if (reference == -1 || reference == 0)
            continue;
        if (reference == item) {
            // The old state has to be read before it is overwritten, which is why this item is not
            // cleared first as in CheckMenuItem.
            checked = mMenuWrapper->IsMenuItemChecked(mMenu, reference) ? 0 : 1;
            mMenuWrapper->CheckMenuItem(mMenu, reference, checked);
            if (text != nullptr)
                text->Set(TextOf(entry));
        } else {
            mMenuWrapper->CheckMenuItem(mMenu, reference, 0);
        }
    }
    return checked;
}
