// UZIMXOracleLoginWap.h — CZIMXOracleLoginWap, the Oracle login (dialog 30005): user, password and
// the server alias.
#pragma once
#include "dbdialogs/UZIMXLoginWap.h"

class CZIMXOracleLoginWap : public CZIMXLoginWap {
public:
    CZIMXOracleLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
};
