// UZIMXFileMakerLoginWap.h — CZIMXFileMakerLoginWap, the login to a data source of the FileMaker
// connector (dialog 30003): user, password and data source, the connector's own source when
// none was remembered.
#pragma once
#include "dbdialogs/UZIMXLoginWap.h"

class CZIMXFileMakerLoginWap : public CZIMXLoginWap {
public:
    CZIMXFileMakerLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
    void WAPLoadItemDataOW() override;
};
