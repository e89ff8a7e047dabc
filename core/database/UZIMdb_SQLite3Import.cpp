// UZIMdb_SQLite3Import.cpp — the SQLite back end's import of a delimited text file into a
// table, and the application's temporary sort database.
#include <sqlite3.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "database/UZIMdb_SQLite3.h"
#include "database/UZIMdb_TextImport.h"
#include "foundation/UFile.h"
#include "foundation/ZIM_globale.h"

namespace {

// Loads a delimited text file into an SQLite table and manages a temporary database file. Import
// lets a CZIMdb_TextImport parse the file into rows and cells, then sends each row through one
// prepared INSERT on mDatabase, inside a savepoint that covers the whole run. The temporary
// database has its own pair of functions: the first opens it on a fresh file, and the second takes
// the object back, destroys it and removes the file.
constexpr long kCurrentToUTF8 = 0x420;
constexpr char kImportSavepoint[] = "qm_import";

// The caller's column list split at the separator's first character, each name quoted.
std::string QuotedColumnList(const char* list, char separator, long& count)
{
    // With ';' as the separator, the list a;b becomes two quoted names and count 2. Empty entries
    // are kept: a;;b gives three names, and an empty list gives one.
    std::string all, name;
    count = 0;
    for (const char* p = list;; ++p) {
        // The terminating NUL closes the last name just as a separator does. A zero separator
        // matches nothing, so the whole list becomes one name.
        if (*p == 0 || (separator != 0 && *p == separator)) {
            all += (count++ > 0 ? "," : "") + CZIMdb_SQLite3::QuotedIdentifier(name);
            name.clear();
            if (*p == 0)
                break;
            continue;
        }
        name += *p;
    }
    return all;
}

}  // namespace

short CZIMdb_SQLite3::Import(char* file, char* table, char* separator, CString& columns)
{
    CZIMdb_TextImport text(0);
    CString profile;
    profile.SetProfileData(const_cast<char*>("Import"), const_cast<char*>("File"), file);
    profile.SetProfileData(const_cast<char*>("Import"), const_cast<char*>("Flags"), const_cast<char*>(""));
    // The separators must be set before doDBLogin, because the login parses the grid with them.
    // The profile names none, so these stay in force.
    text.SetSeperators(separator, const_cast<char*>("\r"));
    short code = text.doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &profile);
    if (code != 0) {
        char message[160];
        snprintf(message, sizeof message, "Import: the text file could not be read (%d)", code);
        return ReportError(code, message);
    }
    CString names;
    if ((code = text.doDBGetAllColsFromTable(names, nullptr)) != 0)
        return code;
    long fileColumns = text.GetColumnCount();
    if (fileColumns < 1 || names.IsNil())
        return -1;
    if (mDatabase == nullptr)
        return ReportError(SQLITE_MISUSE, "no database");

    // Names and values never become statement text: the names are quoted identifiers, the
    // values are bound, so a cell or a header cannot change what the statement does.
    long named = 0;
    char sep = separator != nullptr ? separator[0] : 0;
    std::string sql = "INSERT INTO " + QuotedIdentifier(table != nullptr ? table : "") + " ( " +
                      QuotedColumnList(columns.Get(), sep, named) + " ) VALUES (";
    // One placeholder per file column, while the names come from the caller. Three placeholders
    // against two names make the prepare fail, so no row is stored.
    for (long c = 0; c < fileColumns; ++c)
        sql += c > 0 ? ",?" : "?";
    sql += ")";

    // Selects the columns in file order, so the cells read from left to right match the
    // placeholders.
    text.Execf(const_cast<char*>("*"));
    // A savepoint, unlike BEGIN, also works when a transaction is already open on this connection.
    sqlite3_exec(mDatabase, (std::string("SAVEPOINT ") + kImportSavepoint).c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    int rc = sqlite3_prepare_v2(mDatabase, sql.c_str(), -1, &insert, nullptr);
    // Set before the loop so that a failed prepare, which skips the loop, still reports the first
    // data line.
    long line = text.GetSourceLine(text.GetCurRowCount() + 1);
    while (rc == SQLITE_OK && text.NextRow() == 0) {
        line = text.GetSourceLine(text.GetCurRowCount());
        for (long c = 0; c < fileColumns && rc == SQLITE_OK; ++c) {
            CString cell;
            text.GetCurColAsString(cell);
            cell.EncodeUTF(kCurrentToUTF8);
            // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite take its own
            // copy, which is needed because cell is destroyed before the statement runs.
            rc = sqlite3_bind_text(insert, static_cast<int>(c + 1), cell.Get(), -1, SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(insert);
        // An INSERT that succeeds ends with SQLITE_DONE. The reset readies the statement for the
        // next row and brings rc back to SQLITE_OK, which the loop condition needs.
        if (rc == SQLITE_DONE)
            rc = sqlite3_reset(insert);
    }
    if (rc != SQLITE_OK) {
        // One failing row leaves the table as it was: every row of this import goes.
        std::string message = "Import line " + std::to_string(line) + ": " + sqlite3_errmsg(mDatabase);
        // Finalized only after the message is built, since later calls on the connection can
        // replace the text of sqlite3_errmsg.
        sqlite3_finalize(insert);
        // ROLLBACK TO undoes the rows but leaves the savepoint open, so RELEASE must follow to
        // remove it.
        std::string undo = std::string("ROLLBACK TO ") + kImportSavepoint + "; RELEASE " + kImportSavepoint;
        sqlite3_exec(mDatabase, undo.c_str(), nullptr, nullptr, nullptr);
        return ReportError(static_cast<short>(rc), message.c_str());
    }
    sqlite3_finalize(insert);
    sqlite3_exec(mDatabase, (std::string("RELEASE ") + kImportSavepoint).c_str(), nullptr, nullptr, nullptr);
    return 0;
}

// Returns null when the object cannot be allocated or the login fails. The caller owns the result
// and hands it to ZIMdb_CloseTemporaryDatabase.
CZIMdb_SQLite3* ZIMdb_OpenTemporaryDatabase()
{
    // Removes a file left by an earlier run, so that its tables do not show up in the new
    // database.
    CFile(const_cast<char*>(kZIMdbTempSortDatabase)).Delete();
    auto* db = new (std::nothrow) CZIMdb_SQLite3(kZIMdbTempSortFlags);
    if (db == nullptr)
        return nullptr;
    CString profile;
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("User"), const_cast<char*>(""));
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Pass"), const_cast<char*>(""));
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>("import"));
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"),
                           const_cast<char*>(kZIMdbTempSortDatabase));
    if (db->doDBLogin(const_cast<char*>("sa"), const_cast<char*>(""), &profile) != 0) {
        delete db;
        return nullptr;
    }
    return db;
}

void ZIMdb_CloseTemporaryDatabase(CZIMdb* database)
{
    if (database != nullptr) {
        // Logout and destruction come before the file is deleted. A null database skips both, but
        // the file is still removed.
        database->doDBLogout(nullptr);
        delete database;
    }
    CFile(const_cast<char*>(kZIMdbTempSortDatabase)).Delete();
}
