// USvnXml.h — CSvnXml: reads the version-control facts a product's version record carries
// (the XML information output of Subversion) for the about box: working-copy revision, local
// path and repository URL, the last commit's revision, author and date.
#pragma once
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class Cmxml;

class CSvnXml : public virtual CZIM_Debug {
public:
    CSvnXml();                          // an empty document
    explicit CSvnXml(long recordId);    // no document for an id below 1, else SetWithResID
    explicit CSvnXml(CString& text);    // no document for a missing or empty text
    ~CSvnXml() override;

    CSvnXml(const CSvnXml&) = delete;
    CSvnXml& operator=(const CSvnXml&) = delete;

    // 29002 without a document, 29007 for a missing or empty text, else the parse's code.
    short SetWithCString(CString& text);
    // Parses the version-control text (key 15) of the version record with that id, its
    // wrapper tags removed whatever their letter case. 29007 for an id below 1, 0 without a
    // document; else the record's or the parse's code.
    short SetWithResID(long recordId);

    // Each answers 29007 without a document; 0 with out unchanged when the element is
    // absent; 29003 with out unchanged when the node cannot be read; else 0 with the value.
    // Texts are read up to their first blank.
    short GetSvnRevision(CString& out);        // entry@revision
    short GetSvnLocalPath(CString& out);       // entry@path
    short GetSvnUrl(CString& out);             // <url>
    short GetSvnCommitRevision(CString& out);  // commit@revision
    short GetSvnCommitAuthor(CString& out);    // <author>
    // <date> as "YYYY-MM-DD - hh:mm:ss"; 29003 with out unchanged for a date without a "T"
    // between date and time or without a fractional second.
    short GetSvnCommitDate(CString& out);

protected:
    bool MakeDocument();  // an empty document; false (construct-failed) without memory
    // The attribute's value, or with attribute null the text, of the first element so named.
    short ReadValue(CString& out, const char* element, const char* attribute);
    short ReadAttribute(CString& out, const char* element, const char* attribute);
    short ReadText(CString& out, const char* element);

    Cmxml* mXml = nullptr;  // owned
};
