// UUniNamedContainer.cpp — CUniNamedContainer: block-wise filling of a named array.
#include "tracker/UUniNamedContainer.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>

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
    mBlock.reserve(kUniNamedBlockLimit + 2);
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
    // The names the target would refuse are refused here, where the caller still holds the item.
    if (item == nullptr || name == nullptr || strlen(name) > static_cast<size_t>(kZIMNamedArrayMaxName)) {
        if (item != nullptr)
            ZIM_SetError(static_cast<unsigned short>(kZIMErr_BadName));
        return 0;
    }
    mBlock.push_back(BlockEntry{name, item});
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
    // In the order of addition: the target sorts its entries once, when it is read.
    if (mTarget != nullptr) {
        for (BlockEntry& entry : mBlock)
            mTarget->AddZIMUniNamedArrayItem(entry.name.data(), entry.item);
    }
    mBlock.clear();
}
