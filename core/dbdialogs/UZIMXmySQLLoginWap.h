// UZIMXmySQLLoginWap.h — CZIMXmySQLLoginWap, the MySQL login (dialog 30002): user, password,
// database, host and port of a server.
#pragma once
#include "dbdialogs/UZIMXLoginWap.h"

class CZIMXmySQLLoginWap : public CZIMXLoginWap {
public:
    CZIMXmySQLLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
};
