// UUniNamedContainer.cpp — CUniNamedContainer: block-wise filling of a named array.
#include "tracker/UUniNamedContainer.h"

#include <new>

CUniNamedContainer::CUniNamedContainer(CZIMUniNamedArray* target) : mTarget(target)
{
    mCaseSensitive = target != nullptr ? target->IsCaseSensitive() : 1;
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
    if (mBlock == nullptr)
        return 0;
    return mBlock->AddZIMUniNamedArrayItem(name, item);
}

ZIMBool CUniNamedContainer::Exist(char* name)
{
    if (mTarget != nullptr && mTarget->Exist(name))
        return 1;
    return mBlock != nullptr && mBlock->Exist(name) ? 1 : 0;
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
