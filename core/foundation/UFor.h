// UFor.h — CFor<T>, a counted loop: start, start + step, ... while below the limit.
#pragma once

// Usage: CFor<long> loop(limit, start, step); while (loop.Step()) use(loop.Get());
template <class T>
class CFor {
public:
    CFor(T limit, T start, T step) : mInitial(start - step), mLimit(limit), mCurrent(start - step), mStep(step) {}
    virtual ~CFor() = default;

    // Advances by one step; true while the value is below the limit.
    short Step()
    {
        mCurrent += mStep;
        return mCurrent < mLimit ? 1 : 0;
    }
    T Get() const { return mCurrent; }

private:
    T mInitial;  // the value before the first step
    T mLimit;
    T mCurrent;
    T mStep;
};
