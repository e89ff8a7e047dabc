// IOS_Document.h — the host's open documents (object identifier 10): iteration, the current
// document and its path. Core and hosts include this one header, so the 19 operations and the
// destructor after them keep one order. Never reorder. Document ids are signed 32-bit numbers; -1 means none or the end.
#pragma once

class IOS_FixedValue;
class IOS_IntArray;
class IOS_String;

enum : long { kNoDocument = -1 };

class IOS_Document {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short IsDocumentNew(long doc) = 0;                                    // slot 1
    virtual short NewDocument(char* path, char* master, char* name, short flags, long* docOut) = 0;  // slot 2
    virtual short OpenDocument(char* path, long flags, long* docOut) = 0;         // slot 3
    virtual short SaveDocument(long doc) = 0;                                     // slot 4
    virtual short SaveDocumentAs(char* path, long doc) = 0;                       // slot 5
    virtual short CloseDocument(long doc) = 0;                                    // slot 6
    virtual short CloseDocumentFlag(long doc, long flags) = 0;                    // slot 7
    virtual long CountDocs() = 0;                                                 // slot 8
    virtual short SetFrontMostDoc(long doc) = 0;                                  // slot 9
    virtual short SetCurrentDoc(long doc) = 0;                                    // slot 10
    virtual short SetupNextDoc() = 0;                                             // slot 11
    virtual long NextDoc() = 0;                                                   // slot 12
    virtual long GetCurrentDoc() = 0;                                             // slot 13
    // doc -1: the current document. 0, or -1 on failure.
    virtual short GetDocPath(long doc, IOS_String* path) = 0;                     // slot 14
    virtual short ExportToPDF(long doc, char* path, long first, long last) = 0;   // slot 15
    virtual short ExportToPostScript(long doc, char* path, char* printer, long first, long last) = 0;  // slot 16
    virtual short CopyPageContentFromDocument(char* path, long first, long last, IOS_FixedValue* top, IOS_FixedValue* left, IOS_IntArray* boxes) = 0;  // slot 17
    virtual short CopyCurboxToDocument(long doc, long page, IOS_FixedValue* top, IOS_FixedValue* left) = 0;  // slot 18

protected:
    virtual ~IOS_Document() = default;                                                // slots 19, 20
};
