// UUniNamedContainer.cpp — CUniNamedContainer: block-wise filling of a named array.
#include "tracker/UUniNamedContainer.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

namespace {

// The named array's compare without case maps each byte through the C library's tolower.
inline unsigned char FoldedByte(char c)
{
    return static_cast<unsigned char>(tolower(static_cast<unsigned char>(c)));
}

}  // namespace

size_t CUniNamedContainer::NameHash::operator()(std::string_view name) const
{
    if (caseSensitive != 0)
        return std::hash<std::string_view>{}(name);
    // FNV-1a over the folded bytes, so that names equal without case hash alike.
    uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= FoldedByte(c);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

bool CUniNamedContainer::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    if (caseSensitive != 0)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldedByte(a[i]) != FoldedByte(b[i]))
            return false;
    }
    return true;
}

CUniNamedContainer::CUniNamedContainer(CZIMUniNamedArray* target)
    : mTarget(target)
{
    mCaseSensitive = target != nullptr ? target->IsCaseSensitive() : 1;
    mNames = decltype(mNames)(0, NameHash{mCaseSensitive}, NameEqual{mCaseSensitive});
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
    if (mNames.find(std::string_view(name)) != mNames.end())
        return 1;
    return mTargetHadEntries && mTarget->Exist(name) ? 1 : 0;
}

void CUniNamedContainer::FinishBlock()
{
    // The block's entries in its order; destroying it frees their names, not the items,
    // which now belong to the target.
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
