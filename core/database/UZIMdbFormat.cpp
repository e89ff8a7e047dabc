// UZIMdbFormat.cpp — the connection's SQL formatting dialect ("%q" quoted and checked by the
// back end, "%s" bare, "%ld" and the other long conversions) and the blob statement.
#include <strings.h>

#include <cctype>
#include <charconv>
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
    if (strcmp(spec, "%ld") == 0) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, static_cast<size_t>(end - digits));
        return;
    }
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

// Whether an ORDER BY or GROUP BY clause has begun in the text: a number there names a
// result column ("ORDER BY 2"), while a bound number would be a constant that sorts nothing.
// Looks from position from on; callers pass where their last look ended (less a word).
bool InOrderingClause(const std::string& text, size_t from)
{
    auto word = [&](size_t at, const char* w) {
        size_t n = strlen(w);
        if (at + n > text.size() || strncasecmp(text.c_str() + at, w, n) != 0)
            return false;
        bool startOk = at == 0 || !(isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        bool endOk = at + n == text.size() || !(isalnum(static_cast<unsigned char>(text[at + n])) || text[at + n] == '_');
        return startOk && endOk;
    };
    for (size_t at = from; at < text.size(); ++at) {
        char c = static_cast<char>(text[at] & ~0x20);   // upper case for letters
        if ((c != 'O' || !word(at, "ORDER")) && (c != 'G' || !word(at, "GROUP")))
            continue;
        size_t by = at + 5;
        while (by < text.size() && isspace(static_cast<unsigned char>(text[by])))
            ++by;
        if (by > at + 5 && word(by, "BY"))
            return true;
    }
    return false;
}

}  // namespace

short CZIMdb::RunvSprintf(CString& out, char* fmt, va_list args)
{
    return ZIMDb_Vsprintf(out, fmt, args);
}

short CZIMdb::ZIMDb_Vsprintf(CString& out, char* fmt, va_list args)
{
    std::string text;
    FormatCommand(text, fmt, args, nullptr, nullptr);
    out.Set(text.data());
    return 1;
}

void CZIMdb::FormatCommand(std::string& text, char* fmt, va_list args, std::string* bound,
                           std::vector<ZIMdbBoundValue>* values)
{
    text.clear();
    CString& argument = mFormatArgument;
    if (bound != nullptr)
        bound->clear();
    size_t copied = 0;   // text[0, copied) is already in the bound form
    size_t looked = 0;   // text[0, looked) has been searched for an ORDER BY or GROUP BY
    bool ordering = false;
    size_t count = 0;    // values kept; the vector's earlier entries are reused
    auto placeholder = [&](size_t start) -> ZIMdbBoundValue* {
        if (bound == nullptr)
            return nullptr;
        bound->append(text, copied, start - copied);
        *bound += '?';
        copied = text.size();
        if (values->size() <= count)
            values->emplace_back();
        return &(*values)[count++];
    };
    for (const char* p = fmt != nullptr ? fmt : ""; *p != 0; ++p) {
        if (*p != '%') {
            const char* run = strchr(p, '%');   // the literal text up to the next conversion
            size_t n = run != nullptr ? static_cast<size_t>(run - p) : strlen(p);
            text.append(p, n);
            p += n - 1;
            continue;
        }
        char next = p[1];
        if (next == 0)
            break;
        if (next == 'q') {
            // A value: the back end escapes it (slot 30) and it is put in single quotes.
            const char* raw = va_arg(args, char*);
            if (raw == nullptr)
                raw = "";
            argument.Set(const_cast<char*>(raw));
            size_t start = text.size();
            short quoted = ZIMDb_VSprintfVerifySQLText(argument);
            if (quoted != 0)
                text.append("'").append(argument.Get()).append("'");
            else
                text += argument.Get();
            if (ZIMdbBoundValue* value = quoted != 0 ? placeholder(start) : nullptr) {
                value->isText = true;
                value->text.assign(raw);
            }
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
                spec[0] = '%';
                spec[1] = 'l';
                spec[2] = p[2];
                spec[3] = 0;
                length = 2;
            } else {
                length = ZIM_Sprintf_GetFormatStr(spec, const_cast<char*>(p + 2));   // 'l' and the conversion
            }
            long number = va_arg(args, long);
            size_t start = text.size();
            AppendLong(text, spec, number);
            if (bound != nullptr && !ordering) {
                ordering = InOrderingClause(text, looked > 8 ? looked - 8 : 0);   // a clause may straddle
                looked = text.size();
            }
            bool bindable = p[2] == 'd' && bound != nullptr && !ordering;
            if (ZIMdbBoundValue* value = bindable ? placeholder(start) : nullptr) {
                value->isText = false;
                value->number = number;
            }
            long rest = static_cast<long>(strlen(p + 1));
            p += length < rest ? length : rest;
        } else {
            text += next;   // "%d" and the like: the letter alone
            ++p;
        }
    }
    if (bound != nullptr) {
        bound->append(text, copied, std::string::npos);
        values->resize(count);
    }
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
