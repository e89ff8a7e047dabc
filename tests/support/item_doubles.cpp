// item_doubles.cpp — the headless item kinds of the dialog tests and their maker table.
#include "item_doubles.h"

#include <HIToolbox/testing_controls.h>

#include "dialog/UOS_DlogMgr.h"

namespace dlg_test {

// CreateOW reads this at the moment an item is created, so a test sets it before the dialog makes
// its items; changing it later leaves existing items as they are.
OpaqueWindowPtr* gItemControlWindow = nullptr;

namespace {
// One instance per kind gives each a plain function whose address fits the maker table. The caller
// gets the new item through its base class pointer.
template <class T>
COS_DlogItem_Uni* Make(COS_Dlog* dialog, long itemNo)
{
    return new T(dialog, itemNo);
}
}  // namespace

// The position in the table is the item kind's number, so an entry may not be moved or left out: a
// kind without a maker keeps its place with a null.
const ZIM_DlogItemMaker kItemMakers[kDlogItem_MakerCount] = {
    nullptr,                                  // 0
    nullptr,                                  // 1 unknown
    Make<FakeBtn>,                            // 2
    Make<FakeCheck>,                          // 3
    Make<FakeEdit>,                           // 4
    Make<FakeText>,                           // 5
    Make<FakeList>,                           // 6
    Make<FakePicture>,                        // 7
    Make<FakePopup>,                          // 8
    Make<FakeProgress>,                       // 9
    Make<FakeTab>,                            // 10
    nullptr,                                  // 11 tree
    Make<FakeGroup>,                          // 12
    Make<Headless<COS_DlogItem_Uni_SelControl>>,  // 13: never made from a description
    Make<FakeBrowser>,                        // 14
    nullptr,                                  // 15 tree list
    Make<Headless<COS_DlogItem_Uni_Wait>>,    // 16
    Make<Headless<COS_DlogItem_Uni_Video>>,   // 17
    Make<FakeSplitter>,                       // 18
};

// --- Tab ---

std::map<long, CB_LLArray*> FakeTab::sPageTrees;

FakeTab::~FakeTab() = default;

short FakeTab::AddTabOW(long dlogId, long openFlags)
{
    // Noted before the page is opened, with the flags as they came in, so a failed opening is
    // recorded too and mAdded can be longer than mPages.
    mAdded.emplace_back(dlogId, openFlags);
    auto tree = sPageTrees.find(dlogId);
    // With a registered tree, flag 0x80 goes along with the tree's pointer as an extra argument;
    // the two must stay together. Open flags 2 become 0x182 with a tree and 0x102 without.
    COS_Dlog* page = tree != sPageTrees.end()
                         ? ZIM_GetDlogMgr()->AddTabDlogf(this, openFlags | 0x180, dlogId,
                                                         reinterpret_cast<long>(tree->second), 0L)
                         : ZIM_GetDlogMgr()->AddTabDlogf(this, openFlags | 0x100, dlogId, 0L);
    if (page == nullptr)
        return kZIMErr_Missing;
    mPages.push_back(page);
    return 0;
}

COS_Dlog* FakeTab::GetDlogOW(long index)
{
    return index >= 0 && index < static_cast<long>(mPages.size()) ? mPages[static_cast<size_t>(index)] : nullptr;
}

// --- Popup ---

short FakePopup::SetCurItemOW(long index)
{
    if (!Valid(index))
        return kZIMErr_ParamErr;
    mCur = index;
    return 0;
}

short FakePopup::DeleteItemOW(long index)
{
    // With mFailDeleteAt 3 and five entries, two deletions succeed and the next fails with three
    // left. The default -1 never equals a size.
    if (!Valid(index) || static_cast<long>(mEntries.size()) == mFailDeleteAt)
        return kZIMErr_ParamErr;
    mEntries.erase(mEntries.begin() + index);
    // The current index changes only when it falls past the end: with four entries and index 3, a
    // deletion makes it 2. Deleting the last entry left gives -1.
    if (mCur >= static_cast<long>(mEntries.size()))
        mCur = static_cast<long>(mEntries.size()) - 1;
    return 0;
}

long FakePopup::AddItemOW(char* text)
{
    mEntries.push_back(Entry{text != nullptr ? text : ""});
    return static_cast<long>(mEntries.size()) - 1;
}

long FakePopup::AddItemOW(CWString& text)
{
    // Kept as UTF-8, so narrow and wide calls work on the same entries.
    mEntries.push_back(Entry{text.GetUTF8()});
    return static_cast<long>(mEntries.size()) - 1;
}

short FakePopup::SetItemTextOW(long index, char* text)
{
    if (!Valid(index))
        return kZIMErr_ParamErr;
    mEntries[static_cast<size_t>(index)].text = text;
    return 0;
}

short FakePopup::SetItemTextOW(long index, CWString& text)
{
    if (!Valid(index))
        return kZIMErr_ParamErr;
    mEntries[static_cast<size_t>(index)].text = text.GetUTF8();
    return 0;
}

short FakePopup::GetItemTextOW(long index, CString& text)
{
    // Cleared before the index check, so a refused call doesn't leave the caller's old text in
    // place.
    text.SetNil();
    if (!Valid(index))
        return kZIMErr_ParamErr;
    text.Set(const_cast<char*>(mEntries[static_cast<size_t>(index)].text.c_str()));
    return 0;
}

short FakePopup::GetItemTextOW(long index, CWString& text)
{
    text.SetNil();
    if (!Valid(index))
        return kZIMErr_ParamErr;
    text.SetUTF8(const_cast<char*>(mEntries[static_cast<size_t>(index)].text.c_str()));
    return 0;
}

short FakePopup::SetItemDataOW(long index, void* data)
{
    if (!Valid(index))
        return kZIMErr_ParamErr;
    mEntries[static_cast<size_t>(index)].data = data;
    return 0;
}

void* FakePopup::GetItemDataOW(long index)
{
    // Null stands for a bad index as well as for an entry whose data was never set.
    return Valid(index) ? mEntries[static_cast<size_t>(index)].data : nullptr;
}

short FakePopup::EnableItemOW(long index, short enable)
{
    if (!Valid(index))
        return kZIMErr_ParamErr;
    mEntries[static_cast<size_t>(index)].enabled = enable;
    return 0;
}

}  // namespace dlg_test
