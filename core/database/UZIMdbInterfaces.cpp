// UZIMdbInterfaces.cpp — the connection's wrappers for callers that hold their texts and
// bytes as interface objects: copy in, run the operation of the same name, copy back.
#include "IOS_Handle.h"
#include "IOS_String.h"
#include "database/UZIMdb.h"
#include "foundation/UOS_Handle.h"

namespace {

void CopyIn(CString& local, IOS_String* from)
{
    if (from == nullptr)
        return;
    local.Set(from->Get());
    local.SetEncoding(from->GetEncoding());
}

void CopyBack(IOS_String* to, CString& local)
{
    if (to == nullptr)
        return;
    to->Set(local.Get());
    to->SetEncoding(local.GetEncoding());
}

// Runs op on a local copy of the object's text (null when there is no object) and copies
// the text back.
template <class Op>
short WithLocalText(IOS_String* object, Op op)
{
    CString local;
    CopyIn(local, object);
    short code = op(object != nullptr ? &local : nullptr);
    CopyBack(object, local);
    return code;
}

}  // namespace

short CZIMdb::IdoDBLogin(char* user, char* password, IOS_String* profile)
{
    return WithLocalText(profile, [&](CString* p) { return doDBLogin(user, password, p); });
}

short CZIMdb::IdoDBLogout(IOS_String* profile)
{
    return WithLocalText(profile, [&](CString* p) { return doDBLogout(p); });
}

short CZIMdb::IZIMDb_VSprintfVerifySQLText(IOS_String* text)
{
    CString empty;
    return WithLocalText(text, [&](CString* t) { return ZIMDb_VSprintfVerifySQLText(t != nullptr ? *t : empty); });
}

short CZIMdb::IExec(IOS_String* text)
{
    CString empty;
    return WithLocalText(text, [&](CString* t) { return Exec(t != nullptr ? *t : empty); });
}

short CZIMdb::IGetCurColAsString(IOS_String* text)
{
    CString ignored;
    return WithLocalText(text, [&](CString* t) { return GetCurColAsString(t != nullptr ? *t : ignored); });
}

short CZIMdb::IGetCurColAsBinary(IOS_Handle* data)
{
    CTmpHandle local;
    if (data != nullptr && data->GetSize() > 0)
        local.SetBytes(data->Get_OS_Ptr(), data->GetSize(), 0);
    short code = GetCurColAsBinary(local);
    if (data != nullptr) {
        long size = local.GetSize();
        data->SetSize(size);
        if (size > 0)
            data->SetBytes(local.Lock(), size, 0);
        local.Unlock();
    }
    return code;
}

short CZIMdb::IGetCurColAsLong(long* value)
{
    long local = value != nullptr ? *value : 0;
    short code = GetCurColAsLong(local);
    if (value != nullptr)
        *value = local;
    return code;
}

short CZIMdb::IGetCurColAsChar(char* buffer, long* size)
{
    long local = size != nullptr ? *size : 0;
    short code = GetCurColAsChar(buffer, local);
    if (size != nullptr)
        *size = local;
    return code;
}
