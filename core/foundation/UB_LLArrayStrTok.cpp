// UB_LLArrayStrTok.cpp — CB_LLArrayStrTok: the scanner of digit runs, words and white space,
// and the mapping of words to the record-description token codes.
#include "foundation/UB_LLArrayStrTok.h"

#include <cstring>

#include "foundation/ZIM_CString.h"

namespace {

// Internal classes of the scanner, never returned by NextToken.
constexpr short kClassWord = 9;
constexpr short kClassWhite = 10;
constexpr short kClassNone = 0;

short ClassOf(char c)
{
    if (c >= '0' && c <= '9')
        return kZIMTok_Number;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '(' || c == ')')
        return kClassWord;
    if (c == '\t' || c == ' ' || c == '\r' || c == '\n')
        return kClassWhite;
    return kClassNone;
}

struct WordCode {
    const char* word;
    short code;
};
const WordCode kWords[] = {
    {"S+", kZIMTok_StringPlus}, {"S", kZIMTok_String},    {"L+", kZIMTok_LongPlus},
    {"B+", kZIMTok_BinaryPlus}, {"(+", kZIMTok_OpenGroup}, {")", kZIMTok_CloseGroup},
};

}  // namespace

CB_LLArrayStrTok::CB_LLArrayStrTok(char* text) : mText(text) {}

CB_LLArrayStrTok::~CB_LLArrayStrTok() = default;

short CB_LLArrayStrTok::ReadNextToken()
{
    mToken[0] = 0;
    if (mText == nullptr || mText[mPosition] == 0)
        return kZIMTok_End;
    short kind = ClassOf(mText[mPosition]);
    if (kind == kClassNone)
        return kZIMTok_Error;  // not consumed
    long length = 0;
    while (mText[mPosition] != 0 && ClassOf(mText[mPosition]) == kind) {
        if (length < kMaxToken)
            mToken[length++] = mText[mPosition];
        ++mPosition;
    }
    mToken[length] = 0;
    return kind;
}

short CB_LLArrayStrTok::NextToken()
{
    for (;;) {
        short kind = ReadNextToken();
        if (kind == kClassWhite)
            continue;
        if (kind != kClassWord)
            return kind;
        for (const WordCode& w : kWords) {
            if (strcmp(mToken, w.word) == 0)
                return w.code;
        }
        return kZIMTok_Error;
    }
}

short CB_LLArrayStrTok::NextTokenType()
{
    long saved = mPosition;
    short code = NextToken();
    mPosition = saved;
    return code;
}

long CB_LLArrayStrTok::GetCurValue()
{
    return ZIM_StrToInt32(mToken);
}

short CB_LLArrayStrTok::GetNextValue(long& out)
{
    if (NextToken() != kZIMTok_Number)
        return 0;
    out = GetCurValue();
    return 1;
}
