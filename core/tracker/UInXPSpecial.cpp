// UInXPSpecial.cpp — CInXPSpecial over the host's box iterator.
#include "tracker/UInXPSpecial.h"

#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_globale.h"
#include "tracker/InXP_Functions.h"

// Walks box ids lazily: the constructors only store the range and filter, and the first Nextboxid
// has NewInterface make the host iterator, which then keeps the position between calls. CountBoxes
// runs on the same member, so it ends a walk in progress.
CInXPSpecial::CInXPSpecial() = default;

// The copied mReturned lasts only until the first Nextboxid: a copy taken after 5 boxes reports 5,
// then 1, because NewInterface zeroes it.
CInXPSpecial::CInXPSpecial(CInXPSpecial& other)
    : CZIM_Debug(),
      mFirstPage(other.mFirstPage),
      mLastPage(other.mLastPage),
      mFlags(other.mFlags),
      mKind(other.mKind),
      mReturned(other.mReturned),
      mCount(other.mCount)
{
}

// The page count is read once here; pages added later stay outside the range.
CInXPSpecial::CInXPSpecial(long flags, short kind)
    : mFirstPage(1), mLastPage(InXP_GetPageCount()), mFlags(flags), mKind(kind)
{
}

CInXPSpecial::CInXPSpecial(long firstPage, long lastPage, short kind, long flags)
    : mFirstPage(firstPage), mLastPage(lastPage), mFlags(flags), mKind(kind)
{
}

CInXPSpecial::~CInXPSpecial() = default;

short CInXPSpecial::NewInterface()
{
    mSpecial.reset();
    mReturned = 0;
    mSpecial = InXP_Make<IOS_Special>(kZIMObjSpecial);
    if (mSpecial == nullptr)
        return kZIMErr_Missing;
    return mSpecial->Initalize(mFirstPage, mLastPage, mKind, mFlags);
}

long CInXPSpecial::Nextboxid()
{
    if (mSpecial == nullptr) {
        NewInterface();
        if (mSpecial == nullptr)
            return 0;
    }
    if (mSpecial->Nextbox() == 0)
        return 0;
    ++mReturned;
    return mSpecial->GetCurBox();
}

long CInXPSpecial::CountBoxes()
{
    // Also zeroes mReturned, which the loop below leaves at 0.
    NewInterface();
    long count = 0;
    while (mSpecial != nullptr && mSpecial->Nextbox() != 0)
        ++count;
    ReleaseInterface();
    mCount = count;
    return count;
}

void CInXPSpecial::ReleaseInterface()
{
    mSpecial.reset();
}
