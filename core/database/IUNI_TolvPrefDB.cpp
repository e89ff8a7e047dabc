// IUNI_TolvPrefDB.cpp — the preferences-database service object: forwarders with the wide
// string and handle conversions, and the maker the application's factory calls for it.
#include "database/IUNI_TolvPrefDB.h"

#include "IOS_Handle.h"
#include "IOS_WString.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"

#include <new>

// Builds the database first and then the wrapper that takes it over. Both allocations use nothrow,
// so running out of memory gives null rather than an exception.
IOS_TolvPrefDB* ZIMdb_NewTolvPrefDBObject()
{
    CZIM_TolvPrefDB* db = new (std::nothrow) CZIM_TolvPrefDB();
    if (db == nullptr)
        return nullptr;
    IUNI_TolvPrefDB* object = new (std::nothrow) IUNI_TolvPrefDB(db);
    // No wrapper exists to own the database in this case, so it is deleted here or it would leak.
    if (object == nullptr)
        delete db;
    return object;
}

IUNI_TolvPrefDB::IUNI_TolvPrefDB(CZIM_TolvPrefDB* db) : mDB(db)
{
}

IUNI_TolvPrefDB::~IUNI_TolvPrefDB()
{
    // The only other delete of the database is in the maker, when there is no wrapper, so it is
    // freed once. Copying is disabled in the class, which keeps two wrappers from sharing it.
    delete mDB;
}

void IUNI_TolvPrefDB::Release()
{
    // Requires an object made with new, as the maker does. The caller's pointer is dead after this
    // call.
    delete this;
}

short IUNI_TolvPrefDB::Initialize(CZIMdb* db)
{
    return mDB->Initialize(db);
}

long IUNI_TolvPrefDB::Add(IOS_WString* name, long type, void* data, long length)
{
    // Checked before name->Get() is called; 0 stands for no record added, and the database is not
    // touched.
    if (name == nullptr)
        return 0;
    CWString text(name->Get());
    return mDB->Add(text, type, data, length);
}

short IUNI_TolvPrefDB::Delete(long id)
{
    return static_cast<short>(mDB->Delete(id));
}

short IUNI_TolvPrefDB::SetupNextSort(long sort)
{
    return static_cast<short>(mDB->SetupNextSort(sort));
}

short IUNI_TolvPrefDB::NextSort(long sort)
{
    return static_cast<short>(mDB->NextSort(sort));
}

short IUNI_TolvPrefDB::Rename(long id, IOS_WString* name)
{
    if (name == nullptr)
        return kZIMErr_Missing;
    CWString text(name->Get());
    return static_cast<short>(mDB->Rename(id, text));
}

long IUNI_TolvPrefDB::Duplicate(long id)
{
    return mDB->Duplicate(id);
}

// Shared body of Get and GetAsBinary, which differ only in the database method passed in as a
// member pointer. The data lands in a local handle first, so a failed read leaves out as it was.
short IUNI_TolvPrefDB::ReadInto(short (CZIM_TolvPrefDB::*read)(long, COS_Handle&), long id, IOS_Handle* out)
{
    if (out == nullptr)
        return kZIMErr_Missing;
    CTmpHandle data;
    short result = (mDB->*read)(id, data);
    if (result != 0)
        return result;
    // A successful read may leave no handle at all, so the size is asked for only when one exists.
    // An empty record still goes to SetBytes, as a null pointer with size 0.
    long size = data.Get_OS_Handle() != nullptr ? data.GetSize() : 0;
    // A copy that did not happen must not be reported as the record's data.
    if (!out->SetBytes(size > 0 ? data.Get_OS_Ptr() : nullptr, size, 0))
        return kZIMErr_OutOfMemory;
    return 0;
}

short IUNI_TolvPrefDB::Get(long id, IOS_Handle* out)
{
    return ReadInto(&CZIM_TolvPrefDB::Get, id, out);
}

short IUNI_TolvPrefDB::Set(long id, void* data, long length)
{
    return static_cast<short>(mDB->Set(id, data, length));
}

long IUNI_TolvPrefDB::SetupNextRow(long a, long b, long c)
{
    return mDB->SetupNextRow(a, b, c);
}

long IUNI_TolvPrefDB::NextRow(long cursor, IOS_WString* name)
{
    if (name == nullptr)
        return 0;
    CWString text;
    long result = mDB->NextRow(cursor, text);
    // A zero result leaves name with its earlier contents, so callers must test the result before
    // using the name.
    if (result != 0)
        name->Set(text.Get(), -1);
    return result;
}

short IUNI_TolvPrefDB::FreeCursor(long cursor)
{
    return static_cast<short>(mDB->FreeCursor(cursor));
}

// The wrapper keeps no transaction state of its own; pairing this with Commit or Rollback is up to
// the caller.
short IUNI_TolvPrefDB::BeginTransaction()
{
    return static_cast<short>(mDB->BeginTransaction());
}

short IUNI_TolvPrefDB::Commit()
{
    return static_cast<short>(mDB->Commit());
}

short IUNI_TolvPrefDB::Rollback()
{
    return static_cast<short>(mDB->Rollback());
}

short IUNI_TolvPrefDB::CreateTable()
{
    return static_cast<short>(mDB->CreateTable());
}

short IUNI_TolvPrefDB::Touch(long id)
{
    return static_cast<short>(mDB->Touch(id));
}

long IUNI_TolvPrefDB::AddWithBinary(IOS_WString* name, long type, void* data, long length)
{
    if (name == nullptr)
        return 0;
    CWString text(name->Get());
    return mDB->AddWithBinary(text, type, data, length);
}

long IUNI_TolvPrefDB::AddWithWString(IOS_WString* name, long type, IOS_WString* value)
{
    // Both strings are checked before either is converted, so a null value cannot lead to a record
    // with only a name.
    if (name == nullptr || value == nullptr)
        return 0;
    CWString text(name->Get());
    CWString valueText(value->Get());
    return mDB->AddWithWString(text, type, valueText);
}

short IUNI_TolvPrefDB::GetAsWString(long id, IOS_WString* out)
{
    if (out == nullptr)
        return kZIMErr_Missing;
    CWString text;
    long result = mDB->GetAsWString(id, text);
    // Here 0 means success, the reverse of NextRow, where a non-zero result brings a row. On an
    // error out is left unchanged.
    if (result == 0)
        out->Set(text.Get(), -1);
    return static_cast<short>(result);
}

short IUNI_TolvPrefDB::GetAsBinary(long id, IOS_Handle* out)
{
    return ReadInto(&CZIM_TolvPrefDB::GetAsBinary, id, out);
}
