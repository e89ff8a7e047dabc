// UUniNamedContainer.cpp — CUniNamedContainer: block-wise filling of a named array.
#include "tracker/UUniNamedContainer.h"

#include <cstring>
#include <new>

#include "foundation/ZIM_CString.h"

bool CUniNamedContainer::NameOrder::operator()(const std::string& a, const std::string& b) const
{
    // The order of the named array itself, so that two names are one here exactly when they
    // are one there.
    if (caseSensitive != 0)
        return strcmp(a.c_str(), b.c_str()) < 0;
    return ZIM_StrCmp(const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()), 1) < 0;
}

CUniNamedContainer::CUniNamedContainer(CZIMUniNamedArray* target)
    : mTarget(target), mNames(NameOrder{target != nullptr ? target->IsCaseSensitive() : short(1)})
{
    mCaseSensitive = target != nullptr ? target->IsCaseSensitive() : 1;
    mTargetHadEntries = target != nullptr && target->GetData(0L) != nullptr;
    mBlock.reset(new (std::nothrow) UZIMUniNamedArrayNoRelease(mCaseSensitive));
}

CUniNamedContainer::~CUniNamedContainer() = default;

ZIMBool CUniNamedContainer::AddZIMUniNamedArrayItem(char* name, CZIMUniNamedArrayItem* item)
{
    if (mCounter > kUniNamedBlockLimit) {
        FinishBlock();
        mCounter = 0;
    } else {
        ++mCounter;
    }
    if (mBlock == nullptr || mBlock->AddZIMUniNamedArrayItem(name, item) == 0)
        return 0;
    mNames.insert(name);
    return 1;
}

ZIMBool CUniNamedContainer::Exist(char* name)
{
    if (name == nullptr)
        return 0;
    if (mNames.count(name) != 0)
        return 1;
    return mTargetHadEntries && mTarget->Exist(name) ? 1 : 0;
}

void CUniNamedContainer::FinishBlock()
{
    if (mBlock != nullptr && mTarget != nullptr) {
        for (long i = 0;; ++i) {
            ZIM_UNIVERSAL_NAMED_DATA_REC* rec = mBlock->GetData(i);
            if (rec == nullptr)
                break;
            mTarget->AddData(rec->name, rec);
        }
    }
    mBlock.reset(new (std::nothrow) UZIMUniNamedArrayNoRelease(mCaseSensitive));
}
