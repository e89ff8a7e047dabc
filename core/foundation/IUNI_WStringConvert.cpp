// IUNI_WStringConvert.cpp — the UTF-16 engine's conversions to and from 8-bit text through
// CString's encoding conversion (Mac Roman, UTF-8, UTF-32, length-prefixed), and the table
// view that reads the text as rows and cells through its UTF-8 form.
#include <new>

#include "foundation/IUNI_WString.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {

// Answered when the conversion string cannot be made: an empty text in every form.
alignas(4) char gEmptyConversion[4] = {0, 0, 0, 0};

// The longest text, zero unit included, widened without the platform's conversion.
constexpr long kAsciiUnits = 512;

// The C text as UTF-16 units with their zero unit, when it is all ASCII and fits; false (out
// undefined) otherwise.
bool WidenAscii(const char* text, unsigned short (&out)[kAsciiUnits])
{
    for (long i = 0; i < kAsciiUnits; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return false;
        out[i] = c;
        if (c == 0)
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The conversion string

CString* IUNI_WString::NewConversion()
{
    // A new string each time: a pointer handed out by the previous conversion ends here.
    delete mConversion;
    mConversion = new (std::nothrow) CString();
    if (mConversion != nullptr && mConversion->IsConstructFailed()) {
        delete mConversion;
        mConversion = nullptr;
    }
    return mConversion;
}

char* IUNI_WString::ConvertOut(long targetFlag)
{
    CString* out = NewConversion();
    if (out == nullptr || mBuffer == nullptr)
        return gEmptyConversion;
    // Characters the target cannot hold are handled by CString: Mac Roman writes "<0x%x>"
    // for each, UTF-8 and UTF-32 stop at an unpaired surrogate.
    out->SetUTF(mBuffer, Len(), kZIMUTF_FromUTF16 | targetFlag);
    char* text = out->Get();
    return text != nullptr ? text : gEmptyConversion;
}

char* IUNI_WString::GetASCII()
{
    return ConvertOut(kZIMUTF_ToMacRoman);
}

char* IUNI_WString::GetUTF8()
{
    return ConvertOut(kZIMUTF_ToUTF8);
}

uint32_t* IUNI_WString::GetUTF32()
{
    // The conversion string's block, like gEmptyConversion, is aligned for 32-bit units.
    return reinterpret_cast<uint32_t*>(ConvertOut(kZIMUTF_ToUTF32));
}

char* IUNI_WString::GetAsPascal()
{
    return ConvertOut(kZIMUTF_ToPascal);
}

// ---------------------------------------------------------------------------------------
// Conversions in

short IUNI_WString::SetConverted(char* text, long n, long sourceFlag, short append)
{
    if (mBuffer == nullptr)
        return kZIMErr_OutOfMemory;
    if (text == nullptr)
        return 0;
    if (text[0] == 0 || n == 0) {
        // The empty text converts to the empty text: no conversion needed.
        if (!append)
            SetNil();
        return 0;
    }
    // ASCII reads the same in Mac Roman and in UTF-8: such a text is widened byte by byte,
    // without a platform string for every name and number set.
    unsigned short ascii[kAsciiUnits];
    if ((sourceFlag == kZIMUTF_FromMacRoman || sourceFlag == kZIMUTF_FromUTF8) && WidenAscii(text, ascii)) {
        if (!append)
            return Set(ascii, n);
        long before = Len();
        long added = ZIM_StrLenW(ascii);
        return Add(ascii, 0) == before + added ? 0 : kZIMErr_OutOfMemory;
    }
    CString wide;
    if (wide.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    // Mac Roman always converts, and UTF-8 that is not valid comes back with "<0x%x>" texts
    // in place of its bytes, so a failure here means that memory ran out.
    if (!wide.SetUTF(text, 0, sourceFlag | kZIMUTF_ToUTF16))
        return kZIMErr_OutOfMemory;
    unsigned short* units = reinterpret_cast<unsigned short*>(wide.Get());
    if (!append)
        return Set(units, n);
    long before = Len();
    long added = ZIM_StrLenW(units);
    return Add(units, 0) == before + added ? 0 : kZIMErr_OutOfMemory;
}

short IUNI_WString::SetASCII(char* text, long n)
{
    return SetConverted(text, n, kZIMUTF_FromMacRoman, 0);
}

short IUNI_WString::SetUTF8(char* text)
{
    return SetConverted(text, -1, kZIMUTF_FromUTF8, 0);
}

long IUNI_WString::AddASCII(char* text)
{
    SetConverted(text, -1, kZIMUTF_FromMacRoman, 1);
    return Len();
}

// ---------------------------------------------------------------------------------------
// Table view

void IUNI_WString::SetSeperators(unsigned short* column, unsigned short* row)
{
    if (column != nullptr)
        mColSep = column[0];
    if (row != nullptr)
        mRowSep = row[0];
}

void IUNI_WString::InitForRowCol()
{
    CString* table = NewConversion();
    if (table == nullptr)
        return;
    if (mBuffer != nullptr)
        table->SetUTF(mBuffer, Len(), kZIMUTF_FromUTF16 | kZIMUTF_ToUTF8);
    // Each separator is taken as one 8-bit character: its low byte.
    char column[2] = {static_cast<char>(mColSep & 0xFF), 0};
    char row[2] = {static_cast<char>(mRowSep & 0xFF), 0};
    table->SetSeperators(column, row);
}

long IUNI_WString::CountRows()
{
    InitForRowCol();
    return mConversion != nullptr ? mConversion->CountRows() : 0;
}

long IUNI_WString::CountCols(long row)
{
    InitForRowCol();
    return mConversion != nullptr ? mConversion->CountCols(row) : -1;
}

short IUNI_WString::GetCellAsCString(CWString& out, long column, long row, unsigned char restore)
{
    InitForRowCol();
    if (mConversion == nullptr)
        return 0;
    CString cell;
    if (cell.IsConstructFailed())
        return 0;
    short found = mConversion->GetCellAsCString(cell, column, row, restore);
    out.SetUTF8(cell.Get());
    return found ? 1 : 0;
}
