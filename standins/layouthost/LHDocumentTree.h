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
#include <memory>
#include <string>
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
    // Where the node stands among the nodes held: what is let go, with everything after it,
    // when it is dropped.
    uint32_t index = 0;
    const char* name = nullptr;  // the element's name, or the text
    DocumentNode* parent = nullptr;
    DocumentNode* firstChild = nullptr;
    DocumentNode* lastChild = nullptr;
    DocumentNode* next = nullptr;
    DocumentNode* prev = nullptr;
    const DocumentTree* tree = nullptr;
    uint32_t firstAttr = 0, attrCount = 0;
    // The block of the tree's store that holds the node's name or text, which is the first of
    // its characters there.
    uint32_t charBlock = 0;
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
    DocumentNode* Top() { return mNodeCount == 0 ? nullptr : &mNodeBlocks[0][0]; }
    // Parses text and leaves it as it is. False as soon as the text holds anything outside the
    // plain form, and so for every text whose structure is unsound (tags that do not balance,
    // elements nested deeper than `maxDepth` elements that are not empty, a second document
    // element or none, a NUL byte, UTF-8 that is not valid); the callback may have been handed
    // some nodes then. The names, values and texts handed on are copies, ended by NUL bytes,
    // that live as long as their node is held.
    bool Parse(const std::string& text, size_t maxDepth, OnNode onNode, void* data);

    const Attribute* AttrsOf(const DocumentNode* node) const { return mAttrs.data() + node->firstAttr; }

private:
    // Nodes are made in blocks that stay where they are, so that a node never moves while it
    // is held; the blocks are used again as nodes are dropped, and so are those of characters.
    static constexpr size_t kNodesPerBlock = 256;
    static constexpr size_t kCharBlockBytes = 32 * 1024;
    struct CharBlock {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };

    DocumentNode* NewNode(DocumentNode* parent, bool element);
    // Names a node with characters just taken from the store.
    void SetName(DocumentNode* node, const char* name)
    {
        node->name = name;
        node->charBlock = static_cast<uint32_t>(mCharBlock);
    }
    void Drop(DocumentNode* node);
    // Room for `n` characters at the end of the store, null when it cannot be had; the
    // characters are the store's once CharsUsed is told where they end.
    char* CharRoom(size_t n) { return static_cast<size_t>(mCharLimit - mCharAt) >= n ? mCharAt : NextCharBlock(n); }
    char* NextCharBlock(size_t n);
    void CharsUsed(char* end) { mCharAt = end; }
    // A copy of the `length` bytes at `name`, ended by a NUL byte; null when there is no room.
    char* CopyName(const char* name, size_t length);
    // A copy of the characters from `at` up to the next `stop` byte, ended by a NUL byte, with
    // references replaced by their characters; `at` is then on the stop byte. Null when the
    // characters are not of the plain form or the text ends first.
    char* CopyValue(const char*& at, char stop);
    bool ReadText(const char*& at, DocumentNode* parent, OnNode onNode, void* data);
    bool ReadAttributes(const char*& at, DocumentNode* node);

    const char* mEnd = nullptr;  // the end of the text being parsed
    std::vector<std::unique_ptr<DocumentNode[]>> mNodeBlocks;
    size_t mNodeCount = 0;  // the nodes held, made in document order and dropped from the end
    std::vector<CharBlock> mCharBlocks;
    size_t mCharBlock = 0;  // the block in use, its first free byte and its end
    char* mCharAt = nullptr;
    char* mCharLimit = nullptr;
    std::vector<Attribute> mAttrs;
};

}  // namespace lh
