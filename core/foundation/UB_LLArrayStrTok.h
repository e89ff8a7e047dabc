// UB_LLArrayStrTok.h — CB_LLArrayStrTok, the tokenizer of the short record descriptions with
// which the database layer reads a table row into a container ("S+ L+ (+12)").
#pragma once

#include "foundation/UZIM_Debug.h"

// Token codes of NextToken.
enum : short {
    kZIMTok_OpenGroup = 2,   // "(+"
    kZIMTok_CloseGroup = 3,  // ")"
    kZIMTok_StringPlus = 4,  // "S+"
    kZIMTok_String = 5,      // "S"
    kZIMTok_LongPlus = 6,    // "L+"
    kZIMTok_BinaryPlus = 7,  // "B+"
    kZIMTok_Number = 8,      // a run of decimal digits
    kZIMTok_End = 20000,     // the end of the text
    kZIMTok_Error = 20001,   // anything else
};

class CB_LLArrayStrTok : public virtual CZIM_Debug {
public:
    // Starts at the beginning of text, which must outlive the tokenizer (null: empty).
    explicit CB_LLArrayStrTok(char* text);
    ~CB_LLArrayStrTok() override;

    CB_LLArrayStrTok(const CB_LLArrayStrTok&) = delete;
    CB_LLArrayStrTok& operator=(const CB_LLArrayStrTok&) = delete;

    // The code of the next token, white space skipped. A character that belongs to no token
    // gives kZIMTok_Error and is not consumed, so every later call gives it again.
    short NextToken();
    // The same without moving on; the token text is that of the peeked token.
    short NextTokenType();
    // The current token text as a decimal number (32-bit, saturated).
    long GetCurValue();
    // Reads the next token: when it is a number, its value into out and 1; else 0.
    short GetNextValue(long& out);

    const char* GetToken() const { return mToken; }

    // A run of one class longer than this keeps only its first kMaxToken characters in the
    // token text; the whole run is consumed all the same, so it stays one token.
    static constexpr long kMaxToken = 255;

private:
    // One token of any class, white space included (codes 8, 9 word, 10 white space, 20000,
    // 20001).
    short ReadNextToken();

    long mPosition = 0;
    char* mText = nullptr;
    char mToken[kMaxToken + 1] = {};
};
