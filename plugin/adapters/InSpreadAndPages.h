// InSpreadAndPages.h — CInSpreadAndPages, the pages of one document (object identifier 13):
// going to a page, page counts, left/right position and size, master names, adding, moving
// and deleting pages, and overriding master items onto a page. Pages are numbered from 1 in
// spread order.
#pragma once
#include <cstdint>

#include "IOS_SpreadAndPages.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHHostString.h"

class IOS_HiddenLink;

class CInSpreadAndPages final : public IOS_SpreadAndPages {
public:
    void Release() override { delete this; }
    short Initalize(long doc) override;
    short GotToPage(long page) override;
    long GetPageCount() override;
    long GetCurrentPageNum() override;
    long GetPageLocation(long page) override;
    short GetPageSize(long page, IOS_FixedValue* width, IOS_FixedValue* height) override;
    short SetPageSize(IOS_FixedValue*, IOS_FixedValue*) override { return 29015; }
    short GetAllMasterPageNames(IOS_String* names) override;
    short AddNewPageWithMasterPage(char* master, short flags) override;
    short MovePages(long first, long last, long dest, long flags) override;
    short DeletePages(long first, long count) override;
    short MakePreview(IOS_String*, long, long, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override
    {
        return -1;
    }
    short GetBaselineInfo(IOS_FixedValue*, IOS_FixedValue*) override { return 29015; }

    // The page with that number in the bound document: its spread, itself and its index in
    // the spread (from 0); 0, or -1 when there is none.
    short GetPageDetails(lh::UIDRef& spread, lh::UIDRef& page, long& index, long number);
    // The first master spread of that name: 1 found, 0 not, -1 without a document.
    short FindMasterPageByName(lh::UIDRef& master, const lh::HostString& name);
    // Index (from 0) of a page among the front document's pages; -1 without it.
    static long GetPageNr(lh::UID page);
    // Name of the master applied to the frame's owner page; 0, or -1.
    static short GetMasterPageNameForGraphicFrame(const lh::UIDRef& frame, lh::HostString& name);
    // Makes the linked master items of the page's master local to the page: those whose slot
    // store holds a slot, or whose text holds a hidden link.
    static short OverrideLinkedMasterItems(const lh::UIDRef& page);
    // Makes the hidden-link adapter a master item's text is searched with (the shell's, set
    // while the plug-in is loaded); null: only slot stores count.
    typedef IOS_HiddenLink* (*HiddenLinkMaker)();
    static HiddenLinkMaker sHiddenLinkMaker;
    // The same for the master items the link service flags as automatic text (flag 0x20).
    static short OverrideLinkedMasterItemsForAutoText(const lh::UIDRef& page);
    // Moves page `page` before (after 0) or after (after 1) page `target`, then re-spreads the
    // pages; 0, the host's error code, or 1 for a missing piece.
    lh::ErrorCode CreateAndProcessMovePageTo(long page, long target, long after);

private:
    lh::Database* Document() const;

    long mDocument = 0;  // handle of the bound document; 0: none
};
