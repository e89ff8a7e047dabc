// UZIMdbFormat.cpp — the connection's SQL formatting dialect ("%q" quoted and checked by the
// back end, "%s" bare, "%ld" and the other long conversions) and the blob statement.
#include <cstdio>
#include <cstring>
#include <string>

#include "database/UZIMdb.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "UZIMdbFormat.cpp";

// Appends one long formatted with the C conversion spec. The spec comes from the program's
// own format; only integer and floating-point conversions are ever given the value, so a
// "%ls" or "%ln" in a format can never read or write through a long.
void AppendLong(std::string& out, const char* spec, long value)
{
    size_t n = strlen(spec);
    if (n < 2)
        return;
    char conversion = spec[n - 1];
    char buffer[512];
    std::string c(spec);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (strchr("diouxX", conversion) != nullptr) {
        if (c.find('l') == std::string::npos)
            c.insert(c.size() - 1, "l");   // the argument is a long
        snprintf(buffer, sizeof buffer, c.c_str(), value);
    } else if (strchr("eEfFgGaA", conversion) != nullptr) {
        snprintf(buffer, sizeof buffer, c.c_str(), static_cast<double>(value));
    } else {
        return;
    }
#pragma GCC diagnostic pop
    out += buffer;
}

}  // namespace

short CZIMdb::RunvSprintf(CString& out, char* fmt, va_list args)
{
    return ZIMDb_Vsprintf(out, fmt, args);
}

short CZIMdb::ZIMDb_Vsprintf(CString& out, char* fmt, va_list args)
{
    std::string text;
    CString argument;
    for (const char* p = fmt != nullptr ? fmt : ""; *p != 0; ++p) {
        if (*p != '%') {
            text += *p;
            continue;
        }
        char next = p[1];
        if (next == 0)
            break;
        if (next == 'q') {
            // A value: the back end escapes it (slot 30) and it is put in single quotes.
            argument.Set(va_arg(args, char*));
            if (ZIMDb_VSprintfVerifySQLText(argument) != 0)
                text.append("'").append(argument.Get()).append("'");
            else
                text += argument.Get();
            ++p;
        } else if (next == 's') {
            // A piece of the program's own SQL (a clause, a prefix, a checked name): copied
            // as it is. Escaping it would double the quotes of literals inside it.
            const char* piece = va_arg(args, char*);
            text += piece != nullptr ? piece : "";
            ++p;
        } else if (next == '%') {
            text += '%';
            ++p;
        } else if (next == 'l') {
            char spec[kZIMFormatSpecMax];
            long length = 0;
            if (p[2] == 'd' || p[2] == 'u' || p[2] == 'x' || p[2] == 'X') {
                snprintf(spec, sizeof spec, "%%l%c", p[2]);
                length = 2;
            } else {
                length = ZIM_Sprintf_GetFormatStr(spec, const_cast<char*>(p + 2));   // 'l' and the spec
            }
            AppendLong(text, spec, va_arg(args, long));
            long rest = static_cast<long>(strlen(p + 1));
            p += length < rest ? length : rest;
        } else {
            text += next;   // "%d" and the like: the letter alone
            ++p;
        }
    }
    out.Set(const_cast<char*>(text.c_str()));
    return 1;
}

short CZIMdb::ExecWithBlobf(void* data, long length, char* fmt, ...)
{
    char statement[kZIMdbFormatBuffer];
    va_list args;
    va_start(args, fmt);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(statement, sizeof statement, fmt != nullptr ? fmt : "", args);
#pragma GCC diagnostic pop
    va_end(args);
    if (n < 0 || n >= static_cast<int>(sizeof statement)) {
        // Too long for the buffer: refused rather than cut, as a cut statement would run.
        ZIM_TraceErr(kZIMErr_ParamErr, kSourceFile, __LINE__);
        return ReportError(kZIMErr_ParamErr, "statement too long");
    }
    CString sql(statement);
    return doExecWithBlob(sql, data, length);
}
