// Umxml.h — Cmxml, a small read-only XML document over Mini-XML: element lookup by name,
// attribute or text, text and attribute reading, and a cursor over the child elements of one
// name below a parent.
#pragma once
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

struct _mxml_node_s;
typedef struct _mxml_node_s mxml_node_t;

// A walk over the direct children of parent called name; owned by the caller.
struct CmxmlCursor {
    mxml_node_t* parent = nullptr;
    CString name;
    mxml_node_t* current = nullptr;
};

class Cmxml : public virtual CZIM_Debug {
public:
    Cmxml() = default;
    explicit Cmxml(CString& text);  // parses text (nothing held when it gives no tree)
    ~Cmxml() override;

    // One owner of the tree.
    Cmxml(const Cmxml&) = delete;
    Cmxml& operator=(const Cmxml&) = delete;

    // Parses text into the tree: 0; 29003 when a tree is held already (a document is parsed
    // once, the first tree stays), 29007 for a missing or empty text, 29002 when the text
    // gives no tree.
    short SetWithCString(CString& text);

    // The first element called name below start (below the root when start is null), depth
    // first in document order; with attribute, only an element carrying it (with value, also
    // that value) counts. Null without a tree or when none matches.
    mxml_node_t* SelectTag(char* name, char* attribute, char* value, mxml_node_t* start);
    // out becomes the text of node (for an element, of its first child). Text is kept as one
    // node per blank-separated word, so this is the first word. 29003 without a tree, for a
    // node without a first child or a first child that is no text.
    short GetTagText(CString& out, mxml_node_t* node);
    // out becomes the attribute's value when node is an element carrying it (else out stays
    // empty): 0; 29003 without a tree or when node is no element.
    short GetTagAttribute(CString& out, char* name, mxml_node_t* node);
    // The first text node reached by first children from the first element called name,
    // when its text equals value; else null.
    mxml_node_t* SelectTagWithValue(char* name, char* value, mxml_node_t* start);

    // cursor walks parent's children looking for elements called name ("" for null). 0, or
    // 29003 without a tree.
    short SetupNextElement(CmxmlCursor& cursor, mxml_node_t* parent, char* name);
    // The next child element with the cursor's name; null when the children are used up.
    mxml_node_t* NextElement(CmxmlCursor& cursor);

    mxml_node_t* GetTree() const { return mTree; }

protected:
    mxml_node_t* mTree = nullptr;  // owned
};
