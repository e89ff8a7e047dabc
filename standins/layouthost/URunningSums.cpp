// URunningSums.cpp — RunningSums, the Fenwick tree behind the text model's paragraph and
// thread offsets.
#include "layouthost/LHRunningSums.h"

namespace lh {

namespace {

size_t LowBit(size_t i)
{
    return i & (~i + 1);
}

}  // namespace

void RunningSums::Assign(const std::vector<int32_t>& lengths)
{
    mTree = lengths;
    // Each node hands its sum on to the one node that covers it: the whole tree in one pass.
    for (size_t i = 1; i <= mTree.size(); ++i) {
        size_t up = i + LowBit(i);
        if (up <= mTree.size())
            mTree[up - 1] += mTree[i - 1];
    }
}

void RunningSums::Append(int32_t length)
{
    const size_t i = mTree.size() + 1;
    mTree.push_back(length + Before(i - 1) - Before(i - LowBit(i)));
}

void RunningSums::Add(size_t place, int32_t delta)
{
    for (size_t i = place + 1; i <= mTree.size(); i += LowBit(i))
        mTree[i - 1] += delta;
}

int32_t RunningSums::Before(size_t place) const
{
    int32_t sum = 0;
    for (size_t i = place < mTree.size() ? place : mTree.size(); i > 0; i -= LowBit(i))
        sum += mTree[i - 1];
    return sum;
}

size_t RunningSums::PlaceOf(int32_t offset) const
{
    if (offset < 0)
        return 0;
    size_t step = 1;
    while (step * 2 <= mTree.size())
        step *= 2;
    size_t place = 0;
    for (; step > 0; step /= 2)
        if (place + step <= mTree.size() && mTree[place + step - 1] <= offset) {
            place += step;
            offset -= mTree[place - 1];
        }
    return place;
}

}  // namespace lh
