// UZIMUniNamedArrayNoRelease.h — a named array that, when it ends, frees its name entries but
// not the objects they point to: a block of entries on their way into another array.
#pragma once
#include "foundation/UZIMUniNamedArray.h"

class UZIMUniNamedArrayNoRelease : public CZIMUniNamedArray {
public:
    explicit UZIMUniNamedArrayNoRelease(short caseSensitive) : CZIMUniNamedArray(caseSensitive) {}
    ~UZIMUniNamedArrayNoRelease() override;
};
