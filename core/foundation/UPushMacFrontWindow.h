// UPushMacFrontWindow.h — CPushMacFrontWindow: remembers the front window and brings it back
// to the front at the end of the scope when another window took its place.
#pragma once
#include "foundation/UZIM_Debug.h"

typedef struct OpaqueWindowPtr* WindowRef;

class CPushMacFrontWindow : public virtual CZIM_Debug {
public:
    CPushMacFrontWindow();
    ~CPushMacFrontWindow() override;

    CPushMacFrontWindow(const CPushMacFrontWindow&) = delete;
    CPushMacFrontWindow& operator=(const CPushMacFrontWindow&) = delete;

private:
    WindowRef mSavedWindow;
};
