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

}  // namespace

short CZIMdb::IdoDBLogin(char* user, char* password, IOS_String* profile)
{
    CString local;
    CopyIn(local, profile);
    short code = doDBLogin(user, password, profile != nullptr ? &local : nullptr);
    CopyBack(profile, local);
    return code;
}

short CZIMdb::IdoDBLogout(IOS_String* profile)
{
    CString local;
    CopyIn(local, profile);
    short code = doDBLogout(profile != nullptr ? &local : nullptr);
    CopyBack(profile, local);
    return code;
}

short CZIMdb::IZIMDb_VSprintfVerifySQLText(IOS_String* text)
{
    CString local;
    CopyIn(local, text);
    short code = ZIMDb_VSprintfVerifySQLText(local);
    CopyBack(text, local);
    return code;
}

short CZIMdb::IExec(IOS_String* text)
{
    CString local;
    CopyIn(local, text);
    short code = Exec(local);
    CopyBack(text, local);
    return code;
}

short CZIMdb::IGetCurColAsString(IOS_String* text)
{
    CString local;
    CopyIn(local, text);
    short code = GetCurColAsString(local);
    CopyBack(text, local);
    return code;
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
