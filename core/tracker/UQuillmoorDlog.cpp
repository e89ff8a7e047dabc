// UQuillmoorDlog.cpp — CQuillmoorDlog: the main window's construction with its mode
// controller.
#include "tracker/UQuillmoorDlog.h"

#include <new>

#include "tracker/UDlogControl.h"
#include "tracker/UQuillmoorMain.h"

CQuillmoorDlog::CQuillmoorDlog(long flags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(kQuillmoorDlogMain, flags, params, parent)
{
    mDlogControl.reset(new (std::nothrow) CDlogControl(this));
}

CQuillmoorDlog::~CQuillmoorDlog()
{
    // The controller stops the timer through the window's platform object, which the base
    // destructor takes away.
    mDlogControl.reset();
}
