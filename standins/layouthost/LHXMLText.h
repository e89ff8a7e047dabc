// LHXMLText.h — the text of a Mini-XML tree, written as Mini-XML's own string writer writes
// it (the same bytes, the same calls of the whitespace callback in the same order) but a run
// of plain characters at a time instead of one call per character.
#pragma once
#include <mxml.h>

namespace lh {

// Writes node and everything under it into buffer as mxmlSaveString(node, buffer, size,
// whitespace) does with no wrap margin: elements with their attributes in order (names as
// they stand), values and texts with &, <, > and " written as entities (also in end tags),
// `<name />` for an element without content, a declaration element (name beginning with '?'
// or '!') without an end tag; whitespace's text (may be null) at each of the four places
// around an element; a newline at the end when the last line is not empty. At most size - 1
// bytes are kept, always ended by a zero byte when size > 0. Returns the length of the whole
// text, which may exceed size - 1 (a second call with room enough writes it whole). A node's
// next sibling is looked up only once the whitespace callback after the node has run, so the
// callback may add it.
int WriteXMLText(mxml_node_t* node, char* buffer, int size, const char* (*whitespace)(mxml_node_t*, int));

}  // namespace lh
