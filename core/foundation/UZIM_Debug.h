// UZIM_Debug.h — CZIM_Debug, the root base of nearly every framework class: the
// construct-failed flag and the virtual destructor and Release.
#pragma once

class CZIM_Debug {
public:
    CZIM_Debug() = default;
    CZIM_Debug(const CZIM_Debug&) = default;
    CZIM_Debug& operator=(const CZIM_Debug&) = default;
    virtual ~CZIM_Debug();
    // Empty here: interface objects handed out by the factory delete themselves;
    // objects living inside another object keep this empty one.
    virtual void Release();

    short IsConstructFailed() const { return mConstructFailed; }
    // Marks the object as failed; the flag is never reset.
    void SetConstructFailed() { mConstructFailed = 1; }

protected:
    short mConstructFailed = 0;
};
