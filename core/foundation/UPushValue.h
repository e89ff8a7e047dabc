// UPushValue.h — CPushValue: changes a variable for the length of a scope and puts it back
// at the end, either by restoring the old value (plain) or by taking back its own addition (adjust).
#pragma once

template <class T>
class CPushValue {
public:
    CPushValue(T* target, T value) : mTarget(target), mSaved(*target), mAdjust(0) { *target = value; }

    // Adjust mode adds `value` now and subtracts it again at the end, so changes that others
    // make to the variable during the scope survive it.
    CPushValue(T* target, T value, short adjust) : mTarget(target), mSaved(value), mAdjust(adjust)
    {
        if (mAdjust != 0) {
            *target = *target + value;
        } else {
            mSaved = *target;
            *target = value;
        }
    }

    virtual ~CPushValue()
    {
        if (mAdjust != 0)
            *mTarget = *mTarget - mSaved;
        else
            *mTarget = mSaved;
    }

    CPushValue(const CPushValue&) = delete;
    CPushValue& operator=(const CPushValue&) = delete;

private:
    T* mTarget;
    T mSaved;      // the value to restore (plain) or the amount added (adjust)
    short mAdjust;
};
