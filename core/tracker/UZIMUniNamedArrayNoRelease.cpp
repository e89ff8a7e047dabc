// UZIMUniNamedArrayNoRelease.cpp — the array's end leaves the entries' objects alone.
#include "tracker/UZIMUniNamedArrayNoRelease.h"

UZIMUniNamedArrayNoRelease::~UZIMUniNamedArrayNoRelease()
{
    mKeepData = 1;
}
