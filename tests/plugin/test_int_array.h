// test_int_array.h — the core's array of numbers for the adapters' tests: holds the values
// of Add for Get and Count; Free empties it; every other operation does nothing. It lives on
// the stack (Release does nothing).
#pragma once
#include <vector>

#include "IOS_IntArray.h"

namespace plugin_test {

class TestIntArray final : public IOS_IntArray {
public:
    explicit TestIntArray(std::vector<long> values = {}) : values(std::move(values)) {}
    void Release() override {}
    long Get(long index) override { return index >= 0 && index < Count() ? values[static_cast<size_t>(index)] : 0; }
    short Set(long, long) override { return 0; }
    void Add(long value) override { values.push_back(value); }
    long Find(long) override { return -1; }
    long Count() override { return static_cast<long>(values.size()); }
    void SetupNext() override {}
    short Next() override { return 0; }
    void Free() override { values.clear(); }
    std::vector<long> values;
};

}  // namespace plugin_test
