// UZIMTxtParser.cpp — CZIMTxtParser: character classes, the low-level token rules, the
// token list and the cursor over it.
#include "foundation/UZIMTxtParser.h"

#include <cctype>
#include <climits>

// Splits an 8-bit text into tokens that record only class, start and length, so token text is cut
// from the caller's buffer on request. GenerateToken walks the text through LowLevelClassify,
// which builds on CharacterClassify; both are virtual, so a derived class can change the rules.
// SetupTokenList must follow each GenerateToken, because it takes over the token count that bounds
// cursor and index access. A null text or negative length becomes length 0, which keeps the buffer
// from being read.
CZIMTxtParser::CZIMTxtParser(char* text, long length)
    : mText(text),
      mLength(text == nullptr || length < 0 ? 0 : static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length))
{
}

CZIMTxtParser::~CZIMTxtParser() = default;

long CZIMTxtParser::CharacterClassify(long position)
{
    if (position < 0)
        return kClassBeforeStart;
    if (position >= mLength)
        return kClassEnd;
    // The text is read as signed characters: bytes of 128 and above are never letters.
    signed char c = static_cast<signed char>(mText[position]);
    switch (c) {
    // A zero byte ends the text even when mLength reaches further.
    case 0: return kClassEnd;
    case 9: return kClassTab;
    case 10: return kClassLineFeed;
    case 13: return kClassReturn;
    case ' ': return kClassSpace;
    case '"': return kClassDoubleQuote;
    case '\'': return kClassSingleQuote;
    case '\\': return kClassBackslash;
    case '/': return kClassSlash;
    case '.': return kClassFullStop;
    case '<': return kClassLess;
    case '>': return kClassGreater;
    case ')': return kClassCloseParen;
    case '(': return kClassOpenParen;
    case ',': return kClassComma;
    default: break;
    }
    if (c >= '0' && c <= '9')
        return kClassDigit;
    if (c > 0 && isalpha(static_cast<unsigned char>(c)))
        return kClassLetter;
    return kClassOther;
}

// Scans a quoted string from its opening quote. A quote preceded by one backslash is
// escaped; one preceded by two backslashes closes the string.
long CZIMTxtParser::CloseQuoted(long position, long quoteClass, long& length)
{
    long unclosed = quoteClass == kClassDoubleQuote ? kTokenUnclosedDouble : kTokenUnclosedSingle;
    for (long i = position + 1;; ++i) {
        long c = CharacterClassify(i);
        // Tested before the quote, so a string cannot run over a line end and the loop stops at
        // the end of the text.
        if (c == kClassLineFeed || c == kClassReturn || c == kClassEnd)
            return unclosed;
        if (c != quoteClass)
            continue;
        bool escaped = CharacterClassify(i - 1) == kClassBackslash && CharacterClassify(i - 2) != kClassBackslash;
        if (escaped)
            continue;
        // Both quotes count: "ab" opening at 3 closes at 6, giving length 4.
        length = i - position + 1;
        return quoteClass == kClassDoubleQuote ? kTokenDoubleQuoted : kTokenSingleQuoted;
    }
}

long CZIMTxtParser::LowLevelClassify(long position, long& length)
{
    length = 0;
    long c = CharacterClassify(position);
    if (c == kClassDoubleQuote || c == kClassSingleQuote)
        return CloseQuoted(position, c, length);
    // Digits and letters mix freely in a word, while any other character splits it: ab_1 yields a
    // word, a kClassOther token and a word.
    if (c == kClassDigit || c == kClassLetter) {
        long end = position;
        while (true) {
            long k = CharacterClassify(end);
            if (k != kClassDigit && k != kClassLetter)
                break;
            ++end;
        }
        length = end - position;
        return kTokenWord;
    }
    length = 1;
    return c;
}

long CZIMTxtParser::GenerateToken()
{
    mParsePosition = 0;
    mTokens.Free();
    while (true) {
        long length = 0;
        long c = LowLevelClassify(mParsePosition, length);
        if (c == kTokenUnclosedDouble || c == kTokenUnclosedSingle || c == kClassBeforeStart)
            return c;
        // Also the normal exit: after the last token the position equals mLength, which classifies
        // as the end.
        if (c == kClassEnd)
            return 0;
        // A derived rule that answers no length would never move on.
        if (length < 1)
            length = 1;
        // White space gets no token, but it stays reachable through the neighbours' start
        // positions.
        if (c != kClassTab && c != kClassLineFeed && c != kClassReturn && c != kClassSpace) {
            TokenRec token = {static_cast<int32_t>(c), mParsePosition, static_cast<int32_t>(length)};
            long before = mTokens.CountItems();
            mTokens.Add(token);
            // An unchanged count is how a failed Add is noticed.
            if (mTokens.CountItems() == before)
                return kZIMErr_OutOfMemory;
        }
        // Comparing with the remaining length keeps an overlong answer from a derived rule from
        // pushing the 32-bit position past the end.
        if (length > mLength - mParsePosition)
            return 0;
        mParsePosition += static_cast<int32_t>(length);
    }
}

void CZIMTxtParser::SetupTokenList()
{
    mCurrentToken = -1;
    mTokenCount = static_cast<int32_t>(mTokens.CountItems());
}

short CZIMTxtParser::NextToken()
{
    // The cursor stops one past the last token, so further calls keep answering 0. With two tokens
    // it goes -1, 0, 1, 2, 2.
    if (mCurrentToken < mTokenCount)
        ++mCurrentToken;
    return InRange(mCurrentToken) ? 1 : 0;
}

short CZIMTxtParser::NextToken(long& tokenClass, long& start, long& length)
{
    NextToken();
    return GetToken(mCurrentToken, tokenClass, start, length);
}

short CZIMTxtParser::GetToken(long index, long& tokenClass, long& start, long& length)
{
    if (!InRange(index)) {
        tokenClass = kClassBeforeStart;
        start = 0;
        length = 0;
        return 0;
    }
    const TokenRec& token = mTokens.Get(index);
    tokenClass = token.tokenClass;
    start = token.start;
    length = token.length;
    return 1;
}

// Outside the list this gives kClassBeforeStart, which no stored token carries because
// GenerateToken returns before adding one.
long CZIMTxtParser::GetTokenClassFromCursor(long offset)
{
    long tokenClass = 0, start = 0, length = 0;
    GetToken(static_cast<long>(mCurrentToken) + offset, tokenClass, start, length);
    return tokenClass;
}

// The search includes the current token, so a caller wanting the next match must call NextToken
// first. A miss leaves the cursor past the last token.
short CZIMTxtParser::GotoTokenClassFromCursor(long tokenClass, long)
{
    if (tokenClass == kClassBeforeStart)
        return 1;
    // A cursor before the first token starts the search at the first one.
    if (mCurrentToken < 0)
        mCurrentToken = 0;
    while (InRange(mCurrentToken)) {
        if (mTokens.Get(mCurrentToken).tokenClass == tokenClass)
            return 1;
        ++mCurrentToken;
    }
    if (mCurrentToken < mTokenCount)
        mCurrentToken = mTokenCount;
    return 0;
}

void CZIMTxtParser::GetCurTokenText(CString& out, long offset)
{
    long tokenClass = 0, start = 0, length = 0;
    if (GetToken(static_cast<long>(mCurrentToken) + offset, tokenClass, start, length) == 0) {
        out.Set(const_cast<char*>(""));
        return;
    }
    // The stored range includes the quotes: start 4, length 5 becomes start 5, length 3, and an
    // empty string gets length 0.
    if (tokenClass == kTokenDoubleQuoted || tokenClass == kTokenSingleQuoted) {
        start += 1;
        length -= 2;
    }
    out.Set(mText, start, length);
}

void CZIMTxtParser::GetTextBetweenToken(CString& out, long to, long from)
{
    long toClass = 0, toStart = 0, toLength = 0;
    if (GetToken(to, toClass, toStart, toLength) == 0) {
        out.Set(const_cast<char*>(""));
        return;
    }
    long fromClass = 0, fromStart = 0, fromLength = 0;
    // Stays 0 when the from token does not exist, so with the cursor before the first token the
    // result begins at the start of the text.
    long end = 0;
    if (GetToken(from < 0 ? mCurrentToken : from, fromClass, fromStart, fromLength) != 0)
        end = fromStart + fromLength;
    // Adjacent tokens, or a to that does not lie after from, give an empty text.
    if (end >= toStart) {
        out.Set(const_cast<char*>(""));
        return;
    }
    // For "a = b", from 0 and to 2 give end 1 and toStart 4, so the three characters " = " are
    // copied, including the token in between.
    out.Set(mText, end, toStart - end);
}
