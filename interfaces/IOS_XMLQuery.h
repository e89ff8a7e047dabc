// IOS_XMLQuery.h — the interface of the XML query service (object identifier 45): load an XML
// document, run queries against it or against one node, hand out the result nodes one by one
// as XML text or as new query objects, and read a node's name, text, attributes and
// sub-elements. All text crosses as wide strings the caller creates and keeps. Core, plug-in
// and installer include this one header, so the 12 slots keep one order. Never reorder.
#pragma once

class IOS_WString;

class IOS_XMLQuery {
public:
    // Codes of the interface's own defaults and of the end of a result list.
    enum : short { kXMLQueryNotImplemented = 29015, kXMLQueryNoMoreResults = 10003 };

    virtual void Release() = 0;                                                        // slot 0
    virtual short InitXMLFromMem(unsigned char*) { return kXMLQueryNotImplemented; }   // slot 1
    virtual short InitXMLFromFile(IOS_WString*) { return kXMLQueryNotImplemented; }    // slot 2
    virtual short ExecuteQuery(IOS_WString*) { return kXMLQueryNotImplemented; }       // slot 3
    virtual short NextNodeResultAsXML(IOS_WString*) { return kXMLQueryNotImplemented; }  // slot 4
    virtual IOS_XMLQuery* NextNodeResultAsCursor() { return nullptr; }                 // slot 5
    virtual short GetNodeAsXMLString(IOS_WString*) { return kXMLQueryNotImplemented; }   // slot 6
    virtual short GetAttribute(IOS_WString*, IOS_WString*) { return kXMLQueryNotImplemented; }  // slot 7
    virtual short GetElement(IOS_WString*, IOS_WString*) { return kXMLQueryNotImplemented; }    // slot 8
    virtual short GetNodeName(IOS_WString*) { return kXMLQueryNotImplemented; }        // slot 9
    virtual short GetLastError(IOS_WString* out) = 0;                                  // slot 10
    virtual IOS_XMLQuery* GetRootCursor() = 0;                                         // slot 11

protected:
    ~IOS_XMLQuery() = default;
};
