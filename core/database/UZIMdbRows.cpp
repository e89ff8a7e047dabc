// UZIMdbRows.cpp — reading a result: the next row, the current column as a number, text,
// bytes or file, a row into a container by a template, rows by a row format, and the
// tab-separated export into a file.
#include <cstdio>
#include <cstring>

#include "database/UZIMdb.h"
#include "database/UZIM_SqlDebugLog.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLArrayStrTok.h"
#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "UZIMdbRows.cpp";

// Writes a cell or a name with TAB, CR and LF as the two characters \t, \r and \n, so that
// a line of the export is always one row.
void AddEscaped(CString& line, char* text)
{
    for (const char* p = text; *p != 0; ++p) {
        switch (*p) {
        case '\t': line.AddChars(const_cast<char*>("\\t"), 2); break;
        case '\r': line.AddChars(const_cast<char*>("\\r"), 2); break;
        case '\n': line.AddChars(const_cast<char*>("\\n"), 2); break;
        default: line.AddChars(const_cast<char*>(p), 1); break;
        }
    }
}

short TraceFailure(short code, long line)
{
    return ZIM_TraceFail(code, kSourceFile, line);
}

}  // namespace

short CZIMdb::NextRow()
{
    short code = doDBNextRow();
    if (code == 0) {
        ++mAffecedRows;
        LOG_AddRow();
    }
    return code;
}

short CZIMdb::GetCurColAsLong(long& value)
{
    short code = doDBGetColAsLong(value);
    LOG_AddCol(value);
    return code;
}

short CZIMdb::GetCurColAsChar(char* buffer, long& size)
{
    short code = doDBGetColAsChar(buffer, size);
    LOG_AddCol(buffer);
    return code;
}

short CZIMdb::GetCurColAsString(CString& text)
{
    short code = doDBGetColAsString(text);
    LOG_AddCol(text.Get());
    return code;
}

short CZIMdb::GetCurColAsBinary(COS_Handle& data)
{
    short code = doDBGetColAsBinary(data);
    LOG_AddCol(data);
    return code;
}

short CZIMdb::CheckBinaryLength(COS_Handle& data, long declared, long actual)
{
    if (declared < 1 || actual == declared)
        return 0;
    // Bytes that are not the ones their length names are a part, a stand-in or a changed
    // form of the value (a payload whose store failed half-way, text converted by a
    // character set): none of them is handed out as the value.
    data.SetSize(0);
    char message[160];
    if (actual < 0)
        snprintf(message, sizeof message, "the binary value holds more than the %ld bytes its length column gives",
                 declared);
    else
        snprintf(message, sizeof message, "the binary value holds %ld bytes where its length column gives %ld", actual,
                 declared);
    return ReportError(kZIMErr_BadStream, message);
}

short CZIMdb::GetCurColAsFile(char* path, char* creator, char* type)
{
    CTmpHandle data;
    short code = GetCurColAsBinary(data);
    if (code != 0)
        return code;
    CFile file(path);
    file.Create(creator, type);   // an existing file is overwritten below
    if ((code = file.Open(kZIMPerm_ReadWrite)) != 0)
        return code;
    code = file.SetEOF(0);
    if (code == 0)
        code = file.Write(data);
    short closed = file.Close();
    return code != 0 ? code : closed;
}

short CZIMdb::GetRowAsCB_LLArray(CB_LLArray* target, char* rowTemplate)
{
    if (target == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    CB_LLArrayStrTok reader(rowTemplate);
    long depth = 0;
    for (;;) {
        short token = reader.NextToken();
        if (token == kZIMTok_CloseGroup) {
            if (depth > 0) {
                target->AddEndArray();
                --depth;
            }
            continue;
        }
        if (token == kZIMTok_Number)
            continue;
        if (token != kZIMTok_OpenGroup && token != kZIMTok_StringPlus && token != kZIMTok_String &&
            token != kZIMTok_LongPlus && token != kZIMTok_BinaryPlus)
            break;   // the end, or a word the templates do not know
        long id = 0;
        if (!reader.GetNextValue(id))
            return TraceFailure(kZIMErr_ColumnKind, __LINE__);
        short code = 0;
        if (token == kZIMTok_OpenGroup) {
            if (target->InsArray(id, 1) != nullptr)
                ++depth;
        } else if (token == kZIMTok_StringPlus || token == kZIMTok_String) {
            CString text;
            code = GetCurColAsString(text);
            if (code == 0 && token == kZIMTok_StringPlus)
                target->InsCString(id, text.Get());
        } else {
            long value = 0;
            code = GetCurColAsLong(value);
            if (code == 0)
                target->AddInt32(id, value);
        }
        if (code != 0) {
            while (depth-- > 0)
                target->AddEndArray();
            return TraceFailure(code, __LINE__);
        }
    }
    while (depth-- > 0)
        target->AddEndArray();   // an unclosed group still ends with the row
    return 0;
}

short CZIMdb::GetRowAsArray(CString& out, char* rowFormat, short append)
{
    if (!append)
        out.SetNil();
    for (const char* p = rowFormat != nullptr ? rowFormat : ""; *p != 0; ++p) {
        short code = 0;
        if (p[0] == '%' && p[1] == 's') {
            CString text;
            if ((code = GetCurColAsString(text)) == 0)
                out.Add(text.Get());
            ++p;
        } else if (p[0] == '%' && p[1] == 'l' && p[2] == 'd') {
            long value = 0;
            if ((code = GetCurColAsLong(value)) == 0)
                out.Add(value);
            p += 2;
        } else if (p[0] == '%' && p[1] == '%') {
            CString skipped;
            code = GetCurColAsString(skipped);
            ++p;
        } else {
            out.AddChars(const_cast<char*>(p), 1);
        }
        if (code != 0)
            return code;
    }
    return 0;
}

short CZIMdb::GetResultAsArray(CString& out, char* rowFormat)
{
    out.SetNil();
    bool formatted = rowFormat != nullptr && rowFormat[0] != 0;
    while (NextRow() == 0) {
        if (formatted) {
            short code = GetRowAsArray(out, rowFormat, 1);
            if (code != 0)
                return code;
            out.AddRow();
            continue;
        }
        // Counted here, not from the column word: back ends number their columns from 0 or
        // from 1, and every one of them is read.
        for (long col = 0; col < mMaxColCount; ++col) {
            CString text;
            short code = GetCurColAsString(text);
            if (code != 0)
                return code;
            out.Add(text.Get());
        }
    }
    return 0;
}

short CZIMdb::WriteResultToStream(CFile& file, short header)
{
    bool first = true;
    while (NextRow() == 0) {
        CString line;
        if (header == 1 && first) {
            for (short col = 1; col <= mMaxColCount; ++col) {
                CString name;
                doDBGetColName(col, name);
                if (col > 1)
                    line.Add(const_cast<char*>("\t"));
                AddEscaped(line, name.Get());
            }
            line.Add(const_cast<char*>("\r"));
        }
        first = false;
        long columns = mMaxColCount;
        for (long col = 0; col < columns; ++col) {
            CString cell;
            GetCurColAsString(cell);
            if (col > 0)
                line.Add(const_cast<char*>("\t"));
            AddEscaped(line, cell.Get());
        }
        line.Add(const_cast<char*>("\r"));
        file.Write(line);
    }
    return 0;
}

short CZIMdb::ResultToTextExportFile(char* path, short append)
{
    CFile file(path);
    file.Create(const_cast<char*>(""), const_cast<char*>(""));
    short code = file.Open(kZIMPerm_ReadWrite);
    if (code != 0)
        return code;
    if (append)
        file.SetFPos(file.GetEOF());
    else
        file.SetEOF(0);
    code = WriteResultToStream(file, file.GetEOF() == 0 ? 1 : 0);
    file.Close();
    return code;
}
