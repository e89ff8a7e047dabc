// IOS_String.h — the interface form of the framework's 8-bit string (object identifier 9).
// Core, plug-in and installer include this one header, so the 51 slots below keep one order:
// it is a contract with every module that receives a string by interface. Never reorder.
#pragma once

// A pure interface with Release in slot 0: no base class and no virtual destructor ahead of
// it. The object ends itself in Release; it is never deleted through this type.
class IOS_String {
public:
    virtual void Release() = 0;                                              // slot 0
    virtual void SetEncoding(long encoding) = 0;                             // slot 1
    virtual long GetEncoding() = 0;                                          // slot 2
    virtual short SetSize(long n) = 0;                                       // slot 3
    virtual long GetSize() = 0;                                              // slot 4
    virtual long Len() = 0;                                                  // slot 5
    virtual long LastCharOffset() = 0;                                       // slot 6
    virtual short IsNil() = 0;                                               // slot 7
    virtual short IsDigit() = 0;                                             // slot 8
    virtual short IsAlpha() = 0;                                             // slot 9
    virtual short IsAlphaNum() = 0;                                          // slot 10
    virtual short IsLower() = 0;                                             // slot 11
    virtual short IsUpper() = 0;                                             // slot 12
    virtual char* Get() = 0;                                                 // slot 13
    virtual void SetNil() = 0;                                               // slot 14
    virtual short SetUTF(void* src, long len, long flags) = 0;               // slot 15
    virtual short EncodeUTF(long flags) = 0;                                 // slot 16
    virtual short Set(char* s) = 0;                                          // slot 17
    virtual short Add(char* s) = 0;                                          // slot 18
    virtual short Compare(char* s) = 0;                                      // slot 19
    virtual long Find(long start, char* s, long len, short ignoreCase) = 0;  // slot 20
    virtual long Replace(long start, char* find, long findLen, char* repl, long replLen,
                         short ignoreCase) = 0;                              // slot 21
    virtual long ReplaceAll(long start, char* find, char* repl, short ignoreCase) = 0;  // slot 22
    virtual void ShrinkRight(long n) = 0;                                    // slot 23
    virtual void ToLower() = 0;                                              // slot 24
    virtual void ToUpper() = 0;                                              // slot 25
    virtual short GetClipboard() = 0;                                        // slot 26
    virtual short SetClipboard() = 0;                                        // slot 27
    virtual short FindRow(long row, long& pos, long& len) = 0;               // slot 28
    virtual short FindCell(long col, long row, long& pos, long& len) = 0;    // slot 29
    virtual short AdjustArrayBounds(long col, long row) = 0;                 // slot 30
    virtual void PurgeMemory() = 0;                                          // slot 31
    virtual void SetSeperators(char* col, char* row) = 0;                    // slot 32
    virtual void GetSeperators(char* col, char* row) = 0;                    // slot 33
    virtual short ExistCell(long col, long row) = 0;                         // slot 34
    virtual void DeleteCols(long col, long row, long n) = 0;                 // slot 35
    virtual void DeleteRows(long row, long n) = 0;                           // slot 36
    virtual short AddCol(char* text, short escape) = 0;                      // slot 37
    virtual short AddColWithLong(long v) = 0;                                // slot 38
    virtual void AddRow() = 0;                                               // slot 39
    virtual short GetCellAsString(char* buf, long col, long row) = 0;        // slot 40
    virtual char* GetCellAsStringRet(long col, long row) = 0;                // slot 41
    virtual long GetCellAsLong(long col, long row) = 0;                      // slot 42
    virtual short SetCellWithString(char* text, long col, long row, unsigned char escape) = 0;  // slot 43
    virtual short SetCellWithLong(long v, long col, long row) = 0;           // slot 44
    virtual short CompareCell(char* s, long col, long row) = 0;              // slot 45
    virtual long CountCols(long row) = 0;                                    // slot 46
    virtual long CountRows() = 0;                                            // slot 47
    virtual long GetProfileDataInt(char* section, char* key, long deflt) = 0;           // slot 48
    virtual short SetProfileData(char* section, char* key, char* value) = 0;            // slot 49
    virtual short SetProfileDataInt(char* section, char* key, long value) = 0;          // slot 50

protected:
    ~IOS_String() = default;
};
