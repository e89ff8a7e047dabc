// UInXPSpecial.h — CInXPSpecial: the box ids of one page range of the current document that
// pass a box-kind filter, read one at a time through the host's box iterator. The host
// iterator is made on first use and kept between calls, so a walk can span many calls.
#pragma once
#include "IOS_Special.h"
#include "foundation/UZIM_Debug.h"
#include "tracker/InXP_Owned.h"

class CInXPSpecial : public virtual CZIM_Debug {
public:
    CInXPSpecial();  // empty range, no host iterator
    // Range, flags, kind and counters of other; no host iterator.
    CInXPSpecial(CInXPSpecial& other);
    // Pages 1 to the current document's page count.
    CInXPSpecial(long flags, short kind);
    CInXPSpecial(long firstPage, long lastPage, short kind, long flags);
    ~CInXPSpecial() override;

    // Releases the host iterator, makes a new one over the range and resets the counter of
    // returned boxes: the result of its Initalize, or 29002 when the host offers none.
    short NewInterface();
    short Restart() { return NewInterface(); }
    long Nextboxid();  // the next box id, 0 at the end of the range
    short Nextbox() { return Nextboxid() != 0 ? 1 : 0; }
    // The number of boxes of the range, counted with a fresh host iterator that is released
    // afterwards, so the next Nextboxid starts at the first box again.
    long CountBoxes();
    void ReleaseInterface();

    long GetReturned() const { return mReturned; }
    long GetCount() const { return mCount; }

private:
    InXP_Owned<IOS_Special> mSpecial;
    long mFirstPage = 0;
    long mLastPage = 0;
    long mFlags = 0;
    short mKind = 0;
    long mReturned = 0;
    long mCount = 0;
};
