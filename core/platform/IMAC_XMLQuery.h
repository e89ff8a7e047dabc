// IMAC_XMLQuery.h — the XML query service (object identifier 45) over the Cocoa bridge's XML
// documents: XPath 1.0 expressions stand in for XQuery, run against the document or against
// the node a query object is positioned on.
#pragma once
#include "IOS_XMLQuery.h"
#include "foundation/CocoaWrapper.h"
#include "foundation/UZIM_Debug.h"

class IMAC_XMLQuery : public IOS_XMLQuery, public virtual CZIM_Debug {
public:
    IMAC_XMLQuery() = default;
    // Hands document, result list and node back to the bridge.
    ~IMAC_XMLQuery() override;

    IMAC_XMLQuery(const IMAC_XMLQuery&) = delete;
    IMAC_XMLQuery& operator=(const IMAC_XMLQuery&) = delete;

    void Release() override;  // deletes the object
    // Parses the 0-terminated UTF-8 text as the document (a document held before is let go):
    // 0, or the XML engine's error with its description in the last-error text; 29007 for
    // null text.
    short InitXMLFromMem(unsigned char* text) override;
    // Loads the document of the file at path (a colon or POSIX path, through the file-system
    // service): 0, the service's error, or the XML engine's error.
    short InitXMLFromFile(IOS_WString* path) override;
    // Runs the query against the document, else against the current node (with neither,
    // the result list becomes empty). Every carriage return is first removed from the
    // caller's query text itself. The engine's error code, 0 when the query ran.
    short ExecuteQuery(IOS_WString* query) override;
    // The next result as XML text (its string value when it has no XML form): 0, or 10003
    // when the results are used up or the result gives no text.
    short NextNodeResultAsXML(IOS_WString* out) override;
    // The next result, which becomes the current node too, as a new query object positioned
    // on it (owned by the caller); null after the last result (the current node stays).
    IOS_XMLQuery* NextNodeResultAsCursor() override;
    // The current node's XML text: 0, or 29002 without a current node or text.
    short GetNodeAsXMLString(IOS_WString* out) override;
    // The value of the current node's attribute name ("./@" + name): out stays as it is when
    // there is none. The query's error, 0 when it ran.
    short GetAttribute(IOS_WString* out, IOS_WString* name) override;
    // The string value of the first result of query run against the current node (out stays
    // as it is when there is none). The query's error, 0 when it ran.
    short GetElement(IOS_WString* out, IOS_WString* query) override;
    // The current node's name, when it has one. 0.
    short GetNodeName(IOS_WString* out) override;
    short GetLastError(IOS_WString* out) override;  // the last load's or query's error text; 0
    // A new query object over a copy of the document (none when this one has none).
    IOS_XMLQuery* GetRootCursor() override;

    // Used when one query object makes another: a given document is copied, the result list
    // and node are taken over (the new object hands them back when it ends).
    void Initalize(void* document, void* results, void* node);

protected:
    void NewErrorText();
    // A newly loaded document (or none) replaces what the object held: results and node
    // are let go. err, or 29002 when no document came without an error.
    short TakeDocument(ZIM_XmlDocRef document, short err);
    void SetDocument(ZIM_XmlDocRef document);
    void SetResults(ZIM_XmlQueryRef results);
    void SetNode(ZIM_XmlNodeRef node);
    short RunOnNode(IOS_WString* out, CFStringRef query);

    ZIM_XmlDocRef mDocument = nullptr;
    ZIM_XmlQueryRef mResults = nullptr;
    ZIM_XmlNodeRef mNode = nullptr;
    CFMutableStringRef mLastError = nullptr;  // owned
};

// A new query service object for the object factory; null when it cannot be made.
IOS_XMLQuery* ZIM_NewXMLQueryObject();
