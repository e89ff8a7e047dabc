// IOS_TolvPrefDB.h — the interface form of the preferences database (object identifier 46):
// named records of binary data or wide text kept in a database table. Shared by core, plug-in
// and installer: the 22 slots keep one order. Never reorder.
#pragma once

class CZIMdb;
class IOS_Handle;
class IOS_WString;

// Wide texts cross as IOS_WString (read with Get, written with Set(text, -1)); record data
// comes back through the caller's IOS_Handle.
class IOS_TolvPrefDB {
public:
    virtual void Release() = 0;                                                          // slot 0
    virtual short Initialize(CZIMdb* db) = 0;                                            // slot 1
    virtual long Add(IOS_WString* name, long type, void* data, long length) = 0;         // slot 2
    virtual short Delete(long id) = 0;                                                   // slot 3
    virtual short SetupNextSort(long sort) = 0;                                          // slot 4
    virtual short NextSort(long sort) = 0;                                               // slot 5
    virtual short Rename(long id, IOS_WString* name) = 0;                                // slot 6
    virtual long Duplicate(long id) = 0;                                                 // slot 7
    virtual short Get(long id, IOS_Handle* out) = 0;                                     // slot 8
    virtual short Set(long id, void* data, long length) = 0;                             // slot 9
    virtual long SetupNextRow(long a, long b, long c) = 0;                               // slot 10
    virtual long NextRow(long cursor, IOS_WString* name) = 0;                            // slot 11
    virtual short FreeCursor(long cursor) = 0;                                           // slot 12
    virtual short BeginTransaction() = 0;                                                // slot 13
    virtual short Commit() = 0;                                                          // slot 14
    virtual short Rollback() = 0;                                                        // slot 15
    virtual short CreateTable() = 0;                                                     // slot 16
    virtual short Touch(long id) = 0;                                                    // slot 17
    virtual long AddWithBinary(IOS_WString* name, long type, void* data, long length) = 0;  // slot 18
    virtual long AddWithWString(IOS_WString* name, long type, IOS_WString* value) = 0;   // slot 19
    virtual short GetAsWString(long id, IOS_WString* out) = 0;                           // slot 20
    virtual short GetAsBinary(long id, IOS_Handle* out) = 0;                             // slot 21

protected:
    ~IOS_TolvPrefDB() = default;
};
