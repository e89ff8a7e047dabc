// UB_LLArrayDump.cpp — the readable text dump of a container tree: one line per item, nested
// arrays and named sub-arrays indented below their item, control characters made visible.
#include "foundation/UB_LLArray.h"

#include "foundation/UB_LLResArray.h"
#include "foundation/UFile.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"

int32_t gDumpTabSize = 0;

namespace {

constexpr int32_t kDumpIndentStep = 4;

// The database logins that the login dialogs remember live in the nested array -4 of the
// application's preferences, the password as text item -2; the debug log dumps that
// container whole. Secrets are not written to logs or dumps, so such a text is shown as a
// fixed mask (its length is not shown either).
constexpr long kLoginArrayID = -4;
constexpr long kLoginPasswordID = -2;
char kHiddenText[] = "********";

// True while the items being dumped are those of a login array.
bool gDumpingLoginArray = false;

// Appends the dialect's formatting of one value to line.
template <class... Args>
void AddFormatted(CString& line, const char* format, Args... args)
{
    CString piece;
    if (ZIM_Sprintf(piece, ZIM_Lit(format), args...))
        line.Add(piece.Get());
}

}  // namespace

short CB_LLArray::Dump(CFile& file)
{
    for (CB_LLItem* item = GetFirst(); item != nullptr; item = item->GetNext())
        DumpItem(item, file);
    return 1;
}

short CB_LLArray::DumpItem(CB_LLItem* item, CFile& file)
{
    if (item == nullptr)
        return 1;
    CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
    long tag = typed->GetType();
    long id = typed->GetID();
    CString line;
    AddFormatted(line, "[%ld]", id);
    CB_LLArray* nested = nullptr;
    bool nestedIsLogin = false;
    bool hidden = gDumpingLoginArray && id == kLoginPasswordID;
    switch (tag) {
    case kZIMTag_Int16:
        AddFormatted(line, "(int16)%d", static_cast<int>(static_cast<CX_LLInt16*>(typed)->GetPayload()->Get()->Get()));
        break;
    case kZIMTag_Uint16:
        AddFormatted(line, "(uint16)%u",
                     static_cast<unsigned int>(static_cast<CX_LLUint16*>(typed)->GetPayload()->Get()->Get()));
        break;
    case kZIMTag_Int32:
        AddFormatted(line, "(int32)%ld", static_cast<CX_LLInt32*>(typed)->GetPayload()->Get()->Get());
        break;
    case kZIMTag_Uint32:
        AddFormatted(line, "(uint32)%lu", static_cast<CX_LLUint32*>(typed)->GetPayload()->Get()->Get());
        break;
    case kZIMTag_CString: {
        char* text = static_cast<CX_LLCString*>(typed)->GetPayload()->Get()->Get();
        AddFormatted(line, "(CString)%s", hidden ? kHiddenText : text);
        break;
    }
    case kZIMTag_CWString: {
        char* text = hidden ? kHiddenText : static_cast<CX_LLCWString*>(typed)->GetPayload()->Get()->GetUTF8();
        AddFormatted(line, "(CWString)%s", text);
        break;
    }
    case kZIMTag_Blob:
        line.Add(ZIM_Lit("(CStreamHandle)"));
        break;
    case kZIMTag_XRect32: {
        long top = 0, left = 0, bottom = 0, right = 0;
        static_cast<CX_LLXRect32*>(typed)->GetPayload()->Get()->Get(top, left, bottom, right);
        AddFormatted(line, "(xrect32)Top: %ld,Left %ld,Bottom %ld,Right %ld", top, left, bottom, right);
        break;
    }
    case kZIMTag_XRectFix: {
        long top = 0, left = 0, bottom = 0, right = 0;
        static_cast<CX_LLXRectFix*>(typed)->GetPayload()->Get()->Get(top, left, bottom, right);
        // %MM takes one 32-bit 16.16 value each.
        AddFormatted(line, "(xrectfix)Top: %MM,Left %MM,Bottom %MM,Right %MM", static_cast<int>(top),
                     static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right));
        break;
    }
    case kZIMTag_Array:
        line.Add(ZIM_Lit("(CB_LLArray)"));
        nested = static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>();
        nestedIsLogin = id == kLoginArrayID;
        break;
    case kZIMTag_ResArray: {
        CB_LLResArray* res = static_cast<CX_LLResArray*>(typed)->GetValue<CB_LLResArray*>();
        AddFormatted(line, "(CB_LLResArray) Type=%ld Name=%s", res->GetResType(), res->GetName().Get());
        nested = res;
        break;
    }
    default:
        line.SetNil();
        AddFormatted(line, "Dump datatype not supported <%ld>", tag);
        break;
    }
    DumpWrite(line, file);
    if (nested == nullptr)
        return 1;

    bool outerLogin = gDumpingLoginArray;
    gDumpingLoginArray = nestedIsLogin;
    gDumpTabSize += kDumpIndentStep;
    nested->Dump(file);
    gDumpTabSize -= kDumpIndentStep;
    if (gDumpTabSize < 0)
        gDumpTabSize = 0;
    gDumpingLoginArray = outerLogin;

    CString end(ZIM_Lit("ArrayEnd"));
    DumpWrite(end, file);
    return 1;
}

short CB_LLArray::DumpWrite(CString& line, CFile& file)
{
    static char spaces[] = "                                ";
    constexpr int32_t kSpacesRun = static_cast<int32_t>(sizeof spaces - 1);
    CString out;
    for (int32_t left = gDumpTabSize; left > 0; left -= kSpacesRun)
        out.AddChars(spaces, left < kSpacesRun ? left : kSpacesRun);
    char* text = line.Get();
    long run = 0;  // start of the plain characters not yet appended
    for (long i = 0; text != nullptr; ++i) {
        char c = text[i];
        if (c != 0 && c != '\r' && c != '\n' && c != '\t')
            continue;
        out.AddChars(text + run, i - run);
        if (c == 0)
            break;
        out.AddChars(ZIM_Lit(c == '\r' ? "\\r" : (c == '\n' ? "\\n" : "\\t")), 2);
        run = i + 1;
    }
    out.AddChars(ZIM_Lit("\r"), 1);
    file.Write(out);
    return 1;
}

short CB_LLArray::DumpToFile(char* path)
{
    // The text dump to a file of its own is not produced.
    return 1;
}
