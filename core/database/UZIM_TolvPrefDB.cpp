// UZIM_TolvPrefDB.cpp — the preference store over its table: records added, read, replaced,
// renamed, duplicated, renumbered and listed, with the table made on first use.
#include "database/UZIM_TolvPrefDB.h"

#include <strings.h>
#include <time.h>

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "database/UZIMdb.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"

namespace {

constexpr char kSourceFile[] = "UZIM_TolvPrefDB.cpp";
constexpr long kCheckFlags = 0x4008;
constexpr long kCheckSource = 0x10;   // the database's log source

// Every statement writes and matches this parent.
constexpr long kParent = 0;

char* Table()
{
    return const_cast<char*>(kZIMPrefTable);
}

char* Sql(const char* text)
{
    return const_cast<char*>(text);
}

// The table keeps its names in UTF-8, whatever texts the connection uses otherwise: while
// one of the store's statements carries or reads a name, a connection whose commands and
// column texts are Mac Roman takes them as UTF-8 (a cursor made meanwhile keeps that).
class NamesInUTF8 {
public:
    explicit NamesInUTF8(CZIMdb* db) : mDB(db)
    {
        mAdded = (db->GetFlags() & (kZIMdb_UTF8 | kZIMdb_UTF16 | kZIMdb_UTF32)) == 0;
        if (mAdded)
            db->SetFlags(db->GetFlags() | kZIMdb_UTF8);
    }
    ~NamesInUTF8()
    {
        if (mAdded)
            mDB->SetFlags(mDB->GetFlags() & ~kZIMdb_UTF8);
    }
    NamesInUTF8(const NamesInUTF8&) = delete;
    NamesInUTF8& operator=(const NamesInUTF8&) = delete;

private:
    CZIMdb* mDB;
    bool mAdded;
};

// The flag bits that show a connection's failure to the user, beside its error text and log.
constexpr long kShownFailures = kZIMdb_ErrorAlert | kZIMdb_UseDebugger | kZIMdb_ErrorsToErrorList;

// How often an add takes the next ID when another connection took the one it tried.
constexpr int kAddAttempts = 64;

// A statement whose failure may prove no failure (an insert whose ID another connection took
// meanwhile) runs with its failures held back from the user: the connection reports them
// into its error text and log only. Show gives them to the message box, the debugger and
// the error list as the connection's flags ask, once they prove real.
class HeldFailures {
public:
    explicit HeldFailures(CZIMdb* db) : mDB(db) {}

    template <class Statement>
    short Run(Statement statement)
    {
        long shown = mDB->GetFlags() & kShownFailures;
        mDB->SetFlags(mDB->GetFlags() & ~kShownFailures);
        short code = statement();
        mDB->SetFlags(mDB->GetFlags() | shown);
        char* reported = mDB->GetLastError().Get();
        mReported = code != 0 && reported != nullptr ? reported : "";
        return code;
    }
    // What the last run reported, shown (the log has it already) and left as the
    // connection's error text.
    void Show(short code)
    {
        long flags = mDB->GetFlags();
        std::string message = mReported;
        while (!message.empty() && message.back() == '\r')
            message.pop_back();
        if ((flags & kShownFailures) != 0 && !message.empty()) {
            mDB->SetFlags(flags & ~(kZIMdb_LogOpen | kZIMdb_PrintfError));
            CString text(message.data());
            mDB->doErrorMsg(code, text);
            mDB->SetFlags(flags);
        }
        mDB->GetLastError().Set(mReported.data());
    }

private:
    CZIMdb* mDB;
    std::string mReported;
};

// A name as the statements carry it: UTF-8.
void ToConnectionText(CWString& wide, CString& out)
{
    out.Set(wide.GetUTF8());
    out.SetEncoding(kZIMEncoding_UTF8);
}

// A column text of the connection as wide text, by the encoding the back end gave it.
void FromConnectionText(CString& text, CWString& wide)
{
    if (text.GetEncoding() == kZIMEncoding_UTF8)
        wide.SetUTF8(text.Get());
    else
        wide.Set(text.Get());
}

// The local time as the table keeps it, "YYYY-MM-DD HH:MM:SS", and with the milliseconds
// (".mmm") when asked. The program makes it, not the database: the back ends name their
// clock functions differently.
std::string LocalTimeText(bool milliseconds)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    char text[40];
    size_t n = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    if (milliseconds)
        snprintf(text + n, sizeof text - n, ".%03ld", now.tv_nsec / 1000000L);
    return text;
}

}  // namespace

CZIM_TolvPrefDB::CZIM_TolvPrefDB() = default;

CZIM_TolvPrefDB::CZIM_TolvPrefDB(CZIMdb* db) : mDB(db) {}

CZIM_TolvPrefDB::CZIM_TolvPrefDB(CZIM_TolvPrefDB* other)
{
    if (other == nullptr)
        return;
    mDB = other->mDB;
    mSortType = other->mSortType;
    mSortCounter = other->mSortCounter;
    mSortLimit = other->mSortLimit;
}

CZIM_TolvPrefDB::~CZIM_TolvPrefDB()
{
    for (auto& open : mCursors) {
        open.second->doDBLogout(nullptr);
        delete open.second;
    }
}

bool CZIM_TolvPrefDB::Unbound(long line)
{
    if (CheckNull(kCheckFlags, kCheckSource, kSourceFile, line, "mDB", mDB) == 0)
        return false;
    ZIM_SetError(kZIMErr_Missing);
    return true;
}

short CZIM_TolvPrefDB::Failed(short code, long line)
{
    return code != 0 ? ZIM_TraceFail(code, kSourceFile, line) : code;
}

std::string CZIM_TolvPrefDB::Statement(const char* sql) const
{
    char quote = mDB != nullptr ? mDB->GetIdentifierQuote() : 0;
    std::string out;
    for (const char* p = sql; *p != 0; ++p) {
        if (*p != '`')
            out += *p;
        else if (quote != 0)
            out += quote;
    }
    return out;
}

// --- The table ------------------------------------------------------------------------------

short CZIM_TolvPrefDB::Initialize(CZIMdb* db)
{
    if (db == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    mDB = db;
    short code = VerifyPrefTablePresent();
    if (code != 0)
        SayTableUnusable(code);
    return code;
}

void CZIM_TolvPrefDB::SayTableUnusable(short code)
{
    // A store without its table, or whose table keeps payloads in a form that changes them,
    // keeps nothing right: the user is told why in the application's error list, whatever
    // the connection's flags show of its own errors.
    std::string reason = mDB->GetLastError().Get() != nullptr ? mDB->GetLastError().Get() : "";
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
        reason.pop_back();
    if (reason.empty())
        reason = "error " + std::to_string(code);
    ZIM_AddErrorf(kSourceFile, __LINE__, code, 0, "The preference table %s cannot be used: %s", kZIMPrefTable,
                  reason.c_str());
}

short CZIM_TolvPrefDB::VerifyPrefTablePresent()
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    CString tables;
    short code = Failed(mDB->doDBGetAllTables(tables), __LINE__);
    long rows = tables.IsNil() ? 0 : tables.CountRows();
    bool present = false;
    for (long row = 1; row <= rows && !present; ++row) {
        CString name;
        if (tables.GetCellAsCString(name, 1, row, 0) && name.Compare(Table()) != 0)
            present = true;
    }
    // A table that could not be made leaves a store that answers 0 to every record: the
    // failure is the answer.
    if (code == 0 && !present)
        code = CreateTable();
    else if (code == 0)
        code = KeepPayloadsAsBytes();
    return code;
}

short CZIM_TolvPrefDB::KeepPayloadsAsBytes()
{
    CString bytesType;
    mDB->GetTypeBlob(bytesType);
    if (bytesType.Compare(const_cast<char*>("TEXT")) != 0)
        return 0;   // the earlier definition's own type
    CString columns;
    short code = mDB->doDBGetAllColsFromTable(columns, Table());
    if (code != 0)
        return Failed(code, __LINE__);
    long rows = columns.IsNil() ? 0 : columns.CountRows();
    for (long row = 1; row <= rows; ++row) {
        CString name, type;
        if (!columns.GetCellAsCString(name, 1, row, 0) || strcasecmp(name.Get(), "Blob") != 0)
            continue;
        columns.GetCellAsCString(type, 2, row, 0);
        std::string kind = type.Get() != nullptr ? type.Get() : "";
        for (char& c : kind)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        // A text column converts or refuses bytes by its character set. Changed to the type
        // for bytes, it keeps the bytes it holds (those of its character set), which are
        // the bytes the earlier versions stored.
        if (kind.find("text") == std::string::npos && kind.find("char") == std::string::npos)
            return 0;
        std::string sql = Statement("ALTER TABLE %s MODIFY `Blob` %s");
        return Failed(mDB->Execf(sql.data(), Table(), bytesType.Get()), __LINE__);
    }
    return 0;
}

short CZIM_TolvPrefDB::CreateTable()
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    std::string table = Statement("create table %s (`ParentID` INT, `ID` INT PRIMARY KEY, `Name` VARCHAR (256), "
                                  "`Sort` INT, `Type` INT, `BlobLen` INT, `Blob` %s, `Modify` TEXT)");
    CString bytesType;
    mDB->GetTypeBlob(bytesType);
    // A back end with a type of its own for bytes is of the MySQL family, whose tables take
    // the database's default character set unless they name one: names in UTF-8 need the
    // full one, whatever that default (latin1 holds no emoji, Polish or CJK letters).
    if (bytesType.Compare(const_cast<char*>("TEXT")) == 0)
        table += " CHARACTER SET utf8mb4";
    short code = mDB->Execf(table.data(), Table(), bytesType.Get());
    const struct {
        const char* statement;
        const char* name;
    } kIndexes[] = {{"CREATE INDEX %s on %s (`Name`)", "zim__idxPreference_NAME"},
                    {"CREATE INDEX %s on %s (`ID`)", "zim__idxPreference_ID"},
                    {"CREATE INDEX %s on %s (`Sort`)", "zim__idxPreference_SORT"}};
    for (const auto& index : kIndexes) {
        if (code != 0)
            break;
        std::string sql = Statement(index.statement);
        code = mDB->Execf(sql.data(), index.name, Table());
    }
    return Failed(code, __LINE__);
}

// --- Adding -----------------------------------------------------------------------------------

long CZIM_TolvPrefDB::AddWithBinary(CWString& name, long type, void* data, long length)
{
    if (Unbound(__LINE__))
        return 0;
    // The name is a value of the statement, bound (or escaped by the back end that binds
    // nothing); the payload follows as a bound blob. A record whose payload cannot be stored
    // is taken away again.
    CString text;
    ToConnectionText(name, text);
    std::string sql = Statement("INSERT INTO %s (`ParentID`,`ID`,`Name`,`Sort`,`Type`,`BlobLen`,`Modify`) "
                                "VALUES(%ld,%ld,%q,%ld,%ld,%ld,%q)");
    std::string now = LocalTimeText(false);
    long id = InsertUnderNewId(type, [&](long newId, long sort) {
        NamesInUTF8 names(mDB);
        return mDB->Execf(sql.data(), Table(), kParent, newId, text.Get(), sort, type, length, now.c_str());
    });
    if (id == 0)
        return 0;
    if (Set(id, data, length) != 0) {
        // The caller gets the reason the payload was refused, not the clean-up's answer.
        std::string reason = mDB->GetLastError().IsNil() ? "" : mDB->GetLastError().Get();
        Delete(id);
        mDB->GetLastError().Set(reason.data());
        return 0;
    }
    return id;
}

template <class Insert>
long CZIM_TolvPrefDB::InsertUnderNewId(long type, Insert insert)
{
    HeldFailures held(mDB);
    long id = 0;
    for (int attempt = 1;; ++attempt) {
        // The position is read after the ID, and again on every attempt: the connection that
        // took the ID may have taken the kind's next position too.
        long maxId = GetMaxID();
        long maxSort = maxId < 0 ? -1 : GetMaxSort(type);
        if (maxSort < 0)
            return 0;
        // The next ID after the largest, and after the one taken meanwhile, where the
        // database still shows an older state.
        id = (maxId > id ? maxId : id) + 1;
        short code = held.Run([&] { return insert(id, maxSort + 1); });
        if (code == 0)
            return id;
        // Another connection may have taken the ID between the look at the largest and the
        // insert: then the next one is tried, and the collision is no failure to show. A
        // failure of any other kind is shown as the connection's flags ask, and ends the add.
        if (attempt >= kAddAttempts || !IdTaken(id)) {
            held.Show(code);
            Failed(code, __LINE__);
            return 0;
        }
    }
}

bool CZIM_TolvPrefDB::IdTaken(long id)
{
    long count = 0;
    std::string sql = Statement("SELECT COUNT(*) FROM %s WHERE `ID` = %ld");
    return mDB->ExecAndRecievef(count, sql.data(), Table(), id) == 0 && count > 0;
}

long CZIM_TolvPrefDB::Add(CWString& name, long type, void* data, long length)
{
    return AddWithBinary(name, type, data, length);
}

long CZIM_TolvPrefDB::AddWithWString(CWString& name, long type, CWString& text)
{
    char* bytes = text.GetUTF8();
    std::string copy(bytes != nullptr ? bytes : "");   // the name's conversion reuses the buffer
    return AddWithBinary(name, type, copy.data(), static_cast<long>(copy.size()));
}

// --- Changing ---------------------------------------------------------------------------------

short CZIM_TolvPrefDB::Delete(long id)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    std::string sql = Statement("DELETE FROM %s WHERE `ID` = %ld AND `ParentID` = %ld");
    return Failed(mDB->Execf(sql.data(), Table(), id, kParent), __LINE__);
}

short CZIM_TolvPrefDB::Rename(long id, CWString& name)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    CString text;
    ToConnectionText(name, text);
    NamesInUTF8 names(mDB);
    std::string sql = Statement("UPDATE %s SET `Name` = %q WHERE `ID` = %ld AND `ParentID` = %ld");
    return Failed(mDB->Execf(sql.data(), Table(), text.Get(), id, kParent), __LINE__);
}

long CZIM_TolvPrefDB::Duplicate(long id)
{
    if (Unbound(__LINE__))
        return 0;
    long type = 0;
    std::string typeOf = Statement("SELECT `Type` FROM %s WHERE `ID` = %ld AND `ParentID` = %ld");
    if (Failed(mDB->ExecAndRecievef(type, typeOf.data(), Table(), id, kParent), __LINE__) != 0)
        return 0;
    std::string copy = Statement("INSERT INTO %s(`ID`,`ParentID`,`Name`,`Type`,`Blob`,`BlobLen`,`Sort`) SELECT %ld,%ld,"
                                 "`Name`,`Type`,`Blob`,`BlobLen`,%ld FROM %s WHERE `ID` = %ld AND `ParentID` = %ld");
    long newId = InsertUnderNewId(type, [&](long next, long sort) {
        return mDB->Execf(copy.data(), Table(), next, kParent, sort, Table(), id, kParent);
    });
    if (newId == 0 || Touch(newId) != 0)
        return 0;
    return newId;
}

short CZIM_TolvPrefDB::Touch(long id)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    std::string sql = Statement("UPDATE %s SET `Modify` = %q where `ID` = %ld AND `ParentID` = %ld");
    std::string now = LocalTimeText(true);
    return Failed(mDB->Execf(sql.data(), Table(), now.c_str(), id, kParent), __LINE__);
}

short CZIM_TolvPrefDB::Set(long id, void* data, long length)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    CString statement;
    std::string sql = Statement("UPDATE %s SET `Blob` = ?, `BlobLen` = %ld WHERE `ID` = %ld AND `ParentID` = %ld");
    ZIM_Sprintf(statement, sql.data(), Table(), length, id, kParent);
    return Failed(mDB->doExecWithBlob(statement, data, length), __LINE__);
}

short CZIM_TolvPrefDB::SetWithWString(long id, CWString& text)
{
    char* bytes = text.GetUTF8();
    return Set(id, bytes, bytes != nullptr ? static_cast<long>(strlen(bytes)) : 0);
}

short CZIM_TolvPrefDB::SetWithCB_LLArray(long id, CB_LLArray* array)
{
    CTmpHandle bytes;
    if (array == nullptr || !bytes.SetBytesFrom_CB_LLArray(array))
        return ZIM_Fail(kZIMErr_OutOfMemory);
    long size = bytes.GetSize();
    short code = Set(id, bytes.Lock(), size);
    bytes.Unlock();
    return code;
}

// --- Reading ----------------------------------------------------------------------------------

short CZIM_TolvPrefDB::GetAsBinary(long id, COS_Handle& data)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    std::string sql = Statement("SELECT `BlobLen`,`Blob` FROM %s WHERE `ID` = %ld AND `ParentID` = %ld");
    return Failed(mDB->ExecAndRecievef(data, sql.data(), Table(), id, kParent), __LINE__);
}

short CZIM_TolvPrefDB::Get(long id, COS_Handle& data)
{
    return GetAsBinary(id, data);
}

CB_LLArray* CZIM_TolvPrefDB::GetAsCB_LLArray(long id)
{
    CTmpHandle bytes;
    if (GetAsBinary(id, bytes) != 0)
        return nullptr;
    return bytes.GetBytesAs_CB_LLArray();
}

short CZIM_TolvPrefDB::GetAsWString(long id, CWString& text)
{
    // The payload's own bytes, taken as UTF-8 whatever text encoding the connection uses
    // for its columns.
    CTmpHandle bytes;
    short code = GetAsBinary(id, bytes);
    if (code != 0)
        return code;
    long size = bytes.Get_OS_Handle() != nullptr ? bytes.GetSize() : 0;
    std::string utf8;
    if (size > 0)
        utf8.assign(bytes.Lock(), static_cast<size_t>(size));
    bytes.Unlock();
    utf8.resize(strnlen(utf8.c_str(), utf8.size()));   // text ends at its first NUL
    text.SetUTF8(utf8.data());
    return 0;
}

short CZIM_TolvPrefDB::GetInfo(long id, long& type, CWString& name)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    NamesInUTF8 names(mDB);
    std::string sql = Statement("SELECT `Name`,`Type` FROM %s WHERE `ID` = %ld AND `ParentID` = %ld");
    short code = Failed(mDB->Execf(sql.data(), Table(), id, kParent), __LINE__);
    if (code != 0 || mDB->NextRow() != 0)
        return code;
    CString text;
    long kind = 0;
    if (mDB->GetCurColAsString(text) == 0 && mDB->GetCurColAsLong(kind) == 0) {
        FromConnectionText(text, name);
        type = kind;
    }
    return code;
}

// --- Renumbering ------------------------------------------------------------------------------

short CZIM_TolvPrefDB::SetupNextSort(long type)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    mSortType = type;
    mSortCounter = 0;
    mSortLimit = GetMaxSort(type);
    return 0;
}

short CZIM_TolvPrefDB::NextSort(long id)
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    if (mSortCounter + 1 > mSortLimit)
        return ZIM_Fail(kZIMErr_NoMoreItems);
    ++mSortCounter;
    std::string sql = Statement("UPDATE %s SET `Sort` = %ld WHERE `ID` = %ld AND `ParentID` = %ld");
    return Failed(mDB->Execf(sql.data(), Table(), mSortCounter, id, kParent), __LINE__);
}

// --- Listing ----------------------------------------------------------------------------------

short CZIM_TolvPrefDB::GetSortColString(CString& text, long bits)
{
    static const struct {
        long bit;
        const char* column;
    } kColumns[] = {{kPrefCol_ID, "`ID`"},       {kPrefCol_ParentID, "`ParentID`"}, {kPrefCol_Name, "`Name`"},
                    {kPrefCol_Sort, "`Sort`"},   {kPrefCol_Type, "`Type`"},         {kPrefCol_BlobLen, "`BlobLen`"},
                    {kPrefCol_Blob, "`Blob`"},   {kPrefCol_Modify, "`Modify`"}};
    text.SetNil();
    for (const auto& c : kColumns) {
        if ((bits & c.bit) == 0)
            continue;
        if (!text.IsNil())
            text.Add(const_cast<char*>(","));
        text.Add(Statement(c.column).data());
    }
    // An ORDER BY without a column is no statement: the records come by ID then.
    if (text.IsNil())
        text.Set(Statement("`ID`").data());
    return 0;
}

short CZIM_TolvPrefDB::GetSortOrderString(CString& text, long order)
{
    text.Set(const_cast<char*>(order == kPrefOrder_Asc ? "ASC" : order == kPrefOrder_Desc ? "DESC" : ""));
    return 0;
}

long CZIM_TolvPrefDB::SetupNextRow(long type, long columns, long order)
{
    if (Unbound(__LINE__))
        return 0;
    NamesInUTF8 names(mDB);
    CZIMdb* cursor = mDB->doCreateCursor();
    if (cursor == nullptr)
        return 0;
    CString by, direction;
    GetSortColString(by, columns);
    GetSortOrderString(direction, order);
    std::string sql = Statement("SELECT `ID`,`Name` FROM %s WHERE `Type` = %ld ORDER BY %s %s");
    short code = cursor->Execf(sql.data(), Table(), type, by.Get(), direction.Get());
    if (Failed(code, __LINE__) != 0) {
        cursor->doDBLogout(nullptr);
        delete cursor;
        return 0;
    }
    long number = ++mNextCursor;
    mCursors[number] = cursor;
    return number;
}

long CZIM_TolvPrefDB::NextRow(long cursor, CWString& name)
{
    auto open = mCursors.find(cursor);
    if (open == mCursors.end())
        return 0;
    CZIMdb* db = open->second;
    if (db->NextRow() != 0)
        return 0;
    long id = 0;
    CString text;
    db->doDBGetColAsLong(id);
    db->doDBGetColAsString(text);
    FromConnectionText(text, name);
    return id;
}

short CZIM_TolvPrefDB::FreeCursor(long& cursor)
{
    auto open = mCursors.find(cursor);
    if (open != mCursors.end()) {
        open->second->doDBLogout(nullptr);
        delete open->second;
        mCursors.erase(open);
    }
    cursor = 0;
    return 0;
}

// --- Transactions and maxima ----------------------------------------------------------------

short CZIM_TolvPrefDB::BeginTransaction()
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    return Failed(mDB->Execf(Sql("BEGIN")), __LINE__);
}

short CZIM_TolvPrefDB::Commit()
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    return Failed(mDB->doCommit(), __LINE__);
}

short CZIM_TolvPrefDB::Rollback()
{
    if (Unbound(__LINE__))
        return kZIMErr_Missing;
    return Failed(mDB->doRollback(), __LINE__);
}

long CZIM_TolvPrefDB::GetMax(char* column, long type)
{
    if (Unbound(__LINE__))
        return -1;
    long value = -1;
    std::string name = Statement((std::string("`") + (column != nullptr ? column : "") + "`").c_str());
    std::string sql = Statement(type != 0 ? "SELECT MAX(%s) FROM %s WHERE `Type` = %ld" : "SELECT MAX(%s) FROM %s");
    short code = type != 0 ? mDB->ExecAndRecievef(value, sql.data(), name.data(), Table(), type)
                           : mDB->ExecAndRecievef(value, sql.data(), name.data(), Table());
    return Failed(code, __LINE__) != 0 ? -1 : value;
}

long CZIM_TolvPrefDB::GetMaxID()
{
    return GetMax(const_cast<char*>("ID"), 0);
}

long CZIM_TolvPrefDB::GetMaxSort(long type)
{
    return GetMax(const_cast<char*>("Sort"), type);
}
