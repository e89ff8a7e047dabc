// UZIM_TolvPrefDB.h — CZIM_TolvPrefDB, the operations of the preferences database that the
// platform forwards to (named records of binary data or wide text in a database table). The
// database layer implements them over its connection class and registers a maker, so that the
// object factory can hand out the preferences database without the platform seeing that layer.
#pragma once

class COS_Handle;
class CWString;
class CZIMdb;

// Every operation answers a result code (0 success), except Add, AddWithBinary, AddWithWString
// and Duplicate (the record's identifier) and SetupNextRow and NextRow (a cursor, and non-zero
// while a row follows).
class CZIM_TolvPrefDB {
public:
    virtual ~CZIM_TolvPrefDB() = default;

    virtual long Initialize(CZIMdb* db) = 0;
    virtual long Add(CWString& name, long type, void* data, long length) = 0;
    virtual long AddWithBinary(CWString& name, long type, void* data, long length) = 0;
    virtual long AddWithWString(CWString& name, long type, CWString& value) = 0;
    virtual long Delete(long id) = 0;
    virtual long Rename(long id, CWString& name) = 0;
    virtual long Duplicate(long id) = 0;
    virtual long Get(long id, COS_Handle& out) = 0;
    virtual long GetAsBinary(long id, COS_Handle& out) = 0;
    virtual long GetAsWString(long id, CWString& out) = 0;
    virtual long Set(long id, void* data, long length) = 0;
    virtual long SetupNextSort(long sort) = 0;
    virtual long NextSort(long sort) = 0;
    virtual long SetupNextRow(long a, long b, long c) = 0;
    virtual long NextRow(long cursor, CWString& name) = 0;
    // Ends the cursor and sets the caller's number to 0.
    virtual long FreeCursor(long& cursor) = 0;
    virtual long BeginTransaction() = 0;
    virtual long Commit() = 0;
    virtual long Rollback() = 0;
    virtual long CreateTable() = 0;
    virtual long Touch(long id) = 0;
};

// The maker the database layer installs (null removes it); it answers a new, empty
// preferences database or null.
typedef CZIM_TolvPrefDB* (*ZIM_TolvPrefDBMaker)();
void ZIM_SetTolvPrefDBMaker(ZIM_TolvPrefDBMaker maker);
CZIM_TolvPrefDB* ZIM_NewTolvPrefDB();
