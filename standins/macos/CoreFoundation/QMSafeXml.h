// QMSafeXml.h — inside the stand-in only: the one way the stand-in's readers parse XML with
// libxml2. No network, no external DTD or entity is loaded, and no entity is ever expanded.
#pragma once
#include <cstddef>
#include <string>

struct _xmlDoc;

// What went wrong in a parse: libxml2's error number (never 0 after a failure), the line
// and libxml2's message without its line end.
struct QMXmlParseError {
    int code = 0;
    int line = 0;
    std::string message;
};

// Largest document the stand-in parses; larger input is refused before parsing.
constexpr size_t kQMMaxXmlBytes = 32u * 1024u * 1024u;

// Parses bytes into a libxml2 document the caller frees with xmlFreeDoc, or null with
// *error filled. encoding, when given, overrides what the document declares (text that is
// already UTF-8 is read as UTF-8 whatever its declaration says). extraOptions may add XML_PARSE_NOBLANKS and XML_PARSE_NOCDATA; options
// that load or expand anything (NOENT, DTDLOAD, DTDATTR, DTDVALID, XINCLUDE, HUGE) are
// removed. Entity declarations are dropped as they are read, so a document can only use the
// five predefined entities and character references: a reference to any other entity is an
// error where the document is complete in itself, and is kept as an empty reference node
// where it names an external DTD that is never fetched.
_xmlDoc* QMReadXmlSafely(const char* bytes, size_t length, const char* encoding, int extraOptions,
                         QMXmlParseError* error);
