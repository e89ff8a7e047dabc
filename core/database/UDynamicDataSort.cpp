// UDynamicDataSort.cpp — the sorter over a table of the temporary database.
#include "database/UDynamicDataSort.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/UZIMdb.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Collects rows in a table of its own on a database connection, so that a select can sort them and
// drop duplicates, and reads them back through cursors. The calls go in order: AddCol for each
// column, FinishAddCol, AddData for each row, FinishAddData, then SelectDataf, NextRow, the column
// readers and DisposeRef. AddCol grows the SQL texts and keeps the column's flags; the row insert
// walks the same flags to read its arguments. Between FinishAddCol and FinishAddData the
// connection has a transaction open and auto-commit off.
unsigned long gTableCounter = 0;

// The most text columns one row may have.
constexpr size_t kMaxTextColumns = 16;

// FinishAddCol searches for this text and puts the column list in its place, so the literal in
// Prepare must spell it the same way.
const char kValueNamesMark[] = ">>>>VALUENAMES<<<<";

// What follows a column's name in the table's declaration.
const char* ColumnType(long flags)
{
    // The order of the tests decides when several type bits are set. The index bit plays no part:
    // 2049 (2048 + 1) gives varchar(255).
    if (flags & kSortColText)
        return " varchar(255)";
    if (flags & kSortColInt)
        return " INTEGER";
    if (flags & kSortColFloat)
        return " FLOAT";
    if (flags & (kSortColInt2 | kSortColObject))
        return " INTEGER";
    return nullptr;
}

// Texts go through the connection's quoted form ("%q"), which the back end binds as a value.
const char* Placeholder(long flags)
{
    if (flags & kSortColText)
        return "%q";
    if (flags & kSortColFloat)
        return "%f";
    return "%ld";
}

void Append(CString& text, const char* piece)
{
    text.Add(const_cast<char*>(piece));
}

}  // namespace

// The next sorter is tab1 again, so no earlier table of that name may still stand in the same
// database.
void CDynamicDataSort::ResetTableCounter()
{
    gTableCounter = 0;
}

CDynamicDataSort::CDynamicDataSort()
{
    mDatabase = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetDynamicDatabase(0) : nullptr;
    // Runs without a database too, so AddCol can build its texts either way.
    Prepare();
}

CDynamicDataSort::CDynamicDataSort(CZIMdb* database) : mDatabase(database)
{
    Prepare();
}

void CDynamicDataSort::Prepare()
{
    // Raised before use: the first sorter gets tab1, the 26th tab1a.
    ++gTableCounter;
    // Put together piece by piece: these are made for every sorter.
    char name[32];
    std::snprintf(name, sizeof name, "tab%lx", gTableCounter);
    mTableName.Set(name);
    mCreate.Set(const_cast<char*>("create table "));
    Append(mCreate, name);
    Append(mCreate, " ( ");
    mIndex.Set(const_cast<char*>("create index "));
    Append(mIndex, name);
    Append(mIndex, "_idx on ");
    Append(mIndex, name);
    Append(mIndex, " ( ");
    mInsert.Set(const_cast<char*>("insert into "));
    Append(mInsert, name);
    // The column names are not known yet; the mark holds their place.
    Append(mInsert, " >>>>VALUENAMES<<<< values ( ");
    mValueNames.Set(const_cast<char*>("( "));
    mSelect.Set(const_cast<char*>("select distinct "));
}

CDynamicDataSort::~CDynamicDataSort()
{
    if (mDatabase == nullptr)
        return;
    // A transaction left open by a failed fill would keep the drop from taking effect.
    if (mOpenTransaction) {
        mDatabase->Execf(const_cast<char*>("ROLLBACK;"));
        mDatabase->SetFlags(mSavedFlags);
    }
    // Must come before the drop, because the addresses to release are read from the table.
    DeleteObjects();
    if (mHasIndex)
        mDatabase->Execf(const_cast<char*>("drop index %s_idx"), mTableName.Get());
    mDatabase->Execf(const_cast<char*>("drop table %s"), mTableName.Get());
}

// Extends the statements by one column, with the name written in as it stands. After
// AddCol("Name", 2049) and AddCol("Obj", 16), FinishAddCol leaves "create table tab1 ( Name
// varchar(255),Obj INTEGER )", "insert into tab1 ( Name,Obj ) values ( %q,%ld )" and "select
// distinct Obj from tab1 ".
void CDynamicDataSort::AddCol(char* name, long flags)
{
    const char* column = name != nullptr ? name : "";
    if (mColsDeclared)
        Append(mCreate, ",");
    if (const char* type = ColumnType(flags)) {
        Append(mCreate, column);
        Append(mCreate, type);
    }
    mColsDeclared = 1;
    if (flags & kSortColIndex) {
        if (mHasIndex)
            Append(mIndex, ",");
        Append(mIndex, column);
        // Besides placing commas, this decides whether FinishAddCol makes an index and the
        // destructor drops one.
        mHasIndex = 1;
    }
    if (mValuesDeclared) {
        Append(mInsert, ",");
        Append(mValueNames, ",");
    }
    Append(mValueNames, column);
    Append(mInsert, Placeholder(flags));
    mValuesDeclared = 1;
    if (flags & kSortColObject) {
        if (mHasObjects)
            Append(mSelect, ",");
        Append(mSelect, column);
        mHasObjects = 1;
    }
    // VAddData takes its arguments in the order of this list.
    mColumnFlags.push_back(flags);
}

short CDynamicDataSort::FinishAddCol()
{
    if (mDatabase == nullptr)
        return 0;
    // Call this once, after the last AddCol: a second call would close the statements twice.
    Append(mCreate, " )");
    Append(mIndex, " )");
    Append(mInsert, " )");
    Append(mValueNames, " )");
    std::string insert(mInsert.Get() != nullptr ? mInsert.Get() : "");
    size_t mark = insert.find(kValueNamesMark);
    if (mark != std::string::npos) {
        // sizeof counts the closing NUL, hence the - 1: 18 characters are replaced.
        insert.replace(mark, sizeof kValueNamesMark - 1, mValueNames.Get());
        mInsert.Set(const_cast<char*>(insert.c_str()));
    }
    Append(mSelect, " from ");
    Append(mSelect, mTableName.Get());
    Append(mSelect, " ");

    // The rows go in as one transaction: a connection that commits after every execution
    // would end it at once, so that is switched off until the rows are committed.
    mSavedFlags = mDatabase->GetFlags();
    mDatabase->SetFlags(mSavedFlags & ~kZIMdb_AutoCommit);
    mDatabase->Execf(const_cast<char*>("BEGIN;"));
    // Set before the create, so that after a failed create or index the destructor still rolls
    // back and restores the flags.
    mOpenTransaction = true;
    short result = mDatabase->Exec(mCreate);
    if (result != 0)
        return result;
    if (mHasIndex)
        return mDatabase->Exec(mIndex);
    return 0;
}

// The first argument only anchors va_start. The others are read as char*, double or long by the
// column flags, so a plain int must be cast to long.
short CDynamicDataSort::AddData(char* unused, ...)
{
    va_list args;
    va_start(args, unused);
    short result = VAddData(args);
    va_end(args);
    return result;
}

short CDynamicDataSort::VAddData(va_list args)
{
    if (mDatabase == nullptr)
        return 0;
    // The row's statement: numbers written in by the sorter itself, texts left as "%q" for
    // the connection, which binds them as values. The object columns' addresses are
    // remembered: only those are ever released or handed back as objects.
    std::string statement(mInsert.Get() != nullptr ? mInsert.Get() : "");
    std::vector<char*> texts;
    size_t at = statement.find(" values ( ");
    // Skips the 10 characters of " values ( ", so that a '%' in a column name is not taken for a
    // placeholder.
    at = at == std::string::npos ? statement.size() : at + 10;
    for (long flags : mColumnFlags) {
        size_t mark = statement.find('%', at);
        if (mark == std::string::npos)
            break;
        // A placeholder ends at the comma behind it or, for the last one, at the space before the
        // closing bracket.
        size_t end = statement.find_first_of(", ", mark);
        char number[64];
        if (flags & kSortColText) {
            char* text = va_arg(args, char*);
            texts.push_back(text != nullptr ? text : const_cast<char*>(""));
            at = end;
            continue;
        }
        if (flags & kSortColFloat) {
            // 17 significant digits are enough to get the same double back from its text.
            std::snprintf(number, sizeof number, "%.17g", va_arg(args, double));
        } else {
            long value = va_arg(args, long);
            // A null object is stored as 0 and not remembered, so it reads back as null.
            if ((flags & kSortColObject) && value != 0)
                mObjects.insert(reinterpret_cast<const void*>(value));
            std::snprintf(number, sizeof number, "%ld", value);
        }
        statement.replace(mark, end - mark, number);
        // The number's length differs from the placeholder's, so end no longer fits: 12345 in
        // place of "%ld" shifts the rest by two.
        at = mark + std::strlen(number);
    }
    if (texts.size() > kMaxTextColumns)
        return ZIM_Fail(kZIMErr_ParamErr);
    // The call below names 16 slots; with two texts, slots 2 to 15 are null.
    texts.resize(kMaxTextColumns, nullptr);
    // Extra arguments beyond the statement's "%q" are not read.
    return mDatabase->Execf(const_cast<char*>(statement.c_str()), texts[0], texts[1], texts[2], texts[3], texts[4],
                            texts[5], texts[6], texts[7], texts[8], texts[9], texts[10], texts[11], texts[12],
                            texts[13], texts[14], texts[15]);
}

short CDynamicDataSort::FinishAddData()
{
    if (mDatabase == nullptr)
        return 0;
    short result = mDatabase->Execf(const_cast<char*>("COMMIT;"));
    // mSavedFlags is 0 until FinishAddCol fills it; restoring it without an open fill would clear
    // the connection's flags.
    if (mOpenTransaction)
        mDatabase->SetFlags(mSavedFlags);
    mOpenTransaction = false;
    return result;
}

// The caller owns the cursor and ends it with DisposeRef; after a failed select it is disposed of
// here.
CZIMdb* CDynamicDataSort::SelectDataf(char* format, ...)
{
    if (mDatabase == nullptr || format == nullptr)
        return nullptr;
    CZIMdb* cursor = mDatabase->doCreateCursor();
    if (cursor == nullptr)
        return nullptr;
    va_list args;
    va_start(args, format);
    short result = cursor->vExecf(format, args);
    va_end(args);
    if (result != 0) {
        DisposeRef(cursor);
        return nullptr;
    }
    return cursor;
}

short CDynamicDataSort::NextRow(CZIMdb* cursor)
{
    // The cursor answers 0 when it has a row; this turns that into 1, so the call can serve as a
    // loop condition.
    return cursor != nullptr && cursor->NextRow() == 0 ? 1 : 0;
}

short CDynamicDataSort::GetColAsChar(CZIMdb* cursor, CString& text)
{
    if (cursor == nullptr)
        return ZIM_Fail(kZIMErr_WrongObject);
    return cursor->GetCurColAsString(text);
}

// A null cursor or a failed read gives 0, which cannot be told from a stored 0.
long CDynamicDataSort::GetColAsInt32(CZIMdb* cursor)
{
    long value = 0;
    if (cursor == nullptr || cursor->GetCurColAsLong(value) != 0)
        return 0;
    return value;
}

void* CDynamicDataSort::GetColAsVoidPtr(CZIMdb* cursor)
{
    long value = GetColAsInt32(cursor);
    auto known = mObjects.find(reinterpret_cast<const void*>(value));
    return known != mObjects.end() ? const_cast<void*>(*known) : nullptr;
}

// Goes through the column's text; a null cursor or a failed read gives 0.0.
double CDynamicDataSort::GetColAsFloat(CZIMdb* cursor)
{
    CString text;
    if (cursor == nullptr || cursor->GetCurColAsString(text) != 0)
        return 0.0;
    return text.ToDouble();
}

// Deletes the cursor, so the caller's pointer must not be used afterwards.
void CDynamicDataSort::DisposeRef(CZIMdb* cursor)
{
    if (cursor == nullptr)
        return;
    cursor->doDBLogout(nullptr);
    delete cursor;
}

void CDynamicDataSort::DeleteObjects()
{
    if (mDatabase == nullptr || !mHasObjects)
        return;
    CZIMdb* cursor = mDatabase->doCreateCursor();
    if (cursor == nullptr)
        return;
    // "distinct" works on whole rows: with two object columns, (A,B) and (A,C) both come back, and
    // this set keeps A from being released twice.
    std::set<const void*> released;
    if (cursor->Exec(mSelect) == 0) {
        while (cursor->NextRow() == 0) {
            for (long column = 0; column < cursor->GetMaxColCount(); ++column) {
                void* object = GetColAsVoidPtr(cursor);
                if (object != nullptr && released.insert(object).second)
                    static_cast<CZIM_Debug*>(object)->Release();
            }
        }
    }
    DisposeRef(cursor);
    // The rows stay in the table, but with no known addresses a second call, such as the
    // destructor's, reads only nulls and releases nothing again.
    mObjects.clear();
}
