// UZIMXOrlynLoginWap.h — CZIMXOrlynLoginWap, the login to a database file (dialog 30010): user,
// password and the file's path, shown from the profile and never remembered; a file dropped
// on the dialog gives the path.
#pragma once
#include "dbdialogs/UZIMXLoginWap.h"

class CZIMXOrlynLoginWap : public CZIMXLoginWap {
public:
    CZIMXOrlynLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
    void WAPDragFileOW(long item, CString& paths) override;
    using CZIMXLoginWap::WAPDragFileOW;
};
