// LHDocumentTree.h — the quick parser of a document file's XML text: it reads the plain form
// the writer makes (start and end tags, quoted attribute values, a paragraph's text, the five
// named references and numeric ones, an XML declaration first) straight from the text, and
// hands each element to a callback as it opens and closes, as Mini-XML's SAX loader does.
// It refuses every text outside that form (comments, CDATA sections, other references,
// control characters, a byte order mark...) before it makes anything of it, so that the
// caller lets Mini-XML read that text instead, with Mini-XML's results and errors.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

// The bytes of the names the writer writes and the quick parser reads (of elements, attributes
// and image facts): ASCII letters and '_' first (kNameStart), then also digits, '-' and '.'
// (kNameRest).
enum : unsigned char { kNameStart = 1, kNameRest = 2 };
inline constexpr std::array<unsigned char, 256> kPlainNameBytes = [] {
    std::array<unsigned char, 256> bytes{};
    for (int c = 'a'; c <= 'z'; ++c)
        bytes[c] = bytes[c - 'a' + 'A'] = kNameStart | kNameRest;
    bytes['_'] = kNameStart | kNameRest;
    for (int c = '0'; c <= '9'; ++c)
        bytes[c] = kNameRest;
    bytes['-'] = bytes['.'] = kNameRest;
    return bytes;
}();

class DocumentTree;

// A node of the tree: an element, or the text of a paragraph (the only text kept).
struct DocumentNode {
    bool element = true;
    // The callback sets this to keep the node when the parser would drop it: an element that
    // is not kept is dropped with everything below it once its close is handed on, and a text
    // not kept right after it is handed on.
    bool kept = false;
    const char* name = nullptr;  // the element's name, or the text
    DocumentNode* parent = nullptr;
    DocumentNode* firstChild = nullptr;
    DocumentNode* lastChild = nullptr;
    DocumentNode* next = nullptr;
    DocumentNode* prev = nullptr;
    const DocumentTree* tree = nullptr;
    uint32_t firstAttr = 0, attrCount = 0;
    long line = 0;  // set by the callback
};

enum class DocumentEvent { kOpen, kClose, kText };

class DocumentTree {
public:
    using OnNode = void (*)(DocumentNode* node, DocumentEvent event, void* data);
    struct Attribute {
        const char* name;
        const char* value;
    };

    // The node that holds the document element, as the holder handed to Mini-XML.
    DocumentNode* Top() { return mNodes.empty() ? nullptr : &mNodes[0]; }
    // Parses text, whose structure is already checked (tags balanced and nested within
    // bounds, `elements` start tags, valid UTF-8, no NUL byte). False as soon as the text
    // holds anything outside the plain form; the callback may have been handed some nodes then.
    bool Parse(std::string_view text, size_t elements, OnNode onNode, void* data);

    const Attribute* AttrsOf(const DocumentNode* node) const { return mAttrs.data() + node->firstAttr; }

private:
    DocumentNode* NewNode(DocumentNode* parent, bool element, const char* name);
    void Drop(DocumentNode* node);
    bool ReadText(char*& at, DocumentNode* parent, OnNode onNode, void* data);
    bool ReadAttributes(char*& at, DocumentNode* node);

    std::vector<char> mText;  // the text, its names and values ended in place by NUL bytes
    std::vector<DocumentNode> mNodes;  // made in document order; dropped from the end
    std::vector<Attribute> mAttrs;
};

}  // namespace lh
