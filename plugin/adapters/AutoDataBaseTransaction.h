// AutoDataBaseTransaction.h — a guard that begins a transaction on a document's database when
// made and ends it when destroyed; a null database does nothing.
#pragma once
#include "layouthost/LHDatabase.h"

class AutoDataBaseTransaction {
public:
    explicit AutoDataBaseTransaction(lh::Database* db) : mDb(db)
    {
        if (mDb != nullptr)
            mDb->BeginTransaction();
    }
    ~AutoDataBaseTransaction()
    {
        if (mDb != nullptr)
            mDb->EndTransaction();
    }
    AutoDataBaseTransaction(const AutoDataBaseTransaction&) = delete;
    AutoDataBaseTransaction& operator=(const AutoDataBaseTransaction&) = delete;

private:
    lh::Database* mDb;
};
