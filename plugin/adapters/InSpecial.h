// InSpecial.h — CInSpecial, the page-item iterator (object identifier 2): walks the page items
// of the front document page by page over a range of pages and hands out, one call at a time,
// each item that passes the filter of its flag bits. Groups, frames inside frames and (with
// type 0) inline frames are opened so that every item comes after the items found inside it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "IOS_Special.h"
#include "layouthost/LHTypes.h"

// Flag bits of Initalize; other bits are ignored.
enum : long {
    kSpecialText = 0x0001,             // text frames (subject to the two thread bits)
    kSpecialPicture = 0x0002,          // picture frames
    kSpecialFirstOfThread = 0x0020,    // a text frame only when first of its thread
    kSpecialNotFirstOfThread = 0x0040, // a text frame only when not first of its thread
    kSpecialAnyFrame = 0x0800,         // every frame or table
    kSpecialAppliedMaster = 0x1000,    // the items of the page's applied master, back to front
    kSpecialTables = 0x4000,           // tables
    kSpecialRaw = 0x8000,              // every item as the host lists it: no expansion, no test
};

class CInSpecial final : public IOS_Special {
public:
    CInSpecial() = default;
    void Release() override { delete this; }
    short Initalize(long firstPage, long lastPage, short type, long flags) override;
    short Nextbox() override;
    long GetCurBox() override;

    // 1 when the item of the bound document passes this object's flag test.
    short CheckValidItem(lh::UID item);
    // The same test in the bound document db, looked up by the caller (null: none).
    short CheckValidItem(const lh::Database* db, lh::UID item);
    // Expands the list in place: groups are replaced by their members and every item is
    // preceded by what is inside it; uses the list's database.
    static void ExpandItems(lh::UIDList& list, short expandInline);
    static void ExpandPageItem(const lh::Database& db, lh::UID item, short expandInline, lh::UIDList& out,
                               const lh::UIDList& present, int depth = 0);
    // The items of the 0-based page of the walk into the pending list; false when the page
    // does not exist or the host fails.
    bool GetPageItems(int32_t pageIndex);

private:
    static void ExpandGroupItem(const lh::Database& db, lh::UID group, short expandInline, lh::UIDList& out,
                                const lh::UIDList& present, int depth);
    static void ExpandInlineItems(const lh::Database& db, lh::UID frame, lh::UIDList& out, const lh::UIDList& present,
                                  int depth);

    int32_t mCurPage = 0;    // 0-based
    int32_t mLastPage = -1;  // 0-based
    int32_t mFlags = 0;
    int16_t mType = 1;
    int16_t mMasterMode = 0;
    long mDocument = 0;      // handle of the document bound at Initalize; 0: none
    lh::UIDList mPending;  // the current page's items
    long mPendingAt = 0;   // the next of them to hand out
    lh::UID mCurrent = lh::kInvalidUID;
    // Where the last page was found: the spread's place in the list, the pages of the spreads
    // before it, and the document's count of changes to its spreads and pages then (0: never
    // found). The walk goes forward page by page, so the next page's spread is looked for
    // from there instead of counting from the first spread each time, while that count stands.
    size_t mSpreadAt = 0;
    uint64_t mSpreadAtChanges = 0;
    int32_t mPagesBefore = 0;
};
