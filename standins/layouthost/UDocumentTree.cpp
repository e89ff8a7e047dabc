// UDocumentTree.cpp — the quick parser of a document file's XML text (see LHDocumentTree.h).
// It leaves the text as it is: the names, values and texts of the nodes held are copied into
// a store of their own, ended by NUL bytes, with references replaced by their characters
// (never longer than the reference), and the store is let go from its end as nodes are dropped.
#include "layouthost/LHDocumentTree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace lh {

namespace {

// The blanks XML allows between the parts of a tag and between elements.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the name that starts at `at`, or null when no name of the plain form starts there.
const char* NameEnd(const char* at)
{
    if ((kPlainNameBytes[static_cast<unsigned char>(*at)] & kNameStart) == 0)
        return nullptr;
    ++at;
    while ((kPlainNameBytes[static_cast<unsigned char>(*at)] & kNameRest) != 0)
        ++at;
    return at;
}

inline bool IsContinuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xbf)
{
    return c >= lo && c <= hi;
}

// The length of the well-formed UTF-8 sequence of more than one byte at `at`, or 0 for any
// other (and for a byte order mark, which Mini-XML drops from the text).
size_t SequenceLength(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    if (b[0] >= 0xc2 && b[0] <= 0xdf)
        return IsContinuation(b[1]) ? 2 : 0;
    if (b[0] >= 0xe0 && b[0] <= 0xef) {
        const unsigned char lo = b[0] == 0xe0 ? 0xa0 : 0x80, hi = b[0] == 0xed ? 0x9f : 0xbf;
        if (!IsContinuation(b[1], lo, hi) || !IsContinuation(b[2]))
            return 0;
        return b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf ? 0 : 3;
    }
    if (b[0] >= 0xf0 && b[0] <= 0xf4) {
        const unsigned char lo = b[0] == 0xf0 ? 0x90 : 0x80, hi = b[0] == 0xf4 ? 0x8f : 0xbf;
        return IsContinuation(b[1], lo, hi) && IsContinuation(b[2]) && IsContinuation(b[3]) ? 4 : 0;
    }
    return 0;
}

char* PutUTF8(char* w, uint32_t v)
{
    if (v < 0x80) {
        *w++ = static_cast<char>(v);
    } else if (v < 0x800) {
        *w++ = static_cast<char>(0xc0 | (v >> 6));
        *w++ = static_cast<char>(0x80 | (v & 0x3f));
    } else if (v < 0x10000) {
        *w++ = static_cast<char>(0xe0 | (v >> 12));
        *w++ = static_cast<char>(0x80 | ((v >> 6) & 0x3f));
        *w++ = static_cast<char>(0x80 | (v & 0x3f));
    } else {
        *w++ = static_cast<char>(0xf0 | (v >> 18));
        *w++ = static_cast<char>(0x80 | ((v >> 12) & 0x3f));
        *w++ = static_cast<char>(0x80 | ((v >> 6) & 0x3f));
        *w++ = static_cast<char>(0x80 | (v & 0x3f));
    }
    return w;
}

// The character of the reference that starts with '&' at `at`, `at` then set past its ';':
// the five named ones and numeric ones of a character XML allows; -1 for any other.
long Reference(const char*& at)
{
    const char* name = at + 1;
    const char* semicolon = name;
    while (semicolon - name < 12 && *semicolon != ';' && *semicolon != 0)
        ++semicolon;
    if (*semicolon != ';' || semicolon == name)
        return -1;
    const std::string_view n(name, static_cast<size_t>(semicolon - name));
    long v = -1;
    if (n == "amp")
        v = '&';
    else if (n == "lt")
        v = '<';
    else if (n == "gt")
        v = '>';
    else if (n == "quot")
        v = '"';
    else if (n == "apos")
        v = '\'';
    else if (n.size() >= 2 && n[0] == '#') {
        const bool hex = n[1] == 'x';
        const std::string_view digits = n.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > (hex ? 6u : 7u))
            return -1;
        v = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return -1;
            v = v * (hex ? 16 : 10) + d;
        }
        const bool allowed = v == '\t' || v == '\n' || v == '\r' || (v >= 0x20 && v <= 0x10ffff && (v < 0xd800 || v > 0xdfff));
        if (!allowed)
            return -1;
    } else {
        return -1;
    }
    at = semicolon + 1;
    return v;
}

// The first byte from p on that is `stop`, '&', a control character or a byte beyond ASCII,
// or end when there is none: the run before it is copied as it stands. Eight bytes at a
// time; of the bytes a word marks, the first is always one of those (a mark a borrow makes
// only ever lies above a true one).
const char* PlainRunEnd(const char* p, const char* end, char stop)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7f7f7f7f7f7f7f7full, kHigh = ~kLow7;
    // The high bit of each byte of x that is zero.
    auto zeros = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
    const uint64_t stops = kOnes * static_cast<unsigned char>(stop), amps = kOnes * '&';
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        memcpy(&w, p, sizeof w);
        const uint64_t marked = (w & kHigh) | ((w - kOnes * 0x20) & ~w & kHigh) | zeros(w ^ stops) | zeros(w ^ amps);
        if (marked != 0)
            return p + std::countr_zero(marked) / 8;
    }
    for (; p != end; ++p) {
        const unsigned char u = static_cast<unsigned char>(*p);
        if (*p == stop || *p == '&' || u < 0x20 || u >= 0x80)
            return p;
    }
    return end;
}

// Copies the characters from `at` up to `stop` to `w`, replacing references by their
// characters; `at` ends on `stop`. False at a byte the plain form does not hold. A reference
// or a character beyond ASCII is read whole, never past the NUL byte that ends the text.
bool CopyCharacters(const char*& at, const char* stop, char*& w)
{
    while (at < stop) {
        const char c = *at;
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x80 && c != '&') {
            *w++ = c;
            ++at;
        } else if (c == '&') {
            const long v = Reference(at);
            if (v < 0 || at > stop)
                return false;
            w = PutUTF8(w, static_cast<uint32_t>(v));
        } else if (u >= 0x80) {
            const size_t n = SequenceLength(at);
            if (n == 0)
                return false;
            memcpy(w, at, n);
            w += n;
            at += n;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            *w++ = c;
            ++at;
        } else {
            return false;  // a control character
        }
    }
    return true;
}

}  // namespace

DocumentNode* DocumentTree::NewNode(DocumentNode* parent, bool element)
{
    const size_t block = mNodeCount / kNodesPerBlock;
    if (block == mNodeBlocks.size()) {
        std::unique_ptr<DocumentNode[]> nodes(new (std::nothrow) DocumentNode[kNodesPerBlock]);
        if (nodes == nullptr)
            return nullptr;
        mNodeBlocks.push_back(std::move(nodes));
    }
    DocumentNode& n = mNodeBlocks[block][mNodeCount % kNodesPerBlock];
    n = DocumentNode();
    n.element = element;
    n.tree = this;
    n.parent = parent;
    n.firstAttr = static_cast<uint32_t>(mAttrs.size());
    n.index = static_cast<uint32_t>(mNodeCount++);
    if (parent != nullptr) {
        n.prev = parent->lastChild;
        if (parent->lastChild != nullptr)
            parent->lastChild->next = &n;
        else
            parent->firstChild = &n;
        parent->lastChild = &n;
    }
    return &n;
}

void DocumentTree::Drop(DocumentNode* node)
{
    // Everything made after the node lies below it: the node ends the list once they go, and
    // its name or text begins what they took of the store.
    DocumentNode* parent = node->parent;
    if (parent != nullptr) {
        parent->lastChild = node->prev;
        if (node->prev != nullptr)
            node->prev->next = nullptr;
        else
            parent->firstChild = nullptr;
    }
    mAttrs.resize(node->firstAttr);
    mNodeCount = node->index;
    const CharBlock& b = mCharBlocks[node->charBlock];
    mCharBlock = node->charBlock;
    mCharAt = b.bytes.get() + (node->name - b.bytes.get());
    mCharLimit = b.bytes.get() + b.size;
}

char* DocumentTree::NextCharBlock(size_t n)
{
    // The next block, made (or made larger, for a long value) when it cannot hold n bytes.
    const size_t next = mCharAt == nullptr ? 0 : mCharBlock + 1;
    if (next == mCharBlocks.size())
        mCharBlocks.emplace_back();
    CharBlock& b = mCharBlocks[next];
    if (b.size < n) {
        const size_t size = std::max(n, kCharBlockBytes);
        b.bytes.reset(new (std::nothrow) char[size]);
        b.size = b.bytes == nullptr ? 0 : size;
        if (b.bytes == nullptr)
            return nullptr;
    }
    mCharBlock = next;
    mCharAt = b.bytes.get();
    mCharLimit = mCharAt + b.size;
    return mCharAt;
}

char* DocumentTree::CopyName(const char* name, size_t length)
{
    char* copy = CharRoom(length + 1);
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, name, length);
    copy[length] = 0;
    CharsUsed(copy + length + 1);
    return copy;
}

char* DocumentTree::CopyValue(const char*& at, char stop)
{
    const char* const run = PlainRunEnd(at, mEnd, stop);
    if (run == mEnd)
        return nullptr;
    if (*run == stop) {
        // Nearly every value and text: copied as it stands.
        char* const copy = CopyName(at, static_cast<size_t>(run - at));
        at = run;
        return copy;
    }
    const char* const close = static_cast<const char*>(memchr(run, stop, static_cast<size_t>(mEnd - run)));
    char* const copy = close == nullptr ? nullptr : CharRoom(static_cast<size_t>(close - at) + 1);
    if (copy == nullptr)
        return nullptr;
    char* w = copy;
    if (!CopyCharacters(at, close, w))
        return nullptr;
    *w = 0;
    CharsUsed(w + 1);
    return copy;
}

bool DocumentTree::ReadText(const char*& at, DocumentNode* parent, OnNode onNode, void* data)
{
    const bool paragraph = parent != Top() && parent->name[0] == 'p' && parent->name[1] == 0;
    if (!paragraph) {
        // Only the blanks between elements: any other text is left to Mini-XML.
        for (; *at != '<' && *at != 0; ++at)
            if (!IsBlank(*at))
                return false;
        return true;
    }
    // The text is not empty: it does not begin with the '<' that ends it, and each reference
    // in it stands for a character.
    char* const copy = CopyValue(at, '<');
    DocumentNode* text = copy == nullptr ? nullptr : NewNode(parent, false);
    if (text == nullptr)
        return false;
    SetName(text, copy);
    onNode(text, DocumentEvent::kText, data);
    if (!text->kept)
        Drop(text);
    return true;
}

bool DocumentTree::ReadAttributes(const char*& at, DocumentNode* node)
{
    for (;;) {
        while (IsBlank(*at))
            ++at;
        if (*at == '>' || *at == '/')
            return true;
        const char* nameEnd = NameEnd(at);
        if (nameEnd == nullptr || *nameEnd != '=' || (nameEnd[1] != '"' && nameEnd[1] != '\''))
            return false;
        const char* name = CopyName(at, static_cast<size_t>(nameEnd - at));
        at = nameEnd + 2;
        const char* value = name == nullptr ? nullptr : CopyValue(at, nameEnd[1]);
        if (value == nullptr)
            return false;
        ++at;  // past the closing quote
        const Attribute* attrs = AttrsOf(node);
        for (uint32_t k = 0; k < node->attrCount; ++k)
            if (attrs[k].name[0] == name[0] && strcmp(attrs[k].name, name) == 0)
                return false;  // Mini-XML names a repeated attribute
        mAttrs.push_back({name, value});
        ++node->attrCount;
    }
}

bool DocumentTree::Parse(const std::string& text, size_t maxDepth, OnNode onNode, void* data)
{
    mNodeCount = 0;
    mCharBlock = 0;
    mCharAt = mCharLimit = nullptr;
    mAttrs.clear();
    DocumentNode* parent = NewNode(nullptr, true);
    if (parent == nullptr)
        return false;
    parent->name = "holder";
    const char* at = text.c_str();
    mEnd = at + text.size();
    bool rootSeen = false;
    size_t depth = 0;  // of the elements open
    while (at < mEnd) {
        if (*at != '<' && !ReadText(at, parent, onNode, data))
            return false;
        if (at >= mEnd)
            break;
        if (*at != '<')
            return false;  // a NUL byte between elements
        const char second = at[1];
        if (second == '?') {
            // The XML declaration, and nothing else of its kind, before the document element;
            // its characters are checked as a value's are.
            if (rootSeen || at[2] == '>')
                return false;
            const char* close = at + 2;
            if (CopyValue(close, '?') == nullptr || close[1] != '>')
                return false;
            at = close + 2;
            continue;
        }
        if (second == '!')
            return false;
        if (second == '/') {
            // strncmp stops at the NUL byte that ends the text, which no name holds.
            const size_t n = strlen(parent->name);
            if (parent == Top() || strncmp(at + 2, parent->name, n) != 0 || at[2 + n] != '>')
                return false;
            at += 3 + n;
            --depth;
            DocumentNode* node = parent;
            parent = node->parent;
            onNode(node, DocumentEvent::kClose, data);
            if (!node->kept)
                Drop(node);
            continue;
        }
        const char* nameEnd = NameEnd(at + 1);
        if (nameEnd == nullptr || (!IsBlank(*nameEnd) && *nameEnd != '>' && *nameEnd != '/'))
            return false;
        if (parent == Top() && rootSeen)
            return false;  // a second document element
        DocumentNode* node = NewNode(parent, true);
        const char* name = node == nullptr ? nullptr : CopyName(at + 1, static_cast<size_t>(nameEnd - at - 1));
        if (name == nullptr)
            return false;
        SetName(node, name);
        at = nameEnd;
        if (*at != '>' && *at != '/' && !ReadAttributes(at, node))
            return false;
        bool closed = false;
        if (*at == '/') {
            if (at[1] != '>')
                return false;
            closed = true;
        }
        at += closed ? 2 : 1;
        rootSeen = true;
        onNode(node, DocumentEvent::kOpen, data);
        if (closed) {
            onNode(node, DocumentEvent::kClose, data);
            if (!node->kept)
                Drop(node);
        } else {
            if (++depth > maxDepth)
                return false;
            parent = node;
        }
    }
    return parent == Top();
}

}  // namespace lh
