// NSXMLDocument.h — XML documents and nodes of the stand-in (Cocoa's NSXMLDocument and
// NSXMLNode), over libxml2. XPath 1.0 stands in for XQuery. Parsing never touches the
// network, never loads an external DTD or entity and never expands an entity: only the five
// predefined entities and character references are read (see CoreFoundation/QMSafeXml.h).
#pragma once
#include <atomic>
#include <string>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "Foundation/NSObject.h"

struct _xmlNode;
struct _xmlDoc;
struct _xmlXPathContext;

// Parse options. Without NSXMLNodePreserveWhitespace, text nodes of white space alone
// between elements are dropped; without NSXMLNodePreserveCDATA, CDATA sections become
// ordinary text.
enum : NSUInteger {
    NSXMLNodeOptionsNone = 0,
    NSXMLNodePreserveWhitespace = 1u << 0,
    NSXMLNodePreserveCDATA = 1u << 1,
};

enum NSXMLNodeKind {
    NSXMLInvalidKind = 0,
    NSXMLDocumentKind,
    NSXMLElementKind,
    NSXMLAttributeKind,
    NSXMLNamespaceKind,
    NSXMLProcessingInstructionKind,
    NSXMLCommentKind,
    NSXMLTextKind,
    NSXMLDTDKind,
};

class NSXMLDocument;

// A node of a document. A node keeps its document alive, so a node handed out stays valid
// after the caller has released the document.
class NSXMLNode : public NSObject {
public:
    // The object as an XML node, or null when it is none.
    static NSXMLNode* FromObject(CFTypeRef object);

    NSXMLNodeKind kind() const;
    // Qualified name of an element or attribute, target of a processing instruction, prefix
    // of a namespace ("" for the default one); null for the other kinds. Autoreleased.
    CFStringRef name() const;
    // Text content: an element's or document's text joined, an attribute's value, the text
    // of a text, comment or processing instruction, a namespace's URI. Autoreleased.
    CFStringRef stringValue() const override;
    // The node written as XML (UTF-8 characters, nothing escaped that need not be); a
    // document begins with its XML declaration; an attribute is name="value". Autoreleased.
    CFStringRef XMLString() const override;

    // Runs an XPath 1.0 expression with this node as the context node. The prefixes declared
    // where the query starts (at the root element for a document) can be used in it;
    // unprefixed names match only elements in no namespace, as XPath 1.0 has it. The result
    // is an autoreleased array: the nodes found, in document order, or one string, number or
    // boolean. A malformed or failing expression gives null and, when error is given, an
    // autoreleased error with libxml2's XPath error number and message.
    CFArrayRef objectsForXQuery(CFStringRef xquery, NSError** error) const;

    ~NSXMLNode() override;

protected:
    explicit NSXMLNode(CFTypeID type);
    NSXMLDocument* Document() const;

    _xmlNode* mNode = nullptr;
    NSXMLDocument* mOwner = nullptr;  // retained; null for a document itself
    // A namespace node found by a query is a copy that libxml2 frees with the query's
    // result, so its prefix and URI are kept here instead of a node.
    bool mIsNamespace = false;
    std::string mPrefix;
    std::string mURI;

    friend class NSXMLDocument;
};

class NSXMLDocument : public NSXMLNode {
public:
    static NSXMLDocument* alloc();
    // Each init parses; on failure it releases the object and returns null, with an
    // autoreleased error (libxml2's error number; "Line N: message") when error is given.
    // Text given as a string is read as UTF-8, whatever encoding it declares.
    NSXMLDocument* initWithXMLString(CFStringRef string, NSUInteger mask, NSError** error);
    // Bytes are read in the encoding they declare (UTF-8 when they declare none).
    NSXMLDocument* initWithData(CFDataRef data, NSUInteger mask, NSError** error);
    // Reads the file a file URL names, in the encoding it declares. Any other URL is refused
    // without a network access (libxml2's XML_IO_NETWORK_ATTEMPT); a file that cannot be
    // read, or is larger than the stand-in parses, gives XML_IO_LOAD_ERROR.
    NSXMLDocument* initWithContentsOfURL(CFURLRef url, NSUInteger mask, NSError** error);
    // A new document (retained for the caller) holding a deep copy of this one.
    NSXMLDocument* copy() const;

    ~NSXMLDocument() override;

private:
    NSXMLDocument();
    NSXMLDocument* Parse(const char* bytes, size_t length, const char* encoding, NSUInteger mask, NSError** error);
    // The XPath context of the document's queries, made once and reset for each: a new one
    // registers every XPath function anew. A query takes it and puts it back when done; one
    // that finds it taken (another thread's query) works with a context of its own.
    _xmlXPathContext* TakeQueryContext() const;
    void PutBackQueryContext(_xmlXPathContext* context) const;
    void FreeQueryContext();
    _xmlDoc* mDoc = nullptr;
    mutable std::atomic<_xmlXPathContext*> mQueryContext{nullptr};

    friend class NSXMLNode;
};
