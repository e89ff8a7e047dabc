// UZIM_TolvPrefDB.h — CZIM_TolvPrefDB, the preference store: named records of bytes, container
// streams or UTF-8 text in the table "zim__tabPreference" of a database connection, each with
// a kind, a position in the order of its kind and a modification time. The service object 46
// (IUNI_TolvPrefDB) owns one store and forwards to it.
#pragma once
#include <map>
#include <string>

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;
class CString;
class CWString;
class CZIMdb;

constexpr char kZIMPrefTable[] = "zim__tabPreference";

// Column bits of SetupNextRow's ORDER BY, in the order they join it.
enum : long {
    kPrefCol_ID = 1,
    kPrefCol_ParentID = 2,
    kPrefCol_Name = 4,
    kPrefCol_Sort = 8,
    kPrefCol_Type = 16,
    kPrefCol_BlobLen = 32,
    kPrefCol_Blob = 64,
    kPrefCol_Modify = 128,
};
// Directions of SetupNextRow.
enum : long {
    kPrefOrder_Asc = 1,
    kPrefOrder_Desc = 2,
};

// Every operation answers 29002 (an ID, cursor or number of 0, a maximum of -1) while no
// connection is bound. The operations the service object forwards are virtual, so that a
// caller's double can stand in for the store.
class CZIM_TolvPrefDB : public CZIM_Debug {
public:
    CZIM_TolvPrefDB();
    explicit CZIM_TolvPrefDB(CZIMdb* db);      // binds without looking at the table
    explicit CZIM_TolvPrefDB(CZIM_TolvPrefDB* other);   // the connection and the renumbering
    // Ends the cursors the caller did not free; never the connection.
    ~CZIM_TolvPrefDB() override;

    CZIM_TolvPrefDB(const CZIM_TolvPrefDB&) = delete;
    CZIM_TolvPrefDB& operator=(const CZIM_TolvPrefDB&) = delete;

    // Binds db and makes the table when the connection has none; 29002 for null. The answer
    // is VerifyPrefTablePresent's; its failure goes to the application's error list with
    // the connection's reason.
    virtual short Initialize(CZIMdb* db);
    // Lists the connection's tables and makes the table when it is not among them: 0, or the
    // listing's failure, or the making's (a store without its table can keep nothing). A
    // table of the earlier definition whose payload column is text on a back end that keeps
    // bytes in another type (GetTypeBlob) gets that type, its stored bytes unchanged.
    short VerifyPrefTablePresent();
    // The table with its columns named as stored databases name them, quoted as the back end
    // needs, the payload column of the back end's type for bytes, then its three indexes: 0
    // or the first failure.
    virtual short CreateTable();

    // A new record: its ID, 0 on failure. The name is stored as it is, whatever characters
    // it holds: it reaches the statement as a bound value (escaped by a back end that binds
    // nothing), and the payload as a bound blob. The ID is the largest + 1; when another
    // connection adding at the same time took it, the next free one.
    virtual long AddWithBinary(CWString& name, long type, void* data, long length);
    virtual long Add(CWString& name, long type, void* data, long length);
    virtual long AddWithWString(CWString& name, long type, CWString& text);   // UTF-8 payload

    virtual short Delete(long id);
    virtual short Rename(long id, CWString& name);
    virtual long Duplicate(long id);   // the copy's ID, 0 on failure
    // The record's modification time becomes now. Modification times are the program's local
    // time ("YYYY-MM-DD HH:MM:SS" when added, with ".mmm" when touched), the same on every back end.
    virtual short Touch(long id);
    virtual short Set(long id, void* data, long length);
    short SetWithWString(long id, CWString& text);
    short SetWithCB_LLArray(long id, CB_LLArray* array);   // -108 when it cannot be streamed

    virtual short GetAsBinary(long id, COS_Handle& data);
    virtual short Get(long id, COS_Handle& data);
    // A new container read from the payload, owned by the caller; null when there is none.
    CB_LLArray* GetAsCB_LLArray(long id);
    virtual short GetAsWString(long id, CWString& text);
    // The execution's code; on a row the name and the kind (left as they are without one).
    short GetInfo(long id, long& type, CWString& name);

    // Renumbering of one kind: NextSort hands out 1, 2, ... up to the kind's largest Sort
    // when the renumbering began, then 29037.
    virtual short SetupNextSort(long type);
    virtual short NextSort(long id);

    // A cursor over the records of one kind, by the column bits (ID when none) and the
    // direction: a small number (never an address), 0 on failure.
    virtual long SetupNextRow(long type, long columns, long order);
    // The next record's ID and name; 0 at the end and for a number that names no cursor.
    virtual long NextRow(long cursor, CWString& name);
    virtual short FreeCursor(long& cursor);

    virtual short BeginTransaction();
    virtual short Commit();
    virtual short Rollback();

    long GetMax(char* column, long type);
    long GetMaxID();
    long GetMaxSort(long type);
    short GetSortColString(CString& text, long bits);
    short GetSortOrderString(CString& text, long order);

    CZIMdb* GetDB() { return mDB; }

private:
    bool Unbound(long line);
    void SayTableUnusable(short code);
    short Failed(short code, long line);
    // The statement with its column names, written between backquotes, in the quotes of the
    // bound connection (GetIdentifierQuote), or bare where it takes them bare.
    std::string Statement(const char* sql) const;
    // The payload column of a table found in place made the back end's type for bytes, where
    // it is text and the back end names another type.
    short KeepPayloadsAsBytes();
    // Whether a record holds the ID (another connection may have taken it meanwhile).
    bool IdTaken(long id);
    // Runs insert(id, sort) with a new record's ID, the largest + 1, and the next position
    // of its kind, and when another connection took that ID meanwhile with the next ID and
    // the position read again: the ID, or 0 when the insert failed otherwise.
    template <class Insert>
    long InsertUnderNewId(long type, Insert insert);

    CZIMdb* mDB = nullptr;   // not owned
    long mSortType = 0;
    long mSortCounter = 0;
    long mSortLimit = 0;
    std::map<long, CZIMdb*> mCursors;   // the open cursors by their numbers (owned)
    long mNextCursor = 0;
};

// The maker behind object 46: a service object over a new, unbound store. Installed into the
// application's factory by ZIMdb_InstallAppLinks.
class IOS_TolvPrefDB;
IOS_TolvPrefDB* ZIMdb_NewTolvPrefDBObject();
