// QMSafeXml.cpp — the stand-in's guarded libxml2 parse: bounded size, no network, no
// external subset or entity loading, entity declarations dropped so nothing can expand.
#include "CoreFoundation/QMSafeXml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>

namespace {

// Declarations are read and forgotten: an entity that is never recorded can be neither
// expanded (no "billion laughs") nor loaded from a file or the network.
void DropEntityDecl(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}
void DropUnparsedEntityDecl(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// Keeps the first error of a parse: libxml2 goes on after it and would report only the last,
// which is often a consequence ("premature end of data") rather than the cause.
struct FirstError {
    bool seen = false;
    int code = 0;
    int line = 0;
    std::string message;
};

void KeepFirstError(void* userData, xmlErrorPtr e)
{
    xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(userData);
    FirstError* first = ctxt != nullptr ? static_cast<FirstError*>(ctxt->_private) : nullptr;
    if (first == nullptr || e == nullptr || first->seen || e->level < XML_ERR_ERROR)
        return;
    first->seen = true;
    first->code = e->code;
    first->line = e->line;
    first->message = e->message != nullptr ? e->message : "";
}

void Fail(QMXmlParseError* error, int code, int line, const char* message)
{
    if (error == nullptr)
        return;
    error->code = code != 0 ? code : XML_ERR_INTERNAL_ERROR;
    error->line = line;
    error->message = message != nullptr ? message : "XML parse error";
    while (!error->message.empty() && (error->message.back() == '\n' || error->message.back() == '\r'))
        error->message.pop_back();
}

}  // namespace

_xmlDoc* QMReadXmlSafely(const char* bytes, size_t length, const char* encoding, int extraOptions,
                         QMXmlParseError* error)
{
    if (length > kQMMaxXmlBytes || length > static_cast<size_t>(INT_MAX)) {
        Fail(error, XML_ERR_INTERNAL_ERROR, 0, "document too large");
        return nullptr;
    }
    if (bytes == nullptr || length == 0) {
        Fail(error, XML_ERR_DOCUMENT_EMPTY, 1, "Document is empty");
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr || ctxt->sax == nullptr) {
        xmlFreeParserCtxt(ctxt);
        Fail(error, XML_ERR_NO_MEMORY, 0, "out of memory");
        return nullptr;
    }
    ctxt->sax->entityDecl = DropEntityDecl;
    ctxt->sax->unparsedEntityDecl = DropUnparsedEntityDecl;
    FirstError first;
    ctxt->_private = &first;  // the SAX handlers get the context itself as their user data
    ctxt->sax->serror = KeepFirstError;

    const int allowed = XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA;
    int options = (extraOptions & allowed) | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes, static_cast<int>(length), nullptr, encoding, options);
    // libxml2 also copies each error into a process-wide record that lives until the next
    // error replaces it. Everything about the parse is taken from the context, so that copy
    // is let go before returning (xmlResetLastError below) instead of outliving the call.
    if (doc == nullptr || !ctxt->wellFormed) {
        const xmlError* last = xmlCtxtGetLastError(ctxt);
        if (first.seen)
            Fail(error, first.code, first.line, first.message.c_str());
        else if (last != nullptr && last->code != 0)
            Fail(error, last->code, last->line, last->message);
        else
            Fail(error, XML_ERR_INTERNAL_ERROR, 0, nullptr);
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        xmlResetLastError();
        return nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    xmlResetLastError();
    return doc;
}
