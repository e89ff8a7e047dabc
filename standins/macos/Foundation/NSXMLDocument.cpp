// NSXMLDocument.cpp — XML documents and nodes over libxml2: guarded parsing, node names,
// string values and XML text, and XPath 1.0 queries standing in for XQuery.
#include "Foundation/NSXMLDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/QMSafeXml.h"
#include "QMExtensions.h"

namespace {

CFStringRef MakeUTF8(const char* text, size_t length)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), static_cast<CFIndex>(length),
                                   kCFStringEncodingUTF8, false);
}

CFStringRef AutoreleasedUTF8(const std::string& text)
{
    CFStringRef s = MakeUTF8(text.data(), text.size());
    QMAutorelease(s);
    return s;
}

CFStringRef AutoreleasedXmlChars(const xmlChar* text)
{
    const char* c = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    return AutoreleasedUTF8(std::string(c));
}

// The string's characters as UTF-8; false when it cannot be converted or holds a NUL,
// which the C-string interfaces of libxml2 would silently cut at.
bool ToUTF8(CFStringRef s, std::string* out)
{
    if (s == nullptr)
        return false;
    CFIndex length = CFStringGetLength(s);
    CFRange all = CFRangeMake(0, length);
    CFIndex bytes = 0;
    if (CFStringGetBytes(s, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &bytes) != length)
        return false;
    out->assign(static_cast<size_t>(bytes), '\0');
    CFStringGetBytes(s, all, kCFStringEncodingUTF8, 0, false, reinterpret_cast<UInt8*>(out->data()), bytes, &bytes);
    return out->find('\0') == std::string::npos;
}

void SetError(NSError** error, NSInteger code, const std::string& text)
{
    if (error == nullptr)
        return;
    CFStringRef description = MakeUTF8(text.data(), text.size());
    *error = NSError::errorWithCode(code, description);
    CFRelease(description);
}

std::string WithoutLineEnd(const char* message)
{
    std::string m = message != nullptr ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r'))
        m.pop_back();
    return m;
}

std::string QualifiedName(const xmlNode* n)
{
    std::string name;
    if (n->ns != nullptr && n->ns->prefix != nullptr) {
        name = reinterpret_cast<const char*>(n->ns->prefix);
        name += ':';
    }
    name += reinterpret_cast<const char*>(n->name);
    return name;
}

// An attribute value as it stands between double quotes.
std::string EscapedAttributeValue(const std::string& v)
{
    std::string out;
    for (char c : v) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string NodeContent(const xmlNode* n)
{
    xmlChar* content = xmlNodeGetContent(n);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// XPath reports through the context; the default would print to standard error.
void KeepXPathErrorQuiet(void*, xmlErrorPtr) {}

}  // namespace

// --- NSXMLNode

NSXMLNode::NSXMLNode(CFTypeID type) : NSObject(type) {}

NSXMLNode::~NSXMLNode()
{
    if (mOwner != nullptr)
        mOwner->release();
}

NSXMLNode* NSXMLNode::FromObject(CFTypeRef object)
{
    NSObject* o = NSObject::FromObject(object);
    if (o == nullptr || (o->mTypeID != kQMNSTypeXMLNode && o->mTypeID != kQMNSTypeXMLDocument))
        return nullptr;
    return static_cast<NSXMLNode*>(o);
}

NSXMLDocument* NSXMLNode::Document() const
{
    if (mOwner != nullptr)
        return mOwner;
    if (mTypeID == kQMNSTypeXMLDocument)
        return const_cast<NSXMLDocument*>(static_cast<const NSXMLDocument*>(this));
    return nullptr;
}

NSXMLNodeKind NSXMLNode::kind() const
{
    if (mIsNamespace)
        return NSXMLNamespaceKind;
    if (mTypeID == kQMNSTypeXMLDocument)
        return NSXMLDocumentKind;
    if (mNode == nullptr)
        return NSXMLInvalidKind;
    switch (mNode->type) {
        case XML_ELEMENT_NODE: return NSXMLElementKind;
        case XML_ATTRIBUTE_NODE: return NSXMLAttributeKind;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: return NSXMLTextKind;
        case XML_COMMENT_NODE: return NSXMLCommentKind;
        case XML_PI_NODE: return NSXMLProcessingInstructionKind;
        case XML_DTD_NODE: return NSXMLDTDKind;
        default: return NSXMLInvalidKind;
    }
}

CFStringRef NSXMLNode::name() const
{
    if (mIsNamespace)
        return AutoreleasedUTF8(mPrefix);
    switch (kind()) {
        case NSXMLElementKind:
        case NSXMLAttributeKind:
            return AutoreleasedUTF8(QualifiedName(mNode));
        case NSXMLProcessingInstructionKind:
            return AutoreleasedXmlChars(mNode->name);
        default:
            return nullptr;
    }
}

CFStringRef NSXMLNode::stringValue() const
{
    if (mIsNamespace)
        return AutoreleasedUTF8(mURI);
    if (mTypeID == kQMNSTypeXMLDocument) {
        const NSXMLDocument* doc = static_cast<const NSXMLDocument*>(this);
        return AutoreleasedUTF8(doc->mDoc != nullptr ? NodeContent(reinterpret_cast<xmlNode*>(doc->mDoc)) : "");
    }
    if (mNode == nullptr)
        return nullptr;
    return AutoreleasedUTF8(NodeContent(mNode));
}

CFStringRef NSXMLNode::XMLString() const
{
    if (mIsNamespace) {
        std::string text = mPrefix.empty() ? "xmlns" : "xmlns:" + mPrefix;
        return AutoreleasedUTF8(text + "=\"" + EscapedAttributeValue(mURI) + "\"");
    }
    if (mTypeID == kQMNSTypeXMLDocument) {
        const NSXMLDocument* doc = static_cast<const NSXMLDocument*>(this);
        if (doc->mDoc == nullptr)
            return nullptr;
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc->mDoc, &mem, &size, "UTF-8");
        std::string text = mem != nullptr ? std::string(reinterpret_cast<const char*>(mem), static_cast<size_t>(size)) : "";
        xmlFree(mem);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return AutoreleasedUTF8(text);
    }
    if (mNode == nullptr)
        return nullptr;
    if (mNode->type == XML_ATTRIBUTE_NODE)
        return AutoreleasedUTF8(QualifiedName(mNode) + "=\"" + EscapedAttributeValue(NodeContent(mNode)) + "\"");
    // Written with UTF-8 as the output encoding, so characters stay characters instead of
    // becoming references.
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (out == nullptr)
        return nullptr;
    xmlNodeDumpOutput(out, mNode->doc, mNode, 0, 0, "UTF-8");
    xmlOutputBufferFlush(out);
    std::string text(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), xmlOutputBufferGetSize(out));
    xmlOutputBufferClose(out);
    return AutoreleasedUTF8(text);
}

CFArrayRef NSXMLNode::objectsForXQuery(CFStringRef xquery, NSError** error) const
{
    if (error != nullptr)
        *error = nullptr;
    std::string query;
    if (!ToUTF8(xquery, &query)) {
        SetError(error, XML_XPATH_EXPR_ERROR, "XQuery error: the query is not a valid text");
        return nullptr;
    }
    CFMutableArrayRef results = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    QMAutorelease(results);
    NSXMLDocument* doc = Document();
    if (doc == nullptr || doc->mDoc == nullptr || mIsNamespace)
        return results;  // nothing to run against: no results

    xmlXPathContextPtr ctx = doc->TakeQueryContext();
    if (ctx == nullptr) {
        SetError(error, XML_ERR_NO_MEMORY, "XQuery error: out of memory");
        return nullptr;
    }
    ctx->node = mNode != nullptr ? mNode : reinterpret_cast<xmlNode*>(doc->mDoc);
    // Prefixes declared in the document where the query starts can be used in the query.
    xmlNode* scope = ctx->node->type == XML_DOCUMENT_NODE ? xmlDocGetRootElement(doc->mDoc) : ctx->node;
    if (scope != nullptr && scope->type == XML_ATTRIBUTE_NODE)
        scope = scope->parent;
    if (xmlNsPtr* spaces = scope != nullptr ? xmlGetNsList(doc->mDoc, scope) : nullptr) {
        for (xmlNsPtr* ns = spaces; *ns != nullptr; ++ns)
            if ((*ns)->prefix != nullptr)
                xmlXPathRegisterNs(ctx, (*ns)->prefix, (*ns)->href);
        xmlFree(spaces);
    }
    xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), ctx);
    if (found == nullptr) {
        int code = ctx->lastError.code != 0 ? ctx->lastError.code : XML_XPATH_EXPR_ERROR;
        std::string message = WithoutLineEnd(ctx->lastError.message);
        doc->PutBackQueryContext(ctx);
        SetError(error, code, "XQuery error: " + (message.empty() ? std::string("the query failed") : message));
        return nullptr;
    }

    switch (found->type) {
        case XPATH_NODESET: {
            xmlNodeSetPtr set = found->nodesetval;
            for (int i = 0; set != nullptr && i < set->nodeNr; ++i) {
                xmlNodePtr n = set->nodeTab[i];
                if (n->type == XML_DOCUMENT_NODE) {
                    CFArrayAppendValue(results, doc);
                    continue;
                }
                NSXMLNode* node = new NSXMLNode(kQMNSTypeXMLNode);
                node->mOwner = doc;
                doc->retain();
                if (n->type == XML_NAMESPACE_DECL) {
                    xmlNsPtr ns = reinterpret_cast<xmlNsPtr>(n);
                    node->mIsNamespace = true;
                    node->mPrefix = ns->prefix != nullptr ? reinterpret_cast<const char*>(ns->prefix) : "";
                    node->mURI = ns->href != nullptr ? reinterpret_cast<const char*>(ns->href) : "";
                } else {
                    node->mNode = n;
                }
                CFArrayAppendValue(results, node);
                node->release();
            }
            break;
        }
        case XPATH_STRING: {
            const char* text = found->stringval != nullptr ? reinterpret_cast<const char*>(found->stringval) : "";
            CFStringRef s = MakeUTF8(text, strlen(text));
            if (s != nullptr) {
                CFArrayAppendValue(results, s);
                CFRelease(s);
            }
            break;
        }
        case XPATH_NUMBER: {
            double d = found->floatval;
            CFNumberRef number = CFNumberCreate(nullptr, kCFNumberFloat64Type, &d);
            CFArrayAppendValue(results, number);
            CFRelease(number);
            break;
        }
        case XPATH_BOOLEAN:
            CFArrayAppendValue(results, found->boolval ? kCFBooleanTrue : kCFBooleanFalse);
            break;
        default:
            break;
    }
    xmlXPathFreeObject(found);
    doc->PutBackQueryContext(ctx);
    return results;
}

// --- NSXMLDocument

NSXMLDocument::NSXMLDocument() : NSXMLNode(kQMNSTypeXMLDocument) {}

NSXMLDocument::~NSXMLDocument()
{
    FreeQueryContext();
    if (mDoc != nullptr)
        xmlFreeDoc(mDoc);
}

xmlXPathContextPtr NSXMLDocument::TakeQueryContext() const
{
    xmlXPathContextPtr ctx = mQueryContext.exchange(nullptr);
    if (ctx == nullptr) {
        ctx = xmlXPathNewContext(mDoc);
        if (ctx == nullptr)
            return nullptr;
        ctx->error = KeepXPathErrorQuiet;
        return ctx;
    }
    // What the last query left: its namespaces, its error, its place and its counts.
    xmlXPathRegisteredNsCleanup(ctx);
    xmlResetError(&ctx->lastError);
    ctx->doc = mDoc;
    ctx->node = nullptr;
    ctx->namespaces = nullptr;
    ctx->nsNr = 0;
    ctx->contextSize = -1;
    ctx->proximityPosition = -1;
    ctx->here = nullptr;
    ctx->origin = nullptr;
    ctx->function = nullptr;
    ctx->functionURI = nullptr;
    ctx->opCount = 0;
    ctx->depth = 0;
    if (ctx->tmpNsList != nullptr) {  // a namespace walk the last query did not finish
        xmlFree(ctx->tmpNsList);
        ctx->tmpNsList = nullptr;
        ctx->tmpNsNr = 0;
    }
    return ctx;
}

void NSXMLDocument::PutBackQueryContext(xmlXPathContextPtr context) const
{
    xmlXPathContextPtr none = nullptr;
    if (!mQueryContext.compare_exchange_strong(none, context))
        xmlXPathFreeContext(context);
}

void NSXMLDocument::FreeQueryContext()
{
    if (xmlXPathContextPtr ctx = mQueryContext.exchange(nullptr))
        xmlXPathFreeContext(ctx);
}

NSXMLDocument* NSXMLDocument::alloc()
{
    return new NSXMLDocument;
}

NSXMLDocument* NSXMLDocument::Parse(const char* bytes, size_t length, const char* encoding, NSUInteger mask,
                                    NSError** error)
{
    if (error != nullptr)
        *error = nullptr;
    int options = 0;
    if ((mask & NSXMLNodePreserveWhitespace) == 0)
        options |= XML_PARSE_NOBLANKS;
    if ((mask & NSXMLNodePreserveCDATA) == 0)
        options |= XML_PARSE_NOCDATA;
    QMXmlParseError failure;
    xmlDocPtr doc = QMReadXmlSafely(bytes, length, encoding, options, &failure);
    if (doc == nullptr) {
        char line[32];
        snprintf(line, sizeof line, "Line %d: ", failure.line);
        SetError(error, failure.code, line + failure.message);
        release();
        return nullptr;
    }
    FreeQueryContext();  // it belongs to the document replaced
    if (mDoc != nullptr)
        xmlFreeDoc(mDoc);
    mDoc = doc;
    return this;
}

NSXMLDocument* NSXMLDocument::initWithXMLString(CFStringRef string, NSUInteger mask, NSError** error)
{
    std::string utf8;
    if (!ToUTF8(string, &utf8)) {
        if (error != nullptr)
            *error = nullptr;
        SetError(error, XML_ERR_INVALID_CHAR, "Line 0: the text cannot be read as XML characters");
        release();
        return nullptr;
    }
    return Parse(utf8.data(), utf8.size(), "UTF-8", mask, error);
}

NSXMLDocument* NSXMLDocument::initWithData(CFDataRef data, NSUInteger mask, NSError** error)
{
    return Parse(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)),
                 nullptr, mask, error);
}

NSXMLDocument* NSXMLDocument::initWithContentsOfURL(CFURLRef url, NSUInteger mask, NSError** error)
{
    if (error != nullptr)
        *error = nullptr;
    char path[4096];
    if (url == nullptr || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        SetError(error, XML_IO_NETWORK_ATTEMPT, "Line 0: only file URLs are read");
        release();
        return nullptr;
    }
    // At most one byte more than a document may have, enough to see it is too large.
    std::string bytes;
    bool readOk = false;
    int fd = QMOpenRegularFile(path, O_RDONLY);
    if (fd >= 0) {
        char buffer[16384];
        readOk = true;
        while (bytes.size() <= kQMMaxXmlBytes) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                readOk = false;
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
    }
    if (!readOk || bytes.size() > kQMMaxXmlBytes) {
        SetError(error, XML_IO_LOAD_ERROR, std::string("Line 0: cannot read ") + path);
        release();
        return nullptr;
    }
    return Parse(bytes.data(), bytes.size(), nullptr, mask, error);
}

NSXMLDocument* NSXMLDocument::copy() const
{
    if (mDoc == nullptr)
        return nullptr;
    xmlDocPtr copied = xmlCopyDoc(mDoc, 1);
    if (copied == nullptr)
        return nullptr;
    NSXMLDocument* doc = new NSXMLDocument;
    doc->mDoc = copied;
    return doc;
}
