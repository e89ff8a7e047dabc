// UZIMTxtParser.h — CZIMTxtParser: splits an 8-bit text into words, quoted strings and single
// punctuation characters, and lets the caller step through the tokens.
#pragma once
#include <cstdint>

#include "foundation/UB_Array.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class CZIMTxtParser : public virtual CZIM_Debug {
public:
    // Character classes.
    enum : long {
        kClassOther = 1,
        kClassBeforeStart = 5,
        kClassEnd = 6,
        kClassTab = 7,
        kClassLineFeed = 8,
        kClassReturn = 9,
        kClassSpace = 10,
        kClassDigit = 11,
        kClassLetter = 12,
        kClassDoubleQuote = 13,
        kClassSingleQuote = 14,
        kClassBackslash = 15,
        kClassSlash = 16,
        kClassFullStop = 17,
        kClassLess = 18,
        kClassGreater = 19,
        kClassCloseParen = 20,
        kClassOpenParen = 21,
        kClassComma = 22,
    };
    // Token classes beyond the single characters, and the two errors.
    enum : long {
        kTokenUnclosedDouble = 3,
        kTokenUnclosedSingle = 4,
        kTokenWord = 1001,
        kTokenDoubleQuoted = 1004,
        kTokenSingleQuoted = 1005,
    };

    struct TokenRec {
        int32_t tokenClass;
        int32_t start;
        int32_t length;
    };

    // The text is not copied: it must outlive the parser.
    CZIMTxtParser(char* text, long length);
    ~CZIMTxtParser() override;

    virtual long CharacterClassify(long position);
    virtual long LowLevelClassify(long position, long& length);

    // Builds the token list over the whole text: 0 at the end of the text, 3 or 4 for an
    // unclosed string (the tokens before it stay), 5 for a position before the start.
    long GenerateToken();
    // Puts the cursor before the first token.
    void SetupTokenList();
    short NextToken();
    short NextToken(long& tokenClass, long& start, long& length);
    short GetToken(long index, long& tokenClass, long& start, long& length);
    long GetTokenClassFromCursor(long offset);
    short GotoTokenClassFromCursor(long tokenClass, long unused);
    // The token's text; quoted strings without their quotes (escapes stay as written).
    void GetCurTokenText(CString& out, long offset);
    // The text between the end of token `from` (negative: the current token) and the start
    // of token `to`.
    void GetTextBetweenToken(CString& out, long to, long from);

private:
    long CloseQuoted(long position, long quoteClass, long& length);
    bool InRange(long index) const { return index >= 0 && index < mTokenCount && index < mTokens.CountItems(); }

    char* mText;
    int32_t mLength;
    int32_t mParsePosition = 0;
    CB_Array<TokenRec> mTokens{10};
    int32_t mCurrentToken = 0;
    int32_t mTokenCount = 0;
};
