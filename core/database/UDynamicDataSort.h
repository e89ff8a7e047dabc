// UDynamicDataSort.h — CDynamicDataSort: sorts and de-duplicates rows by putting them into a
// table of the application's temporary database and reading them back with a select of the
// caller's choosing. Each sorter owns one table ("tab<n>", n a process-wide counter in hex);
// it drops the table (and its index) when it ends.
#pragma once
#include <cstdarg>
#include <set>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class CZIMdb;

// Column flags of AddCol; bits combine. The column type comes from the first of the bits 1,
// 2, 4, 8, 16 that is set.
enum : long {
    kSortColText = 1,      // varchar(255); the value is a char*
    kSortColInt = 2,       // INTEGER; the value is a long
    kSortColFloat = 4,     // FLOAT; the value is a double
    kSortColInt2 = 8,      // INTEGER; the value is a long
    kSortColObject = 16,   // INTEGER holding a CZIM_Debug* (passed as the pointer itself)
    kSortColIndex = 2048,  // the column joins the table's index
};

class CDynamicDataSort : public virtual CZIM_Debug {
public:
    // Takes the application object's temporary database; without one every operation does
    // nothing and answers 0, null or false.
    CDynamicDataSort();
    // With a connection of the caller's (not owned): for tools and tests without an
    // application object.
    explicit CDynamicDataSort(CZIMdb* database);
    // Releases the objects of the object columns, drops the index and the table.
    ~CDynamicDataSort() override;

    CDynamicDataSort(const CDynamicDataSort&) = delete;
    CDynamicDataSort& operator=(const CDynamicDataSort&) = delete;

    void AddCol(char* name, long flags);
    // Completes the statements, begins the transaction, creates the table and its index.
    short FinishAddCol();
    // One row: the values in column order as the flags say (the first argument is not used).
    // Texts are bound as values, never spliced into the statement.
    short AddData(char* unused, ...);
    short FinishAddData();  // commits the rows
    // A new cursor that ran the formatted select (the program's own text); null on failure.
    CZIMdb* SelectDataf(char* format, ...);
    short NextRow(CZIMdb* cursor);  // 1 when a row was fetched
    short GetColAsChar(CZIMdb* cursor, CString& text);
    long GetColAsInt32(CZIMdb* cursor);
    // The object of an object column: only an address this sorter was given in AddData is
    // answered, anything else read from the table gives null.
    void* GetColAsVoidPtr(CZIMdb* cursor);
    double GetColAsFloat(CZIMdb* cursor);
    void DisposeRef(CZIMdb* cursor);
    // Releases every distinct object of the object columns once. Object columns hold
    // CZIM_Debug addresses (the pointer converted to CZIM_Debug* before it is passed).
    void DeleteObjects();

    CString& GetTableName() { return mTableName; }
    // The statements as built, for inspection.
    CString& GetCreateStatement() { return mCreate; }
    CString& GetIndexStatement() { return mIndex; }
    CString& GetInsertStatement() { return mInsert; }
    CString& GetSelectStatement() { return mSelect; }

    // For tests: the table counter back to 0.
    static void ResetTableCounter();

private:
    void Prepare();
    short VAddData(va_list args);

    CZIMdb* mDatabase = nullptr;  // not owned
    CString mTableName;
    short mColsDeclared = 0;
    CString mCreate;
    short mHasIndex = 0;
    CString mIndex;
    short mValuesDeclared = 0;
    CString mInsert;
    CString mValueNames;
    short mHasObjects = 0;
    CString mSelect;
    std::vector<long> mColumnFlags;           // the flags of every declared column
    std::set<const void*> mObjects;           // addresses handed in through object columns
    bool mOpenTransaction = false;
    long mSavedFlags = 0;                     // the connection's flags before the fill
};
