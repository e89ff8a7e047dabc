// LHRunningSums.h — running sums over a list of non-negative lengths (a Fenwick tree): the sum
// of the lengths before a place, a length changed, a length added at the end and the place
// that holds an offset, each in O(log n); a list changed in its middle is summed again in O(n).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh {

class RunningSums {
public:
    // Sums these lengths, replacing what was summed before.
    void Assign(const std::vector<int32_t>& lengths);
    // Adds a length after the last place.
    void Append(int32_t length);
    // Changes the length at the place (below Count()) by `delta`; the length stays >= 0.
    void Add(size_t place, int32_t delta);
    // The sum of the lengths of the places before `place` (at most Count()).
    int32_t Before(size_t place) const;
    int32_t Total() const { return Before(mTree.size()); }
    size_t Count() const { return mTree.size(); }
    // The place p whose lengths span the offset: Before(p) <= offset < Before(p + 1), the
    // places of length 0 passed over; Count() for an offset at or past Total(), 0 for a
    // negative one.
    size_t PlaceOf(int32_t offset) const;
    bool operator==(const RunningSums&) const = default;

private:
    // mTree[i - 1] holds the sum of the places (i - lowbit(i), i] (counted from 1).
    std::vector<int32_t> mTree;
};

}  // namespace lh
