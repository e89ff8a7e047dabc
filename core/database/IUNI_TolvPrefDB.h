// IUNI_TolvPrefDB.h — IUNI_TolvPrefDB, the preferences-database service object (object
// identifier 46): owns one CZIM_TolvPrefDB and forwards every interface slot to it, turning
// IOS_WString and IOS_Handle into the framework's CWString and COS_Handle.
#pragma once
#include "IOS_TolvPrefDB.h"
#include "database/UZIM_TolvPrefDB.h"

class IUNI_TolvPrefDB : public IOS_TolvPrefDB {
public:
    // Takes ownership of db (not null).
    explicit IUNI_TolvPrefDB(CZIM_TolvPrefDB* db);
    virtual ~IUNI_TolvPrefDB();

    IUNI_TolvPrefDB(const IUNI_TolvPrefDB&) = delete;
    IUNI_TolvPrefDB& operator=(const IUNI_TolvPrefDB&) = delete;

    void Release() override;  // deletes the object and its preferences database
    short Initialize(CZIMdb* db) override;
    long Add(IOS_WString* name, long type, void* data, long length) override;  // 0 for a null name
    short Delete(long id) override;
    short SetupNextSort(long sort) override;
    short NextSort(long sort) override;
    short Rename(long id, IOS_WString* name) override;  // kZIMErr_Missing for a null name
    long Duplicate(long id) override;
    // The record's data into out (kZIMErr_Missing for a null out, the database untouched); the database's
    // error is returned without touching out; kZIMErr_OutOfMemory when out cannot take the bytes.
    short Get(long id, IOS_Handle* out) override;
    short Set(long id, void* data, long length) override;
    long SetupNextRow(long a, long b, long c) override;
    // 0 for a null name; else the database's answer, and while it is non-zero the row's name
    // is set into name.
    long NextRow(long cursor, IOS_WString* name) override;
    // The database ends the cursor; the caller's number stays as it is, so the caller forgets it.
    short FreeCursor(long cursor) override;
    short BeginTransaction() override;
    short Commit() override;
    short Rollback() override;
    short CreateTable() override;
    short Touch(long id) override;
    long AddWithBinary(IOS_WString* name, long type, void* data, long length) override;  // as Add
    long AddWithWString(IOS_WString* name, long type, IOS_WString* value) override;  // 0 when either is null
    short GetAsWString(long id, IOS_WString* out) override;  // kZIMErr_Missing for a null out
    short GetAsBinary(long id, IOS_Handle* out) override;    // as Get

private:
    // The record's data as read (Get or GetAsBinary of the database) copied into out:
    // kZIMErr_Missing without out, the read's code, or kZIMErr_OutOfMemory when the copy failed.
    short ReadInto(short (CZIM_TolvPrefDB::*read)(long, COS_Handle&), long id, IOS_Handle* out);

    CZIM_TolvPrefDB* mDB;  // owned
};
