// CocoaWrapper.h — the Cocoa bridge: plain functions over the platform services that exist
// only as Cocoa interfaces (XML documents and queries, the preferred language, the system
// version, dictionary values and files). Callers see opaque references and platform strings.
//
// Ownership: documents, result lists and nodes handed out are retained for the caller, who
// gives them back with the Wrapper_Free_* functions. A returned string is new and belongs to
// the caller (CFRelease) unless its function says otherwise.
#pragma once
#include <CoreFoundation/CoreFoundation.h>

// Opaque references: an XML document, the result list of a query (walked one node at a
// time), and one result of a query (an XML node, or a string, number or boolean value).
typedef struct ZIM_XmlDoc* ZIM_XmlDocRef;
typedef struct ZIM_XmlQuery* ZIM_XmlQueryRef;
typedef struct ZIM_XmlNode* ZIM_XmlNodeRef;

// Holds one autorelease pool for the length of a scope: everything the platform hands back
// for the time of one call is released when the scope ends, on every way out.
class CNSAutoreleasePoolMgr {
public:
    CNSAutoreleasePoolMgr();
    ~CNSAutoreleasePoolMgr();
    CNSAutoreleasePoolMgr(const CNSAutoreleasePoolMgr&) = delete;
    CNSAutoreleasePoolMgr& operator=(const CNSAutoreleasePoolMgr&) = delete;

private:
    void* mPool;
};

// --- System values

// The first of the user's preferred languages ("AppleLanguages"), e.g. "de" or "en"; null
// when there is none.
CFStringRef WrapperGetPreferredLanguage();

// Reads "ProductVersion" of the system version file and sets major, minor and patch from its
// "."-separated components; an output whose component is missing is left as it was, and so
// are all three when the version cannot be read. Each component counts as its leading
// integer ("10", "5b" gives 5, "x" gives 0). Returns 0.
short WrapperGetOSVersion(long* major, long* minor, long* patch);

// The value of key as text: a string value is returned itself and stays owned by the
// dictionary (do not release it; compare with CFDictionaryGetValue to tell); a number
// value comes back as a new string in decimal ("42"), owned by the caller. Any other value,
// an absent key or a null argument gives null.
CFStringRef WrapperCFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, CFStringRef key);

// Writes the dictionary to the file at the POSIX path as an XML property list (not
// atomically). 0 when written, else -108.
short WrapperDumpNSDictionary(CFStringRef path, CFDictionaryRef dictionary);

// --- XML documents and queries
// Errors: when a parse or query fails and error is given, the engine's error number goes
// there; when errorText is given, the error's description is appended to it. On success
// neither is touched. A missing document, node or target is no error: the result is null.

// Loads and parses the document a file URL names, with the given parse options
// (NSXMLNodePreserveWhitespace, NSXMLNodePreserveCDATA; 0 drops white space between
// elements and reads CDATA as text). URLs other than file URLs are refused, never fetched.
ZIM_XmlDocRef WrapperNSXMLDocument_initWithContentsOfURL(short* error, CFURLRef url, unsigned long options,
                                                         CFMutableStringRef errorText);
// Parses the XML text. The options argument is not read: text from a string always keeps
// its white space and its CDATA sections.
ZIM_XmlDocRef WrapperNSXMLDocument_initWithXMLString(short* error, CFStringRef xml, unsigned long options,
                                                     CFMutableStringRef errorText);
// A new document holding a copy of document; null for null.
ZIM_XmlDocRef WrapperNSXMLDocument_initWithRootElement(short* error, ZIM_XmlDocRef document);

// Runs the query (XPath 1.0 standing in for XQuery) against the first of document, element
// and node that is given, and returns its results as a list to walk; null when none is
// given, the target is not an XML node, or the query fails.
ZIM_XmlQueryRef Wrapper_ObjectsForXQuery(short* error, CFStringRef query, ZIM_XmlDocRef document,
                                         ZIM_XmlNodeRef element, ZIM_XmlNodeRef node, CFMutableStringRef errorText);
// The next result of the list, retained for the caller; null after the last.
ZIM_XmlNodeRef Wrapper_NextObjectsNodeXQuery(ZIM_XmlQueryRef results);

// The result as XML text ("<a x=\"1\">t</a>"); for a value without an XML form (a string or
// number result) its string value; else null.
CFStringRef Wrapper_NodeAsXML(ZIM_XmlNodeRef node);
// Runs query against node and answers its first result as text: the result's string value
// (an element's text, an attribute's value with "@name", a number in decimal), or for a
// result without one (a boolean) its text "true" or "false". Null when there is no result
// or node is not an XML node; a failing query also sets *error.
CFStringRef Wrapper_GetNodeItem(short* error, CFStringRef query, ZIM_XmlNodeRef node);
// The node's qualified name; null for a node without a name (text, comment, document) or a
// value.
CFStringRef Wrapper_GetNodeName(ZIM_XmlNodeRef node);
// Always null: attributes are read with Wrapper_GetNodeItem and the query "./@" + name.
CFStringRef Wrapper_GetNodeAttribute(short* ignored, CFStringRef name, ZIM_XmlNodeRef node);

// Hand a reference back. The release is deferred to the autorelease pool in place (the run
// loop's, when none is), so a reference stays usable until that pool ends. Null is ignored.
void Wrapper_Free_ZIM_XmlDocRef(ZIM_XmlDocRef document);
void Wrapper_Free_ZIM_XmlQueryRef(ZIM_XmlQueryRef results);
void Wrapper_Free_ZIM_XmlNodeRef(ZIM_XmlNodeRef node);
