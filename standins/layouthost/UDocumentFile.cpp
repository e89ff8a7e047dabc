// UDocumentFile.cpp — reading and writing `.lhd` document files.
// The quick parser of the writer's plain form (LHDocumentTree.h) reads first; it refuses every
// text the scan would refuse. Any other text, and every text the reader finds fault with, is
// scanned (nesting bounded, tag structure and UTF-8 checked, and the line of every start tag
// noted, so that errors about an element can name its line: Mini-XML keeps no positions) and
// read by Mini-XML. Either parser hands the reader each part of the document as it is
// parsed, and the part is freed once read; the reader is one template over both trees, and
// holds the whole tree of a document only where a hand-written file needs it. The writer
// writes the text straight from the document's objects (XMLText), with no tree at all.
#include "layouthost/LHDocumentFile.h"

#include <mxml.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

#include "layouthost/LHDocumentTree.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/LHXMLText.h"
#include "layouthost/testing.h"
#include "QMExtensions.h"

namespace lh {

namespace {

// --- the scan of the raw text ---

struct ScanResult {
    std::string error;
    std::vector<long> startTagLines;  // one per element, in document order
};

long CountLines(const std::string& t, size_t from, size_t to, long line)
{
    for (size_t i = from; i < to && i < t.size(); ++i)
        if (t[i] == '\n')
            ++line;
    return line;
}

std::string LineError(long line, const std::string& what)
{
    return line > 0 ? "line " + std::to_string(line) + ": " + what : what;
}

inline bool ValidUTF8At(const std::string& t, size_t& i)
{
    if (static_cast<unsigned char>(t[i]) < 0x80) {
        ++i;  // ASCII, most of any document: one byte and always valid
        return true;
    }
    return DecodeUTF8At(t, i, nullptr);
}

// What the scan needs to know of a run of bytes: its line breaks, and whether it holds a
// NUL byte or a byte beyond ASCII. Worked out eight bytes at a time.
struct RunFacts {
    long breaks = 0;
    bool nul = false;
    bool beyondASCII = false;
};

// The facts of the run of bytes from p up to the first `stop` byte, or up to end when there is
// none; `at` is set to where the run ends. Worked out eight bytes at a time, with the search
// for the stop byte in the same pass.
RunFacts FactsUntil(const char* p, const char* end, char stop, const char*& at)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7f7f7f7f7f7f7f7full, kHigh = ~kLow7;
    // The high bit of each byte of x that is zero, exactly (no carries cross bytes).
    auto zeros = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
    // The number of high bits set in x, summed into the top byte.
    auto count = [](uint64_t highBits) { return static_cast<long>((((highBits >> 7) * kOnes) >> 56)); };
    RunFacts f;
    uint64_t any = 0, nul = 0;
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        memcpy(&w, p, sizeof w);
        uint64_t keep = ~uint64_t(0);
        const uint64_t stops = zeros(w ^ (kOnes * static_cast<unsigned char>(stop)));
        if (stops != 0)
            keep = ((stops & -stops) >> 7) - 1;  // the bytes before the first stop byte
        // Only a word with a byte below 0x20 or beyond ASCII before the stop byte holds a line
        // feed, a NUL byte or a byte to note; the test may flag more bytes above the first
        // such byte, never miss one.
        if (((((w - kOnes * 0x20) & ~w) | w) & kHigh & keep) != 0) {
            any |= w & keep;
            nul |= zeros(w) & keep;
            f.breaks += count(zeros(w ^ (kOnes * '\n')) & keep);
        }
        if (stops != 0) {
            p += std::countr_zero(stops) / 8;
            f.nul = nul != 0;
            f.beyondASCII = (any & kHigh) != 0;
            at = p;
            return f;
        }
    }
    for (; p != end && *p != stop; ++p) {
        any |= static_cast<unsigned char>(*p);
        nul |= *p == 0;
        f.breaks += *p == '\n';
    }
    f.nul = nul != 0;
    f.beyondASCII = (any & kHigh) != 0;
    at = p;
    return f;
}

// The bytes of a tag outside its quoted values that the scan looks at: the ends of a tag, the
// quotes, line feeds, NUL bytes and the bytes beyond ASCII.
constexpr std::array<bool, 256> kSpecialInTag = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'<', '>', '"', '\'', '\n', '\0'})
        special[c] = true;
    for (int c = 0x80; c < 0x100; ++c)
        special[c] = true;
    return special;
}();

// The bytes that end an element's name in a tag: the blanks isspace knows, '/' and '>'.
constexpr std::array<bool, 256> kEndsTagName = [] {
    std::array<bool, 256> ends{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', '/', '>'})
        ends[c] = true;
    return ends;
}();

ScanResult ScanStructure(const std::string& t)
{
    ScanResult r;
    std::vector<std::pair<std::string_view, long>> open;  // name and line of each open element
    bool rootSeen = false;
    long line = 1;
    size_t i = 0, n = t.size();
    // Room for the lines of the start tags a document's text usually holds, one in every 64
    // bytes or fewer, so that the list is seldom moved as it grows.
    r.startTagLines.reserve(n / 64);
    auto fail = [&](long at, const std::string& what) {
        r.error = LineError(at, what);
        return r;
    };
    auto skipTo = [&](const char* end, size_t from) -> size_t {
        size_t e = t.find(end, from);
        return e == std::string::npos ? std::string::npos : e + strlen(end);
    };
    while (i < n) {
        char c = t[i];
        if (c == 0)
            return fail(line, "a NUL byte in the text");
        if (c != '<') {
            // Text up to the next tag: inside the document element, text of ASCII alone
            // without NUL bytes (nearly all) needs only its lines counted.
            size_t stop;
            if (!open.empty()) {
                const char* nextTag = nullptr;
                const RunFacts run = FactsUntil(t.data() + i, t.data() + n, '<', nextTag);
                stop = static_cast<size_t>(nextTag - t.data());
                if (!run.nul && !run.beyondASCII) {
                    line += run.breaks;
                    i = stop;
                    continue;
                }
            } else {
                const void* nextTag = memchr(t.data() + i, '<', n - i);
                stop = nextTag == nullptr ? n : static_cast<size_t>(static_cast<const char*>(nextTag) - t.data());
            }
            while (i < stop) {
                if (t[i] == 0)
                    return fail(line, "a NUL byte in the text");
                if (t[i] == '\n')
                    ++line;
                else if (open.empty() && !isspace(static_cast<unsigned char>(t[i])))
                    return fail(line, "text outside the document element");
                if (!ValidUTF8At(t, i))
                    return fail(line, "the text is not valid UTF-8");
            }
            continue;
        }
        size_t end;
        long tagChecked = -1;  // a tag of ASCII alone: the line breaks in it, else -1
        const char second = i + 1 < n ? t[i + 1] : 0;
        if (second == '!') {
            if (t.compare(i, 4, "<!--") == 0)
                end = skipTo("-->", i + 4);
            else if (t.compare(i, 9, "<![CDATA[") == 0)
                end = skipTo("]]>", i + 9);
            else
                return fail(line, "declarations such as <!DOCTYPE are not allowed");
        } else if (second == '?') {
            end = skipTo("?>", i + 2);
        } else {
            // A start or end tag: find its '>' outside quoted attribute values. The same
            // pass counts its lines and notes any byte beyond ASCII, so that a tag of ASCII
            // alone (nearly every tag) needs no second pass below.
            end = std::string::npos;
            unsigned char beyondASCII = 0;
            long breaks = 0;
            for (size_t k = i + 1; k < n; ++k) {
                const char c = t[k];
                if (!kSpecialInTag[static_cast<unsigned char>(c)])
                    continue;
                beyondASCII |= static_cast<unsigned char>(c);
                breaks += c == '\n';
                if (c == 0)
                    return fail(CountLines(t, i, k, line), "a NUL byte in the text");
                if (c == '"' || c == '\'') {
                    // Inside a quoted value only its closing quote and a NUL byte matter.
                    const char* closing = nullptr;
                    const RunFacts value = FactsUntil(t.data() + k + 1, t.data() + n, c, closing);
                    size_t q = static_cast<size_t>(closing - t.data());
                    if (value.nul) {
                        // The value ends at its first NUL byte.
                        q = k + 1;
                        for (; t[q] != 0; ++q)
                            breaks += t[q] == '\n';
                    } else {
                        breaks += value.breaks;
                        beyondASCII |= value.beyondASCII ? 0x80 : 0;
                    }
                    if (q == n)
                        break;  // the file ends inside the value
                    if (t[q] == 0)
                        return fail(CountLines(t, i, q, line), "a NUL byte in the text");
                    k = q;  // the closing quote
                } else if (c == '<') {
                    return fail(CountLines(t, i, k, line), "'<' inside a tag");
                } else if (c == '>') {
                    end = k + 1;
                    break;
                }
            }
            if (end != std::string::npos && beyondASCII < 0x80)
                tagChecked = breaks;
            if (end == std::string::npos)
                return fail(line, "the file ends inside a tag");
            bool closing = t[i + 1] == '/';
            size_t nameStart = i + (closing ? 2 : 1), nameEnd = nameStart;
            while (nameEnd < end - 1 && !kEndsTagName[static_cast<unsigned char>(t[nameEnd])])
                ++nameEnd;
            std::string_view name(t.data() + nameStart, nameEnd - nameStart);
            if (name.empty())
                return fail(line, "a tag without a name");
            if (closing) {
                if (open.empty())
                    return fail(line, "</" + std::string(name) + "> closes nothing");
                if (open.back().first != name)
                    return fail(line, "</" + std::string(name) + "> closes <" + std::string(open.back().first) + "> of line " +
                                          std::to_string(open.back().second));
                open.pop_back();
            } else {
                if (open.empty() && rootSeen)
                    return fail(line, "a second document element <" + std::string(name) + ">");
                rootSeen = true;
                r.startTagLines.push_back(line);
                if (t[end - 2] != '/') {
                    open.push_back({name, line});
                    if (static_cast<int>(open.size()) > kMaxDocumentDepth)
                        return fail(line, "elements nested deeper than " + std::to_string(kMaxDocumentDepth));
                }
            }
        }
        if (end == std::string::npos)
            return fail(line, "the file ends inside a comment or section");
        if (tagChecked >= 0) {
            line += tagChecked;
            i = end;
            continue;
        }
        // One pass over the markup: NUL bytes, UTF-8 and the lines it spans.
        long at = line;
        for (size_t k = i; k < end;) {
            if (t[k] == 0)
                return fail(at, "a NUL byte in the text");
            if (t[k] == '\n')
                ++at;
            if (!ValidUTF8At(t, k))
                return fail(at, "the text is not valid UTF-8");
        }
        line = at;
        i = end;
    }
    if (!open.empty())
        return fail(open.back().second, "<" + std::string(open.back().first) + "> is never closed");
    if (!rootSeen)
        return fail(0, "no document element");
    return r;
}

// --- reading the tree ---

// XML allows no control characters but tab, line feed and carriage return, not even
// written as references; Mini-XML would refuse them when the file is read again.
inline bool IsRefusedControl(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Whether any byte of a word of eight is below 0x20.
inline bool AnyByteBelowSpace(uint64_t w)
{
    return ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull) != 0;
}

bool HasControlCharacter(std::string_view text)
{
    // Eight bytes at a time; only a word with a byte below 0x20 is looked at byte by byte.
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        memcpy(&w, p, sizeof w);
        if (AnyByteBelowSpace(w))
            for (int k = 0; k < 8; ++k)
                if (IsRefusedControl(p[k]))
                    return true;
    }
    for (; p != end; ++p)
        if (IsRefusedControl(*p))
            return true;
    return false;
}

// Image facts are written back under their names, so only names XML itself reads again:
// letters and digits of ASCII, '-', '_' and '.', not beginning with a digit, '-' or '.'.
bool IsPlainName(std::string_view name)
{
    if (name.empty() || (kPlainNameBytes[static_cast<unsigned char>(name[0])] & kNameStart) == 0)
        return false;
    for (char c : name)
        if ((kPlainNameBytes[static_cast<unsigned char>(c)] & kNameRest) == 0)
            return false;
    return true;
}

// The facts a link keeps of its picture, written as one attribute: "format=png width=200 ...".
void KeptFactsText(const FactList& facts, std::string& text)
{
    text.clear();
    for (auto it = facts.begin(); it != facts.end(); ++it) {
        auto [name, value] = it.View();
        if (!text.empty())
            text += ' ';
        text.append(name).append(1, '=').append(value);
    }
}

// Reads the kept facts into `facts`; `pairs` is room the caller keeps from one call to the next.
bool ReadKeptFacts(std::string_view text, FactList& facts, std::vector<FactList::ViewPair>& pairs)
{
    pairs.clear();
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find(' ');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (pair.empty())
            continue;
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == pair.size() || !IsPlainName(pair.substr(0, eq)))
            return false;
        pairs.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    facts = FactList(pairs.data(), pairs.size());
    return true;
}

bool FiniteWithin(const PMMatrix& m)
{
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v) || std::fabs(v) > kMaxDocumentCoordinate)
            return false;
    return true;
}

// Reads the whole text as a number, as std::from_chars does. A whole number of up to 15
// digits (most coordinates) is read digit by digit: it is exact in a double either way.
bool ParseNumber(std::string_view text, double& v)
{
    const char* const end = text.data() + text.size();
    const bool negative = !text.empty() && text[0] == '-';
    const char* const digits = text.data() + (negative ? 1 : 0);
    if (digits != end && end - digits <= 15) {
        uint64_t n = 0;
        const char* at = digits;
        for (; at != end && *at >= '0' && *at <= '9'; ++at)
            n = n * 10 + static_cast<uint64_t>(*at - '0');
        if (at == end) {
            v = negative ? -static_cast<double>(n) : static_cast<double>(n);
            return true;
        }
    }
    auto res = std::from_chars(text.data(), end, v);
    return res.ec == std::errc() && res.ptr == end;
}

// Reads a text of one to ten decimal digits and nothing else as it stands, as nearly every
// UID is written; false for any other text (or none).
bool PlainDigits(const char* text, uint64_t& value)
{
    if (text == nullptr)
        return false;
    value = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9' && at - text < 10; ++at)
        value = value * 10 + static_cast<uint64_t>(*at - '0');
    return *at == 0 && at != text;
}

// The questions the reader asks of a node, of Mini-XML's tree and of the quick parser's
// alike. The line of an element's start tag rides on the element itself (0: not known).
inline bool IsElement(mxml_node_t* n) { return mxmlGetType(n) == MXML_ELEMENT; }
inline bool IsElement(DocumentNode* n) { return n->element; }
inline bool IsText(mxml_node_t* n) { return mxmlGetType(n) == MXML_OPAQUE; }
inline bool IsText(DocumentNode* n) { return !n->element; }
inline const char* NameOf(mxml_node_t* n) { return mxmlGetElement(n); }
inline const char* NameOf(DocumentNode* n) { return n->element ? n->name : nullptr; }
inline const char* TextOf(mxml_node_t* n) { return mxmlGetOpaque(n); }
inline const char* TextOf(DocumentNode* n) { return n->element ? nullptr : n->name; }
inline mxml_node_t* FirstChild(mxml_node_t* n) { return mxmlGetFirstChild(n); }
inline DocumentNode* FirstChild(DocumentNode* n) { return n->firstChild; }
inline mxml_node_t* NextSibling(mxml_node_t* n) { return mxmlGetNextSibling(n); }
inline DocumentNode* NextSibling(DocumentNode* n) { return n->next; }
inline mxml_node_t* ParentOf(mxml_node_t* n) { return mxmlGetParent(n); }
inline DocumentNode* ParentOf(DocumentNode* n) { return n->parent; }
inline int AttrCount(mxml_node_t* n) { return mxmlElementGetAttrCount(n); }
inline int AttrCount(DocumentNode* n) { return static_cast<int>(n->attrCount); }
inline const char* AttrAt(mxml_node_t* n, int k, const char** name) { return mxmlElementGetAttrByIndex(n, k, name); }
inline const char* AttrAt(DocumentNode* n, int k, const char** name)
{
    const DocumentTree::Attribute& a = n->tree->AttrsOf(n)[k];
    *name = a.name;
    return a.value;
}
inline const char* AttrNamed(mxml_node_t* n, const char* name) { return mxmlElementGetAttr(n, name); }
inline const char* AttrNamed(DocumentNode* n, const char* name)
{
    // Most names asked about differ from each of the element's in their first letter.
    const DocumentTree::Attribute* a = n->tree->AttrsOf(n);
    for (uint32_t k = 0; k < n->attrCount; ++k)
        if (a[k].name[0] == name[0] && strcmp(a[k].name, name) == 0)
            return a[k].value;
    return nullptr;
}
inline long LineOf(mxml_node_t* n) { return static_cast<long>(reinterpret_cast<intptr_t>(mxmlGetUserData(n))); }
inline long LineOf(DocumentNode* n) { return n->line; }
inline void SetLine(mxml_node_t* n, long line) { mxmlSetUserData(n, reinterpret_cast<void*>(static_cast<intptr_t>(line))); }
inline void SetLine(DocumentNode* n, long line) { n->line = line; }
// Whether a value or text of the node may hold a control character XML refuses: the quick
// parser refuses every text that holds one, written as it is or as a reference.
inline bool MayHoldControls(mxml_node_t*) { return true; }
inline bool MayHoldControls(DocumentNode*) { return false; }
// Keeps a node the parser would otherwise free or drop once it is handed on.
inline void Keep(mxml_node_t* n) { mxmlRetain(n); }
inline void Keep(DocumentNode* n) { n->kept = true; }

template <class Node>
class Reader {
public:
    explicit Reader(Database& db) : mDb(db) {}
    // Reads the document from its whole tree.
    bool Read(Node* root);
    // The steps Read takes, for a reader that is handed the document a piece at a time as
    // it is parsed: the document element with its attributes, then each layer list, each
    // spread or story of a list of them, and each other part, in the file's order, then the
    // references between them.
    bool Begin(Node* root);
    // Objects the file does not number take UIDs from above `highest`.
    void NumberAbove(UID highest) { mDb.SetNextUID(highest < INT32_MAX ? highest + 1 : highest); }
    bool ReadLayers(Node* layers);
    bool ReadListed(Node* node, Node* list);
    bool ReadPart(Node* part, Node* root);
    bool Finish();
    // The lists whose items ReadListed reads.
    static bool IsList(Node* node);
    // The next UID the document element names (2 when it names none).
    UID NamedNextUID() const { return mNextUID; }
    // Whether the reader gave any object a UID the file does not name.
    bool NumberedAny() const { return mNumberedAny; }
    // Forgets the listed element, before elements are deleted.
    void ForgetListed() { mListed = nullptr; }
    std::string error;

private:
    // Fails at the line of the element's start tag.
    bool Fail(Node* node, const std::string& what) { return FailAt(LineOf(node), what); }
    bool FailAt(long line, const std::string& what)
    {
        if (error.empty())
            error = LineError(line, what);
        return false;
    }
    bool NotAllowed(Node* child, Node* parent);
    // The attribute's value, null when the element has none. The reader asks an element for
    // each attribute it may have, most of them absent: its attributes are listed once, when
    // it is first asked about, and looked up in that list, by first letter before the name.
    const char* AttrValue(Node* node, const char* name)
    {
        if constexpr (std::is_same_v<Node, DocumentNode>)
            return AttrNamed(node, name);  // listed by the quick parser already
        if (node != mListed) {
            mListed = node;
            mListedAttrs.clear();
            for (int k = 0, n = AttrCount(node); k < n; ++k) {
                const char* attrName = nullptr;
                const char* value = AttrAt(node, k, &attrName);
                if (attrName != nullptr && value != nullptr)
                    mListedAttrs.emplace_back(attrName, value);
            }
        }
        for (const auto& [attrName, value] : mListedAttrs)
            if (attrName[0] == name[0] && strcmp(attrName, name) == 0)
                return value;
        return nullptr;
    }
    // The attribute's text while the tree lives; present tells whether the element has it.
    bool AttrText(Node* node, const char* name, std::string_view& out, bool& present, bool required);
    bool Attr(Node* node, const char* name, std::string& out, bool required);
    // An attribute that may be missing, empty then.
    bool Text(Node* node, const char* name, std::string_view& out)
    {
        bool present = false;
        return AttrText(node, name, out, present, false);
    }
    bool Number(Node* node, const char* name, double& out, bool required);
    bool Int(Node* node, const char* name, long long lo, long long hi, long long& out, bool required);
    bool Flag(Node* node, const char* name, bool& out);
    bool Hex(Node* node, const char* name, const std::string& hex, std::vector<uint8_t>& bytes);
    bool Uid(Node* node, const char* name, UID& out, bool required);
    bool NewObject(Node* node, ClassID cls, UID& uid);
    bool ReadSpread(Node* node, bool master);
    bool ReadPage(Node* node, UID spread);
    bool ReadItem(Node* node, UID spread, UID parentGroup);
    bool ReadImage(Node* node, UID frame);
    bool InnerAndMatrix(Node* node, std::string_view innerText, std::string_view matrixText, Object& o);
    bool ReadStory(Node* node);
    bool ReadExt(Node* node);
    bool ReadSection(Node* node);
    bool ReadSwatch(Node* node);
    bool CheckReferences();

    std::set<std::string> mSwatchNames;
    // Sections are checked once everything is read, by the line of their element, since
    // the elements are freed as soon as they are read.
    std::vector<std::pair<long, Section>> mSections;
    // A reference checked once everything is read; it keeps its element's line, not the
    // element, since spreads and stories are freed as soon as they are read.
    struct Reference {
        long line;
        UID from;
        UID to;
        const char* what;
    };

    Database& mDb;
    std::vector<Reference> mStoryRefs, mMasterRefs, mExts, mOverrideRefs;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> mExtData;  // one for each of mExts
    UID mNextUID = 2;
    bool mNumberedAny = false;
    // Room for the name/value pairs of one element, kept from one element to the next.
    std::vector<FactList::ViewPair> mPairs;
    // The kept facts of the link read last and their text: links mostly keep the same facts
    // as the link before them, which are then copied instead of read again.
    std::string mLastKeptText;
    FactList mLastKept;
    // The element whose attributes AttrValue listed last, and the list.
    Node* mListed = nullptr;
    std::vector<std::pair<const char*, const char*>> mListedAttrs;
};

// An element child, not a comment or processing instruction.
template <class Node>
bool IsElementChild(Node* c)
{
    if (!IsElement(c))
        return false;
    const char* name = NameOf(c);
    return name == nullptr || (name[0] != '!' && name[0] != '?');
}

template <class Node>
std::vector<Node*> ElementChildren(Node* node)
{
    std::vector<Node*> out;
    for (Node* c = FirstChild(node); c != nullptr; c = NextSibling(c))
        if (IsElementChild(c))
            out.push_back(c);
    return out;
}

// The element children of a node walked in place, with no list made of them: for loops
// that delete no child (ElementChildren is for those that do).
template <class Node>
class ElementsOf {
public:
    class iterator {
    public:
        explicit iterator(Node* at) : mAt(at) {}
        Node* operator*() const { return mAt; }
        iterator& operator++()
        {
            mAt = Skip(NextSibling(mAt));
            return *this;
        }
        bool operator!=(const iterator& other) const { return mAt != other.mAt; }

    private:
        Node* mAt;
    };
    explicit ElementsOf(Node* parent) : mFirst(Skip(FirstChild(parent))) {}
    iterator begin() const { return iterator(mFirst); }
    iterator end() const { return iterator(nullptr); }

private:
    static Node* Skip(Node* c)
    {
        while (c != nullptr && !IsElementChild(c))
            c = NextSibling(c);
        return c;
    }
    Node* mFirst;
};

// Whether the element is named name; most names asked about differ from the element's in
// their first letter, which is compared before the rest.
template <class Node>
bool Is(Node* node, const char* name)
{
    const char* n = NameOf(node);
    return n != nullptr && n[0] == name[0] && strcmp(n, name) == 0;
}

template <class Node>
bool Reader<Node>::NotAllowed(Node* child, Node* parent)
{
    return Fail(child, std::string("<") + NameOf(child) + "> is not allowed in <" + NameOf(parent) + ">");
}

template <class Node>
bool Reader<Node>::AttrText(Node* node, const char* name, std::string_view& out, bool& present, bool required)
{
    const char* v = AttrValue(node, name);
    present = v != nullptr;
    if (v == nullptr) {
        if (required)
            return Fail(node, std::string("<") + NameOf(node) + "> needs the attribute " + name);
        return true;
    }
    const std::string_view text(v);
    if (MayHoldControls(node) && HasControlCharacter(text))
        return Fail(node, std::string(name) + " holds a control character");
    out = text;
    return true;
}

template <class Node>
bool Reader<Node>::Attr(Node* node, const char* name, std::string& out, bool required)
{
    std::string_view text;
    bool present = false;
    if (!AttrText(node, name, text, present, required))
        return false;
    if (present)
        out = text;
    return true;
}

template <class Node>
bool Reader<Node>::Number(Node* node, const char* name, double& out, bool required)
{
    std::string_view text;
    bool present = false;
    if (!AttrText(node, name, text, present, required))
        return false;
    if (!present)
        return true;
    double v = 0;
    if (!ParseNumber(text, v) || !std::isfinite(v) || std::fabs(v) > kMaxDocumentCoordinate)
        return Fail(node, std::string(name) + " is not a number: \"" + std::string(text) + "\"");
    out = v;
    return true;
}

template <class Node>
bool Reader<Node>::Int(Node* node, const char* name, long long lo, long long hi, long long& out, bool required)
{
    // An absent value that may be missing leaves out as it is; a value of plain digits
    // within the range, as nearly every one is, is taken as it stands: it holds no control
    // character and reads as it would below.
    const char* value = AttrValue(node, name);
    if (value == nullptr && !required)
        return true;
    if (uint64_t plain = 0;
        PlainDigits(value, plain) && static_cast<long long>(plain) >= lo && static_cast<long long>(plain) <= hi) {
        out = static_cast<long long>(plain);
        return true;
    }
    std::string_view text;
    bool present = false;
    if (!AttrText(node, name, text, present, required))
        return false;
    if (!present)
        return true;
    long long v = 0;
    int base = 10;
    const char* start = text.data();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start += 2;
    }
    auto res = std::from_chars(start, text.data() + text.size(), v, base);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || start == text.data() + text.size() || v < lo || v > hi)
        return Fail(node, std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                              ": \"" + std::string(text) + "\"");
    out = v;
    return true;
}

template <class Node>
bool Reader<Node>::Flag(Node* node, const char* name, bool& out)
{
    long long v = out ? 1 : 0;
    if (!Int(node, name, 0, 1, v, false))
        return false;
    out = v != 0;
    return true;
}

template <class Node>
bool Reader<Node>::Uid(Node* node, const char* name, UID& out, bool required)
{
    long long v = out;
    if (!Int(node, name, 1, INT32_MAX, v, required))
        return false;
    out = static_cast<UID>(v);
    return true;
}

template <class Node>
bool Reader<Node>::NewObject(Node* node, ClassID cls, UID& uid)
{
    uid = kInvalidUID;
    // A UID of plain digits is taken as it stands; any other is read as any whole number is,
    // with its errors.
    uint64_t id = 0;
    if (PlainDigits(AttrValue(node, "uid"), id) && id >= 1 && id <= INT32_MAX)
        uid = static_cast<UID>(id);
    else if (!Uid(node, "uid", uid, true))
        return false;
    if (uid == Database::kRootUID || mDb.NewUIDAt(uid, cls) != kSuccess)
        return Fail(node, "uid " + std::to_string(uid) + " is used twice");
    return true;
}

template <class Node>
bool Reader<Node>::ReadLayers(Node* layers)
{
    for (Node* node : ElementsOf(layers)) {
        if (!Is(node, "layer"))
            return NotAllowed(node, layers);
        UID uid;
        if (!NewObject(node, kDocumentLayerClass, uid))
            return false;
        Object* o = mDb.Get(uid);
        if (!Attr(node, "name", o->name, true) || !Flag(node, "visible", o->visible) || !Flag(node, "locked", o->locked))
            return false;
        mDb.Root().layers.push_back(uid);
    }
    return true;
}

// Hands each of the numbers apart by blanks in text to take, at most 64 of them; false at
// the first that is not a number within bounds, once those before it were handed on.
template <typename Take>
bool ForEachNumber(std::string_view text, Take&& take)
{
    size_t i = 0, count = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        // Numbers are short: their end is looked for byte by byte.
        size_t j = i + 1;
        while (j < text.size() && text[j] != ' ')
            ++j;
        double v = 0;
        if (!ParseNumber(text.substr(i, j - i), v) || !std::isfinite(v) || std::fabs(v) > kMaxDocumentCoordinate || count >= 64)
            return false;
        take(v);
        ++count;
        i = j;
    }
    return true;
}

std::vector<double> SplitNumbers(std::string_view text, bool* ok)
{
    std::vector<double> out;
    *ok = ForEachNumber(text, [&out](double v) { out.push_back(v); });
    return out;
}

// Exactly N numbers, read into out.
template <size_t N>
bool ReadNumbers(std::string_view text, double (&out)[N])
{
    size_t n = 0;
    bool ok = ForEachNumber(text, [&](double v) {
        if (n < N)
            out[n] = v;
        ++n;
    });
    return ok && n == N;
}

template <class Node>
bool Reader<Node>::ReadSpread(Node* node, bool master)
{
    UID spread;
    if (!NewObject(node, master ? kMasterSpreadClass : kSpreadClass, spread))
        return false;
    Object* s = mDb.Get(spread);
    if (master && !Attr(node, "name", s->name, true))
        return false;
    (master ? mDb.Root().masterSpreads : mDb.Root().spreads).push_back(spread);
    // Spread layers keep their UIDs when the file names them, else they are made anew.
    std::string text;
    if (!Attr(node, "spreadLayers", text, false))
        return false;
    const std::vector<UID>& layers = mDb.Root().layers;
    if (AttrNamed(node, "spreadLayers") != nullptr) {
        bool ok;
        std::vector<double> ids = SplitNumbers(text, &ok);
        if (!ok || ids.size() != layers.size())
            return Fail(node, "spreadLayers must name one UID per document layer");
        for (size_t k = 0; k < ids.size(); ++k) {
            double id = ids[k];
            if (id < 2 || id > INT32_MAX || id != std::floor(id) || mDb.NewUIDAt(static_cast<UID>(id), kSpreadLayerClass) != kSuccess)
                return Fail(node, "spread layer uid " + std::to_string(static_cast<long long>(id)) + " is taken or invalid");
            mDb.Get(static_cast<UID>(id))->layer = layers[k];
            AttachChild(mDb, spread, static_cast<UID>(id));
        }
    } else {
        mNumberedAny = mNumberedAny || !layers.empty();
        for (UID layer : layers) {
            UID sl = mDb.NewUID(kSpreadLayerClass);
            if (sl == kInvalidUID)
                return Fail(node, "too many objects");
            mDb.Get(sl)->layer = layer;
            AttachChild(mDb, spread, sl);
        }
    }
    for (Node* child : ElementsOf(node)) {
        bool ok = Is(child, "page") ? ReadPage(child, spread)
                  : Is(child, "frame") || Is(child, "group") ? ReadItem(child, spread, kInvalidUID)
                                                              : NotAllowed(child, node);
        if (!ok)
            return false;
    }
    return true;
}

template <class Node>
bool Reader<Node>::ReadPage(Node* node, UID spread)
{
    UID page;
    if (!NewObject(node, kPageClass, page))
        return false;
    Object* p = mDb.Get(page);
    p->parent = spread;
    mDb.Get(spread)->pages.push_back(page);
    if (!Number(node, "w", p->width, true) || !Number(node, "h", p->height, true) || !Attr(node, "name", p->name, false))
        return false;
    if (p->width <= 0 || p->height <= 0)
        return Fail(node, "a page needs a positive width and height");
    std::string text;
    if (!Attr(node, "margins", text, false))
        return false;
    if (!text.empty()) {
        double m[4];
        if (!ReadNumbers(text, m))
            return Fail(node, "margins need four numbers: top left bottom right");
        p->margins = {m[0], m[1], m[2], m[3]};
    }
    UID master = kInvalidUID;
    long long index = 0;
    if (!Uid(node, "master", master, false) || !Int(node, "masterIndex", 0, 9999, index, false))
        return false;
    p->master = master;
    p->masterIndex = static_cast<int32_t>(index);
    if (master != kInvalidUID)
        mMasterRefs.push_back({LineOf(node), page, master, "master"});
    return true;
}

template <class Node>
bool Reader<Node>::ReadItem(Node* node, UID spread, UID parentGroup)
{
    bool frame = Is(node, "frame");
    UID uid;
    if (!NewObject(node, frame ? kGraphicFrameClass : kGroupClass, uid))
        return false;
    UID layer = kInvalidUID;
    UID parent = parentGroup;
    if (parentGroup == kInvalidUID) {
        if (!Uid(node, "layer", layer, true))
            return false;
        parent = SpreadLayerOf(mDb, spread, layer);
        if (parent == kInvalidUID)
            return Fail(node, "layer " + std::to_string(layer) + " is not a document layer");
    }
    Object* o = mDb.Get(uid);
    o->layer = parentGroup == kInvalidUID ? layer : kInvalidUID;
    if (frame) {
        double stroke = 0;
        long long columns = 1, capacity = 0;
        UID story = kInvalidUID, overrides = kInvalidUID;
        std::string_view innerText, matrixText;
        if (!Number(node, "stroke", stroke, false) || !Int(node, "columns", 1, 99, columns, false) || !Uid(node, "story", story, false) ||
            !Int(node, "columnCapacity", 0, INT32_MAX, capacity, false) || !Uid(node, "overrides", overrides, false) ||
            !Text(node, "inner", innerText) || !Text(node, "matrix", matrixText))
            return false;
        if (!innerText.empty() && !matrixText.empty()) {
            // The exact form; `bounds` and `rotation` beside it only say the same for people.
            if (!InnerAndMatrix(node, innerText, matrixText, *o))
                return false;
        } else {
            std::string_view text;
            bool present = false;
            double rotation = 0;
            double b[4];
            if (!AttrText(node, "bounds", text, present, true) || !Number(node, "rotation", rotation, false))
                return false;
            if (!ReadNumbers(text, b) || b[2] < b[0] || b[3] < b[1])
                return Fail(node, "bounds need four numbers: top left bottom right");
            PMReal w = b[3] - b[1], h = b[2] - b[0];
            o->inner = {-w / 2, -h / 2, w / 2, h / 2};
            // A frame without a rotation, as most are, is placed by the translation alone:
            // what a turn of 0 degrees followed by it gives, signed zeros included.
            const PMReal cx = (b[1] + b[3]) / 2, cy = (b[0] + b[2]) / 2;
            const PMMatrix place = rotation == 0 ? PMMatrix::Translation(0.0 + cx, 0.0 + cy)
                                                 : PMMatrix::Rotation(rotation).Then(PMMatrix::Translation(cx, cy));
            o->toParent = place.Then(InnerToPasteboard(mDb, parent).Inverse());
            if (!FiniteWithin(o->toParent))
                return Fail(node, "the frame's place cannot be worked out from its group");
        }
        o->strokeWeight = stroke;
        o->columns = static_cast<int32_t>(columns);
        o->columnCapacity = static_cast<int32_t>(capacity);
        o->story = story;
        o->overrides = overrides;
        if (story != kInvalidUID)
            mStoryRefs.push_back({LineOf(node), uid, story, "story"});
        if (overrides != kInvalidUID)
            mOverrideRefs.push_back({LineOf(node), uid, overrides, "overrides"});
    } else {
        std::string_view text;
        if (!Text(node, "matrix", text))
            return false;
        if (!text.empty()) {
            double m[6];
            if (!ReadNumbers(text, m))
                return Fail(node, "matrix needs six numbers: a b c d tx ty");
            o->toParent = {m[0], m[1], m[2], m[3], m[4], m[5]};
        }
    }
    AttachChild(mDb, parent, uid);
    for (Node* child : ElementsOf(node)) {
        bool ok = Is(child, "frame") || Is(child, "group") ? ReadItem(child, spread, uid)
                  : frame && Is(child, "image")            ? ReadImage(child, uid)
                                                           : NotAllowed(child, node);
        if (!ok)
            return false;
    }
    return true;
}

template <class Node>
bool Reader<Node>::InnerAndMatrix(Node* node, std::string_view innerText, std::string_view matrixText, Object& o)
{
    double r[4], m[6];
    if (!ReadNumbers(innerText, r) || r[2] < r[0] || r[3] < r[1])
        return Fail(node, "inner needs four numbers: left top right bottom");
    if (!ReadNumbers(matrixText, m))
        return Fail(node, "matrix needs six numbers: a b c d tx ty");
    o.inner = {r[0], r[1], r[2], r[3]};
    o.toParent = {m[0], m[1], m[2], m[3], m[4], m[5]};
    return true;
}

template <class Node>
bool Reader<Node>::ReadImage(Node* node, UID frame)
{
    UID image;
    if (!NewObject(node, kImageClass, image))
        return false;
    Object* o = mDb.Get(image);
    // The picture's place in its frame; a file without it has the picture fill the frame.
    std::string_view innerText, matrixText;
    if (!Text(node, "inner", innerText) || !Text(node, "matrix", matrixText))
        return false;
    o->inner = mDb.Get(frame)->inner;
    if ((!innerText.empty() || !matrixText.empty()) && !InnerAndMatrix(node, innerText, matrixText, *o))
        return false;
    // Every other attribute but the UID is a declared fact, kept in its order.
    std::vector<FactList::ViewPair>& facts = mPairs;
    facts.clear();
    for (int k = 0, n = AttrCount(node); k < n; ++k) {
        const char* name = nullptr;
        const char* value = AttrAt(node, k, &name);
        if (name == nullptr || value == nullptr || strcmp(name, "uid") == 0 || strcmp(name, "inner") == 0 || strcmp(name, "matrix") == 0)
            continue;
        if (!IsPlainName(name))
            return Fail(node, "an image attribute needs a plain name (letters, digits, '-', '_', '.')");
        if (MayHoldControls(node) && HasControlCharacter(value))
            return Fail(node, std::string(name) + " holds a control character");
        facts.emplace_back(name, value);
    }
    o->facts = FactList(facts.data(), facts.size());
    AttachChild(mDb, frame, image);
    for (Node* child : ElementsOf(node)) {
        if (!Is(child, "link") || !mDb.Get(image)->children.empty())
            return Fail(child, "an image holds one <link> and nothing else");
        UID link;
        if (!NewObject(child, kLinkClass, link))
            return false;
        Object* l = mDb.Get(link);
        long long mtime = 0, state = 0;
        std::string data;
        std::string_view kept;
        bool present = false;
        if (!Attr(child, "path", l->path, true) || !Flag(child, "embedded", l->embedded) ||
            !Int(child, "mtime", INT64_MIN / 2, INT64_MAX / 2, mtime, false) || !Int(child, "state", 0, 2, state, false) ||
            !Attr(child, "data", data, false) || (!data.empty() && !Hex(child, "data", data, l->data)) || !AttrText(child, "facts", kept, present, false))
            return false;
        if (!kept.empty() && kept == mLastKeptText) {
            l->keptFacts = mLastKept;  // the same facts as the link read before
        } else {
            if (!ReadKeptFacts(kept, l->keptFacts, mPairs))
                return Fail(child, "facts holds name=value pairs with plain names, apart by blanks");
            mLastKeptText.assign(kept);
            mLastKept = l->keptFacts;
        }
        if (!l->data.empty() && !l->embedded)
            return Fail(child, "only an embedded link holds data");
        l->mtime = mtime;
        l->linkState = static_cast<int32_t>(state);
        AttachChild(mDb, image, link);
    }
    return true;
}

template <class Node>
bool Reader<Node>::ReadStory(Node* node)
{
    UID story;
    if (!NewObject(node, kStoryClass, story))
        return false;
    mDb.Root().stories.push_back(story);
    size_t anchors = 0, inlines = 0, ownedAnchors = 0;
    std::vector<std::pair<Node*, HiddenThread>> threads;
    for (Node* p : ElementsOf(node)) {
        if (Is(p, "inline")) {
            // An inline object holding one frame, anchored on the next anchor character.
            UID owned;
            if (!NewObject(p, kInlineClass, owned))
                return false;
            mDb.Get(owned)->parent = story;
            mDb.Get(story)->children.push_back(owned);
            ++inlines;
            std::vector<Node*> inner = ElementChildren(p);
            if (inner.size() != 1 || !Is(inner.front(), "frame"))
                return Fail(p, "an inline holds exactly one frame");
            if (!ReadItem(inner.front(), kInvalidUID, owned))
                return false;
            continue;
        }
        if (Is(p, "owned")) {
            // The owned item on the next owned-item anchor; without a uid the anchor has none.
            OwnedItem item;
            if (AttrNamed(p, "uid") != nullptr) {
                long long cls = 0;
                if (!Int(p, "class", 1, INT32_MAX, cls, true))
                    return false;
                if ((cls >= kDocumentClass && cls <= kStoryClass) || cls == kInlineClass)
                    return Fail(p, "an owned item cannot be of the host's own class " + std::to_string(cls));
                if (!NewObject(p, static_cast<ClassID>(cls), item.uid))
                    return false;
                item.cls = static_cast<ClassID>(cls);
                mDb.Get(item.uid)->parent = story;
            }
            mDb.Get(story)->ownedItems.push_back(item);
            continue;
        }
        if (Is(p, "thread")) {
            // A hidden thread, its characters in UTF-8 as hexadecimal digits.
            HiddenThread thread;
            std::string hex;
            std::vector<uint8_t> bytes;
            if (!Uid(p, "dictionary", thread.dictionary, true) || !Attr(p, "hex", hex, true) || !Hex(p, "hex", hex, bytes))
                return false;
            thread.text = UTF8ToWide(std::string(bytes.begin(), bytes.end()));
            threads.push_back({p, thread});
            continue;
        }
        if (!Is(p, "p"))
            return NotAllowed(p, node);
        Paragraph para;
        std::string tabs;
        if (!Attr(p, "style", para.style, false) || !Attr(p, "tabs", tabs, false))
            return false;
        bool tabsOk = true;
        for (double t : SplitNumbers(tabs, &tabsOk)) {
            tabsOk = tabsOk && t >= 0 && (para.tabStops.empty() || t > para.tabStops.back());
            para.tabStops.push_back(t);
        }
        if (!tabsOk)
            return Fail(p, "the paragraph's tab stops are not increasing positions");
        std::string text;
        for (Node* c = FirstChild(p); c != nullptr; c = NextSibling(c)) {
            if (IsText(c)) {
                const char* t = TextOf(c);
                if (t != nullptr && MayHoldControls(c) && HasControlCharacter(t))
                    return Fail(p, "a paragraph holds a control character");
                if (t != nullptr)
                    text += t;
            } else if (IsElement(c) && NameOf(c) != nullptr && Is(c, "anchor")) {
                text += WideToUTF8(WideString(1, kOwnedItemAnchor));
            } else if (IsElement(c) && NameOf(c) != nullptr && NameOf(c)[0] != '!') {
                return Fail(c, std::string("<") + NameOf(c) + "> is not allowed in a paragraph");
            }
        }
        para.text = UTF8ToWide(text);
        for (char16_t c : para.text) {
            anchors += c == kAnchorCharacter ? 1 : 0;
            ownedAnchors += c == kOwnedItemAnchor ? 1 : 0;
        }
        mDb.Get(story)->paragraphs.push_back(std::move(para));
    }
    if (anchors != inlines)
        return Fail(node, "the story has " + std::to_string(anchors) + " anchor characters and " + std::to_string(inlines) +
                              " inlines");
    Object* s = mDb.Get(story);
    if (!s->ownedItems.empty() && s->ownedItems.size() != ownedAnchors)
        return Fail(node, "the story has " + std::to_string(ownedAnchors) + " owned-item anchors and " +
                              std::to_string(s->ownedItems.size()) + " owned items");
    // Looked up in sets: a story may hold thousands of threads, each checked against all.
    std::set<UID> ownedUids;
    for (const OwnedItem& item : s->ownedItems)
        ownedUids.insert(item.uid);
    std::set<UID> threaded;
    for (const HiddenThread& before : s->threads)
        threaded.insert(before.dictionary);
    for (const auto& [threadNode, thread] : threads) {
        if (!threaded.insert(thread.dictionary).second)
            return Fail(threadNode, "dictionary " + std::to_string(thread.dictionary) + " has two threads");
        if (ownedUids.count(thread.dictionary) == 0)
            return Fail(threadNode, "dictionary " + std::to_string(thread.dictionary) + " is no owned item of the story");
        s->threads.push_back(thread);
    }
    return true;
}

template <class Node>
bool Reader<Node>::Hex(Node* node, const char* name, const std::string& hex, std::vector<uint8_t>& bytes)
{
    if (hex.size() % 2 != 0)
        return Fail(node, std::string(name) + " needs two digits per byte");
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (size_t k = 0; k < hex.size(); k += 2) {
        int hi = digit(hex[k]), lo = digit(hex[k + 1]);
        if (hi < 0 || lo < 0)
            return Fail(node, std::string(name) + " holds a character that is not a hexadecimal digit");
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

template <class Node>
bool Reader<Node>::ReadExt(Node* node)
{
    UID owner = kInvalidUID;
    long long impl = 0;
    std::string hex;
    if (!Uid(node, "owner", owner, true) || !Int(node, "impl", 0, UINT32_MAX, impl, true) || !Attr(node, "hex", hex, true))
        return false;
    std::vector<uint8_t> bytes;
    if (!Hex(node, "hex", hex, bytes))
        return false;
    mExts.push_back({LineOf(node), owner, owner, "owner"});
    mExtData.push_back({static_cast<uint32_t>(impl), std::move(bytes)});
    return true;
}

template <class Node>
bool Reader<Node>::ReadSection(Node* node)
{
    Section section;
    long long start = 0, style = 0;
    if (!Uid(node, "page", section.startPage, true) || !Int(node, "start", 0, 999999, start, false) ||
        !Attr(node, "prefix", section.prefix, false) || !Attr(node, "marker", section.marker, false) ||
        !Flag(node, "showPrefix", section.showPrefix) ||
        !Int(node, "style", kArabicNumbers, kLowerLetters, style, false))
        return false;
    section.startNumber = static_cast<int32_t>(start);
    section.style = static_cast<int32_t>(style);
    mSections.push_back({LineOf(node), section});
    return true;
}

template <class Node>
bool Reader<Node>::ReadSwatch(Node* node)
{
    Swatch swatch;
    long long model = 0;
    std::string values;
    if (!Attr(node, "name", swatch.name, true) || !Int(node, "model", 0, 4, model, true) || !Attr(node, "values", values, false))
        return false;
    swatch.model = static_cast<int32_t>(model);
    bool ok = true;
    if (!values.empty())
        swatch.values = SplitNumbers(values, &ok);
    if (mSwatchNames.empty())
        for (const Swatch& builtIn : AllSwatches(mDb))
            mSwatchNames.insert(builtIn.name);
    if (!ok || !SwatchFits(swatch) || !mSwatchNames.insert(swatch.name).second)
        return Fail(node, "swatch \"" + swatch.name + "\" is taken or its values do not fit its model");
    mDb.Root().swatches.push_back(swatch);
    return true;
}

template <class Node>
bool Reader<Node>::CheckReferences()
{
    // Sections go in page order, one per start page.
    std::map<UID, size_t> pageIndex;
    std::vector<UID> pages = AllPages(mDb);
    for (size_t k = 0; k < pages.size(); ++k)
        pageIndex[pages[k]] = k;
    std::map<size_t, Section> ordered;
    for (const auto& [line, section] : mSections) {
        auto at = pageIndex.find(section.startPage);
        if (at == pageIndex.end())
            return FailAt(line, "section page " + std::to_string(section.startPage) + " is not a document page");
        if (!ordered.emplace(at->second, section).second)
            return FailAt(line, "two sections start on page " + std::to_string(section.startPage));
    }
    for (const auto& [index, section] : ordered)
        mDb.Root().sections.push_back(section);
    for (const Reference& r : mStoryRefs)
        if (mDb.GetClass(r.to) != kStoryClass)
            return FailAt(r.line, "story " + std::to_string(r.to) + " does not exist");
    for (const Reference& r : mOverrideRefs)
        if (!IsPageItem(mDb, r.to) || mDb.GetClass(GetSpread(mDb, r.to)) != kMasterSpreadClass)
            return FailAt(r.line, "overrides " + std::to_string(r.to) + " is not a master item");
    for (const Reference& r : mMasterRefs) {
        const Object* m = mDb.Get(r.to);
        if (m == nullptr || m->cls != kMasterSpreadClass)
            return FailAt(r.line, "master " + std::to_string(r.to) + " is not a master spread");
        if (mDb.Get(r.from)->masterIndex >= static_cast<int32_t>(m->pages.size()))
            return FailAt(r.line, "masterIndex is beyond the master spread's pages");
    }
    for (size_t k = 0; k < mExtData.size(); ++k) {
        const long line = mExts[k].line;
        if (!mDb.Exists(mExts[k].from))
            return FailAt(line, "ext owner " + std::to_string(mExts[k].from) + " does not exist");
        Object* o = mDb.Get(mExts[k].from);
        if (o->extensions.count(mExtData[k].first) != 0)
            return FailAt(line, "the same plug-in data is given twice for one object");
        o->extensions[mExtData[k].first] = mExtData[k].second;
    }
    return true;
}

// Raises highest to the UIDs an element names (its own and its spread's layers').
template <class Node>
void RaiseToUIDsOf(Node* element, UID& highest)
{
    for (int k = 0, n = AttrCount(element); k < n; ++k) {
        const char* name = nullptr;
        const char* v = AttrAt(element, k, &name);
        if (v == nullptr || name == nullptr || (name[0] != 'u' && name[0] != 's') ||
            (strcmp(name, "uid") != 0 && strcmp(name, "spreadLayers") != 0))
            continue;
        // A UID of plain digits, as nearly every one is, is read as it stands.
        if (uint64_t id = 0; PlainDigits(v, id)) {
            if (id > static_cast<uint64_t>(highest) && id <= INT32_MAX)
                highest = static_cast<UID>(id);
            continue;
        }
        ForEachNumber(v, [&highest](double number) {
            if (number > highest && number <= INT32_MAX)
                highest = static_cast<UID>(number);
        });
    }
}

template <class Node>
bool Reader<Node>::Begin(Node* root)
{
    if (!Is(root, "document"))
        return Fail(root, std::string("the document element must be <document>, not <") + NameOf(root) + ">");
    std::string decimal = ".";
    if (!Flag(root, "facing", mDb.Root().facingPages) || !Attr(root, "decimal", decimal, false))
        return false;
    if (decimal != "." && decimal != ",")
        return Fail(root, "decimal must be \".\" or \",\"");
    mDb.Root().decimal = decimal[0];
    long long nextUID = 2;
    if (!Int(root, "nextUID", 2, INT32_MAX, nextUID, false))
        return false;
    mNextUID = static_cast<UID>(nextUID);
    return true;
}

template <class Node>
bool Reader<Node>::IsList(Node* node)
{
    return Is(node, "masterSpreads") || Is(node, "spreads") || Is(node, "stories");
}

template <class Node>
bool Reader<Node>::ReadListed(Node* node, Node* list)
{
    if (Is(list, "stories"))
        return Is(node, "story") ? ReadStory(node) : NotAllowed(node, list);
    if (!Is(node, "spread"))
        return NotAllowed(node, list);
    return ReadSpread(node, Is(list, "masterSpreads"));
}

template <class Node>
bool Reader<Node>::ReadPart(Node* part, Node* root)
{
    if (Is(part, "ext"))
        return ReadExt(part);
    if (Is(part, "sections") || Is(part, "swatches")) {
        bool section = Is(part, "sections");
        for (Node* e : ElementsOf(part)) {
            if (!Is(e, section ? "section" : "swatch"))
                return NotAllowed(e, part);
            if (!(section ? ReadSection(e) : ReadSwatch(e)))
                return false;
        }
        return true;
    }
    return NotAllowed(part, root);
}

template <class Node>
bool Reader<Node>::Finish()
{
    if (!CheckReferences())
        return false;
    mDb.SetNextUID(mNextUID);
    return true;
}

template <class Node>
bool Reader<Node>::Read(Node* root)
{
    if (!Begin(root))
        return false;
    // Objects the file does not number themselves (spread layers of hand-written files)
    // get UIDs above every UID the file names.
    UID highest = 1;
    for (Node* n = mxmlWalkNext(root, root, MXML_DESCEND); n != nullptr; n = mxmlWalkNext(n, root, MXML_DESCEND))
        if (IsElement(n))
            RaiseToUIDsOf(n, highest);
    NumberAbove(highest);

    std::vector<Node*> parts = ElementChildren(root);
    // Layers come first so spreads can refer to them wherever they stand in the file.
    for (Node* s : parts)
        if (Is(s, "layers") && !ReadLayers(s))
            return false;
    for (Node* s : parts) {
        if (Is(s, "layers"))
            continue;
        if (!IsList(s)) {
            if (!ReadPart(s, root))
                return false;
            continue;
        }
        // Each spread and story is freed once read, so that the tree and the objects
        // made from it are not held whole at the same time.
        for (Node* item : ElementChildren(s)) {
            if (!ReadListed(item, s))
                return false;
            ForgetListed();
            mxmlDelete(item);
        }
    }
    return Finish();
}

// Mini-XML reports through one process-wide callback.
std::string& MxmlMessage()
{
    static std::string message;
    return message;
}

void KeepMxmlMessage(const char* message)
{
    MxmlMessage() = message == nullptr ? "" : message;
}

void MakeEmpty(Database& db)
{
    DatabaseContent empty;
    empty.objects[Database::kRootUID].cls = kDocumentClass;
    db.Restore(empty);
}

// --- writing ---

// A number below 100000 and at least 0.001 from zero that has at most four decimals: its
// digits with the point, written by hand; at as it was when it has more decimals. Taken
// with the fewest decimals n / 10^k reads back to v from, these are the fewest digits that
// read back to it (an n with more would have read back with fewer decimals, and only one n
// is near enough to v for each k), and for such numbers the plain form is never longer
// than the exponent form, so they are what the general search writes.
char* PutFewDecimals(char* at, char* end, double v)
{
    if (!(std::fabs(v) >= 0.001 && std::fabs(v) < 100000) || end - at < 16)
        return at;
    long scale = 10;
    for (int k = 1; k <= 4; ++k, scale *= 10) {
        const long n = std::lround(v * static_cast<double>(scale));
        // Both are exact in a double, so the quotient is the double the digits read back to.
        if (static_cast<double>(n) / static_cast<double>(scale) != v)
            continue;
        unsigned long magnitude = n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
        if (n < 0)
            *at++ = '-';
        at = std::to_chars(at, end, magnitude / static_cast<unsigned long>(scale)).ptr;
        *at++ = '.';
        unsigned long fraction = magnitude % static_cast<unsigned long>(scale);
        for (int d = k; d-- > 0;) {
            at[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        return at + k;
    }
    return at;
}

// One number as the shortest text that reads back to it; no "-0". A whole number below
// 100000 is written as its digits, which is what the shortest form is for it (a longer
// one may turn into "1e+05"), and one of a few decimals as PutFewDecimals writes it, both
// without the general search for the shortest digits.
char* PutNumber(char* at, char* end, double v)
{
    if (v == 0)
        v = 0;
    if (v > -100000 && v < 100000 && v == static_cast<double>(static_cast<long>(v))) {
        auto res = std::to_chars(at, end, static_cast<long>(v));
        return res.ec == std::errc() ? res.ptr : at;
    }
    if (char* written = PutFewDecimals(at, end, v); written != at)
        return written;
    auto res = std::to_chars(at, end, v);
    return res.ec == std::errc() ? res.ptr : at;
}

// Numbers apart by blanks, as one attribute value; the text lives in the caller's buffer.
struct NumbersText {
    char text[6 * 32];
    size_t length = 0;
    std::string_view View() const { return {text, length}; }
};

// The texts of numbers the writer made since its last save began.
long gNumberTextsMadeInSave = 0;

template <size_t N>
NumbersText Nums(const double (&values)[N])
{
    static_assert(N <= 6, "room for six numbers");
    ++gNumberTextsMadeInSave;
    NumbersText out;
    char* at = out.text;
    char* const end = out.text + sizeof out.text - 1;
    for (double v : values) {
        if (at != out.text && at < end)
            *at++ = ' ';
        at = PutNumber(at, end, v);
    }
    out.length = static_cast<size_t>(at - out.text);
    return out;
}

NumbersText Num(double v)
{
    return Nums({v});
}

// The text of numbers an attribute is given, kept with the numbers: the next element of the
// same kind often gives the same numbers (a frame's inner bounds and rotation, an image's
// place), and their text is then used again instead of being written anew. Kept in more than
// one slot, chosen by the numbers, the texts of numbers that come back less often are kept
// too: the frames of a spread mostly stand where those of the spreads before it stood.
template <size_t N, size_t kSlots = 1>
class NumbersKept {
public:
    std::string_view Text(const double (&values)[N])
    {
        Slot& slot = mSlots[SlotOf(values)];
        if (!slot.kept || memcmp(values, slot.values, sizeof slot.values) != 0) {
            memcpy(slot.values, values, sizeof slot.values);
            slot.text = Nums(values);
            slot.kept = true;
        }
        return slot.text.View();
    }

private:
    static_assert((kSlots & (kSlots - 1)) == 0, "a power of two of slots");
    static size_t SlotOf(const double (&values)[N])
    {
        if constexpr (kSlots == 1) {
            return 0;
        } else {
            uint64_t hash = 0;
            for (double v : values) {
                uint64_t bits;
                memcpy(&bits, &v, sizeof bits);
                hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
            }
            // The top bits: those the products mix every bit of the numbers into (numbers of
            // few digits leave the low bits of their doubles, and so of the products, zero).
            return static_cast<size_t>(hash >> (64 - std::countr_zero(kSlots)));
        }
    }
    struct Slot {
        double values[N];
        NumbersText text;
        bool kept = false;
    };
    std::array<Slot, kSlots> mSlots{};
};

// A text up to its first zero byte: where the file's values and texts end.
std::string_view UpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// Numbers apart by blanks, as an attribute's value.
void NumbersAttr(XMLText& out, std::string_view name, const std::vector<PMReal>& values)
{
    out.BeginAttr(name);
    bool any = false;
    char buf[32];
    for (PMReal v : values) {
        if (any)
            out.Plain(' ');
        const size_t length = static_cast<size_t>(PutNumber(buf, buf + sizeof buf, v) - buf);
        out.Plain(buf, length);
        any = any || length > 0;
    }
    out.EndAttr();
}

// Bytes as an attribute's value of two hexadecimal digits a byte, the high digit first.
void HexAttr(XMLText& out, std::string_view name, const uint8_t* bytes, size_t count)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.BeginAttr(name);
    char chunk[256];
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        chunk[n++] = kHex[bytes[i] >> 4];
        chunk[n++] = kHex[bytes[i] & 15];
        if (n == sizeof chunk) {
            out.Plain(chunk, n);
            n = 0;
        }
    }
    out.Plain(chunk, n);
    out.EndAttr();
}

// A whole number as an attribute's value, in the text room the caller keeps.
std::string_view NumberText(char (&room)[24], long long v)
{
    return {room, static_cast<size_t>(std::to_chars(room, room + sizeof room, v).ptr - room)};
}

// An attribute as an image's attributes are gathered before they are written.
struct Attribute {
    std::string_view name, value;
};

// What the writer keeps from one element to the next, and from one save to the next on the
// same thread: the texts of numbers and of kept facts that the next element often has again,
// and room it fills anew for each element.
struct KeptTexts {
    NumbersKept<4, 64> frameBounds;
    NumbersKept<1> frameRotation;
    NumbersKept<4, 16> frameInner;
    NumbersKept<6, 64> frameMatrix;
    NumbersKept<4, 16> imageInner;
    NumbersKept<6, 16> imageMatrix;
    // The kept facts of the link written last, and their text with its entities: links
    // mostly keep the same facts as the link written before them.
    FactList linkFacts;
    std::string linkFactsText;
    bool linkFactsKept = false;
    std::string text;  // room for a text made on the way
    std::vector<Attribute> attributes;
};

// A save under way: the document, its text and what the writer keeps.
struct Writing {
    const Database& db;
    XMLText& out;
    KeptTexts& kept;
};

void WriteItem(Writing& w, UID uid, bool topLevel);

// The text of a link's kept facts, with its entities, up to its first zero byte.
std::string_view KeptFactsTextOf(KeptTexts& kept, const FactList& facts)
{
    if (!kept.linkFactsKept || !(facts == kept.linkFacts)) {
        KeptFactsText(facts, kept.text);
        kept.linkFactsText.clear();
        XMLText::AppendEscaped(kept.linkFactsText, UpToZero(kept.text));
        kept.linkFacts = facts;
        kept.linkFactsKept = true;
    }
    return kept.linkFactsText;
}

// An image's attributes: its UID, its place and its facts in their order, each name and
// value up to its first zero byte. A fact under a name given before it (the UID's, the
// place's or an earlier fact's) takes that attribute's value where it stands.
void WriteImageAttributes(Writing& w, const Object& o, UID uid)
{
    const PMMatrix& m = o.toParent;
    const std::string_view inner = w.kept.imageInner.Text({o.inner.left, o.inner.top, o.inner.right, o.inner.bottom});
    const std::string_view matrix = w.kept.imageMatrix.Text({m.a, m.b, m.c, m.d, m.tx, m.ty});
    if (o.facts.empty()) {
        w.out.NumberAttr("uid", uid);
        w.out.PlainAttr("inner", inner);
        w.out.PlainAttr("matrix", matrix);
        return;
    }
    std::vector<Attribute>& attributes = w.kept.attributes;
    attributes.clear();
    char uidText[24];
    attributes.push_back({"uid", NumberText(uidText, uid)});
    attributes.push_back({"inner", inner});
    attributes.push_back({"matrix", matrix});
    for (auto it = o.facts.begin(); it != o.facts.end(); ++it) {
        const FactList::ViewPair fact = it.View();
        const std::string_view name = UpToZero(fact.first), value = UpToZero(fact.second);
        auto same = std::find_if(attributes.begin(), attributes.end(), [name](const Attribute& a) { return a.name == name; });
        if (same != attributes.end())
            same->value = value;
        else
            attributes.push_back({name, value});
    }
    for (const Attribute& a : attributes)
        w.out.Attr(a.name, a.value);
}

void WriteImage(Writing& w, UID uid)
{
    XMLText& out = w.out;
    const Object* o = w.db.Get(uid);
    out.Start("image");
    WriteImageAttributes(w, *o, uid);
    for (UID child : o->children) {
        const Object* l = w.db.Get(child);
        if (l == nullptr || l->cls != kLinkClass)
            continue;
        out.Start("link");
        out.NumberAttr("uid", child);
        out.Attr("path", UpToZero(l->path));
        out.NumberAttr("embedded", l->embedded ? 1 : 0);
        out.NumberAttr("mtime", l->mtime);
        if (l->linkState != 0)
            out.NumberAttr("state", l->linkState);
        if (!l->data.empty())
            HexAttr(out, "data", l->data.data(), l->data.size());
        if (!l->keptFacts.empty())
            out.PlainAttr("facts", KeptFactsTextOf(w.kept, l->keptFacts));
        out.End("link");
    }
    out.End("image");
}

void WriteItem(Writing& w, UID uid, bool topLevel)
{
    const Database& db = w.db;
    XMLText& out = w.out;
    const Object* o = db.Get(uid);
    if (o == nullptr)
        return;
    bool frame = o->cls == kGraphicFrameClass;
    const std::string_view name = frame ? "frame" : "group";
    out.Start(name);
    out.NumberAttr("uid", uid);
    if (topLevel)
        out.NumberAttr("layer", ItemLayer(db, uid));
    if (frame) {
        // Bounds of the unrotated frame in the pasteboard and its rotation about the centre.
        PMMatrix pb = InnerToPasteboard(db, uid);
        PMPoint c = pb.Apply(o->inner.Center());
        PMReal width = o->inner.Width() * pb.XScale(), height = o->inner.Height() * pb.YScale();  // as the user sees it
        out.PlainAttr("bounds", w.kept.frameBounds.Text({c.y - height / 2, c.x - width / 2, c.y + height / 2, c.x + width / 2}));
        out.PlainAttr("rotation", w.kept.frameRotation.Text({pb.RotationAngle()}));
        out.PlainAttr("inner", w.kept.frameInner.Text({o->inner.left, o->inner.top, o->inner.right, o->inner.bottom}));
        const PMMatrix& m = o->toParent;
        out.PlainAttr("matrix", w.kept.frameMatrix.Text({m.a, m.b, m.c, m.d, m.tx, m.ty}));
        if (o->strokeWeight != 0)
            out.PlainAttr("stroke", Num(o->strokeWeight).View());
        if (o->story != kInvalidUID) {
            out.NumberAttr("columns", o->columns);
            out.NumberAttr("story", o->story);
            if (o->columnCapacity != 0)
                out.NumberAttr("columnCapacity", o->columnCapacity);
        }
        if (o->overrides != kInvalidUID)
            out.NumberAttr("overrides", o->overrides);
    } else if (!o->toParent.IsIdentity()) {
        const PMMatrix& m = o->toParent;
        out.PlainAttr("matrix", Nums({m.a, m.b, m.c, m.d, m.tx, m.ty}).View());
    }
    for (UID child : o->children) {
        if (db.GetClass(child) == kImageClass)
            WriteImage(w, child);
        else
            WriteItem(w, child, false);
    }
    out.End(name);
}

void WriteSpread(Writing& w, UID spread)
{
    const Database& db = w.db;
    XMLText& out = w.out;
    const Object* s = db.Get(spread);
    out.Start("spread");
    out.NumberAttr("uid", spread);
    if (s->cls == kMasterSpreadClass)
        out.Attr("name", UpToZero(s->name));
    out.BeginAttr("spreadLayers");
    char digits[24];
    for (size_t k = 0; k < s->children.size(); ++k) {
        if (k > 0)
            out.Plain(' ');
        const std::string_view layer = NumberText(digits, s->children[k]);
        out.Plain(layer.data(), layer.size());
    }
    out.EndAttr();
    for (UID page : s->pages) {
        const Object* p = db.Get(page);
        out.Start("page");
        out.NumberAttr("uid", page);
        if (!p->name.empty())
            out.Attr("name", UpToZero(p->name));
        out.PlainAttr("w", Num(p->width).View());
        out.PlainAttr("h", Num(p->height).View());
        if (!(p->margins == Margins()))
            out.PlainAttr("margins", Nums({p->margins.top, p->margins.left, p->margins.bottom, p->margins.right}).View());
        if (p->master != kInvalidUID) {
            out.NumberAttr("master", p->master);
            out.NumberAttr("masterIndex", p->masterIndex);
        }
        out.End("page");
    }
    for (UID item : TopLevelItems(db, spread))
        WriteItem(w, item, true);
    out.End("spread");
}

// A list of spreads, each written straight from its objects: nothing of a spread is held
// once it is written.
void WriteSpreads(Writing& w, std::string_view name, const std::vector<UID>& spreads)
{
    w.out.Start(name);
    for (UID spread : spreads)
        WriteSpread(w, spread);
    w.out.End(name);
}

// A paragraph: its text on its line as it is, an owned item's anchor as an <anchor/>
// (the XML reader drops U+FEFF from text); each run of text up to its first zero byte.
void WriteParagraph(Writing& w, const Paragraph& p)
{
    XMLText& out = w.out;
    out.Start("p", true);
    if (!p.style.empty())
        out.Attr("style", UpToZero(p.style));
    if (!p.tabStops.empty())
        NumbersAttr(out, "tabs", p.tabStops);
    std::string& utf8 = w.kept.text;
    size_t from = 0;
    while (from <= p.text.size()) {
        size_t anchor = std::min(p.text.find(kOwnedItemAnchor, from), p.text.size());
        if (anchor > from) {
            utf8.clear();
            AppendUTF8(utf8, p.text.data() + from, anchor - from);
            out.Text(UpToZero(utf8));
        }
        if (anchor < p.text.size()) {
            out.Start("anchor");
            out.End("anchor");
        }
        from = anchor + 1;
    }
    out.End("p");
}

// A story: its paragraphs, inline frames, owned items and hidden threads; the owned items
// written go into `written`.
void WriteStory(Writing& w, UID s, std::set<UID>& written)
{
    const Database& db = w.db;
    XMLText& out = w.out;
    out.Start("story");
    out.NumberAttr("uid", s);
    for (const Paragraph& p : db.Get(s)->paragraphs)
        WriteParagraph(w, p);
    for (UID owned : db.Get(s)->children) {
        if (db.GetClass(owned) != kInlineClass)
            continue;
        out.Start("inline");
        out.NumberAttr("uid", owned);
        for (UID frame : db.Get(owned)->children)
            WriteItem(w, frame, false);
        out.End("inline");
    }
    const Object* story = db.Get(s);
    bool anyOwned = false;
    for (const OwnedItem& item : story->ownedItems)
        anyOwned = anyOwned || db.Exists(item.uid);
    // One element for each anchor, whether an entry follows it yet or not.
    const size_t anchors = anyOwned ? OwnedItemAnchors(db, s).size() : 0;
    for (size_t k = 0; k < anchors; ++k) {
        const OwnedItem item = k < story->ownedItems.size() ? story->ownedItems[k] : OwnedItem();
        out.Start("owned");
        if (db.Exists(item.uid)) {
            char classText[16];
            snprintf(classText, sizeof classText, "0x%X", static_cast<unsigned>(item.cls));
            out.NumberAttr("uid", item.uid);
            out.PlainAttr("class", classText);
            written.insert(item.uid);
        }
        out.End("owned");
    }
    for (const HiddenThread& thread : story->threads) {
        if (written.count(thread.dictionary) == 0)
            continue;
        std::string utf8 = WideToUTF8(thread.text);
        out.Start("thread");
        out.NumberAttr("dictionary", thread.dictionary);
        HexAttr(out, "hex", reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
        out.End("thread");
    }
    out.End("story");
}

}  // namespace

namespace {

// The most elements of a document's XML held at once while it was last read.
long gMostElementsHeld = 0;

// Whether an element's name is that of a paragraph.
bool IsParagraphName(const char* name)
{
    return name != nullptr && name[0] == 'p' && name[1] == 0;
}

// A paragraph's text is the only text the reader looks at.
// (Mini-XML hands on ignored text as no node at all.)
template <class Node>
bool IsParagraphText(Node* node)
{
    Node* parent = node == nullptr ? nullptr : ParentOf(node);
    return IsParagraphName(parent == nullptr ? nullptr : NameOf(parent));
}

// Mini-XML hands each node to this as it reads; a node not retained here is freed at once.
// Every element is kept, and of the text only a paragraph's: the line breaks and indents
// between elements (and any other text outside paragraphs) are never kept in the tree.
void KeepNode(mxml_node_t* node, mxml_sax_event_t event, void*)
{
    if (event == MXML_SAX_ELEMENT_CLOSE)
        return;  // retained when it opened
    if (event == MXML_SAX_DATA && !IsParagraphText(node))
        return;
    mxmlRetain(node);
}

// The reader looks at no text but a paragraph's: elsewhere Mini-XML is told to ignore text,
// so that the line breaks and indents between elements make no node at all. Text there
// that is not whitespace still reaches the node callback, which drops it, and entities in
// it are checked all the same.
mxml_type_t TextTypeUnder(mxml_node_t* parent)
{
    const char* name = parent == nullptr ? nullptr : mxmlGetElement(parent);
    return IsParagraphName(name) ? MXML_OPAQUE : MXML_IGNORE;
}

std::string MxmlError()
{
    return MxmlMessage().empty() ? "the XML cannot be read" : MxmlMessage();
}

// Parses the whole text into one tree and reads the document from it.
std::string ReadWholeTree(const std::string& text, const std::vector<long>& startTagLines, Database& db)
{
    std::string err;
    // Loaded under a node of our own: Mini-XML forgets an element it made when it fails
    // inside it, and deleting the holder frees whatever was made.
    mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "holder");
    if (mxmlSAXLoadString(top, text.c_str(), TextTypeUnder, KeepNode, nullptr) == nullptr) {
        err = MxmlError();
    } else {
        // The elements in document order match the scan's start tags one to one.
        mxml_node_t* root = nullptr;
        size_t index = 0;
        for (mxml_node_t* n = mxmlWalkNext(top, top, MXML_DESCEND); n != nullptr; n = mxmlWalkNext(n, top, MXML_DESCEND)) {
            const char* name = mxmlGetType(n) == MXML_ELEMENT ? mxmlGetElement(n) : nullptr;
            if (name == nullptr || name[0] == '!' || name[0] == '?')
                continue;
            if (root == nullptr)
                root = n;
            long line = index < startTagLines.size() ? startTagLines[index] : 0;
            mxmlSetUserData(n, reinterpret_cast<void*>(static_cast<intptr_t>(line)));
            ++index;
        }
        gMostElementsHeld = static_cast<long>(index);
        if (root == nullptr) {
            err = "no document element";
        } else {
            Reader<mxml_node_t> reader(db);
            if (!reader.Read(root))
                err = reader.error;
        }
    }
    mxmlDelete(top);
    return err;
}

// Reads a document while Mini-XML parses it: each spread and story, and each other part of
// the document, is read as soon as its end tag is parsed and freed right after, so that the
// tree is never held whole and never walked. It reads what Reader::Read reads from the whole
// tree, in the same order, as long as no layer list follows another part (Read reads the
// layers first) and the spread layers a hand-written file leaves unnumbered get the UIDs Read
// gives them, those above the highest UID the file names: taken here as the UID below the
// document's next UID, and checked once every element is parsed. Where either fails, the
// caller reads the whole tree instead.
template <class Node>
class StreamedRead {
public:
    StreamedRead(Database& db, Node* top, const std::vector<long>& startTagLines)
        : mReader(db), mTop(top), mLines(startTagLines)
    {
    }
    // The callbacks of Mini-XML's loader and of the quick parser.
    static void OnMxmlNode(Node* node, mxml_sax_event_t event, void* self)
    {
        const Event e = event == MXML_SAX_DATA            ? kData
                        : event == MXML_SAX_ELEMENT_OPEN  ? kOpen
                        : event == MXML_SAX_ELEMENT_CLOSE ? kClose
                                                          : kOther;
        static_cast<StreamedRead*>(self)->Take(node, e);
    }
    static void OnTreeNode(Node* node, DocumentEvent event, void* self)
    {
        const Event e = event == DocumentEvent::kText ? kData : event == DocumentEvent::kOpen ? kOpen : kClose;
        static_cast<StreamedRead*>(self)->Take(node, e);
    }
    // Once the text is parsed: whether the document must be read from its whole tree instead.
    bool NeedsWholeTree() const { return mWholeTree || (mReader.NumberedAny() && mHighest != mAssumedHighest); }
    // Once the text is parsed: the error, empty when the document was read.
    std::string Finish()
    {
        if (!mRootSeen)
            return "no document element";
        if (!mFailed && mReader.Finish())
            return std::string();
        return mReader.error;
    }
    long MostElementsHeld() const { return mMostHeld; }
    // The holder of the document element, for a parser that makes it as it starts.
    bool HasTop() const { return mTop != nullptr; }
    void SetTop(Node* top) { mTop = top; }

private:
    // Where an element stands: the document element, a part of it, an item of a list of
    // spreads or stories, or anything inside those.
    enum Level { kRoot, kPart, kListed, kInner };
    // What the parser hands on: a text, an element's start or end, or anything else
    // (comments, declarations, CDATA sections).
    enum Event { kData, kOpen, kClose, kOther };
    Level LevelOf(Node* parent) const
    {
        if (parent == mTop)
            return kRoot;
        Node* grand = ParentOf(parent);
        if (grand == mTop)
            return kPart;
        return ParentOf(grand) == mTop && Reader<Node>::IsList(parent) ? kListed : kInner;
    }
    void Done(bool ok)
    {
        mFailed = mFailed || !ok;
        mReader.ForgetListed();
    }
    void Take(Node* node, Event event);

    Reader<Node> mReader;
    Node* mTop;
    const std::vector<long>& mLines;
    size_t mIndex = 0;  // of the next start tag
    bool mRootSeen = false;
    bool mFailed = false;     // nothing more is read
    bool mOtherRead = false;  // a part other than a layer list was reached
    bool mWholeTree = false;
    UID mHighest = 1, mAssumedHighest = 1;
    // Elements held now and at most; the count held before each element on the way down to
    // the one being parsed that is freed when it ends (the document element, a part, an item).
    long mHeld = 0, mMostHeld = 0;
    std::vector<long> mHeldBefore;
};

template <class Node>
void StreamedRead<Node>::Take(Node* node, Event event)
{
    if (event == kData) {
        if (IsParagraphText(node))
            Keep(node);
        return;
    }
    if (event != kOpen && event != kClose)
        return;  // comments, declarations and CDATA sections are let go at once
    const char* name = NameOf(node);
    if (name == nullptr || name[0] == '!' || name[0] == '?')
        return;
    Node* parent = ParentOf(node);
    const Level level = LevelOf(parent);
    if (event == kOpen) {
        long line = mIndex < mLines.size() ? mLines[mIndex] : 0;
        ++mIndex;
        SetLine(node, line);
        if (level != kRoot)  // as Read counts the UIDs of the elements below the document's
            RaiseToUIDsOf(node, mHighest);
        // Elements inside an item or part stay until it ends; it is read then and freed
        // with them, as Mini-XML frees an element nobody retained when it ends.
        if (level == kInner)
            Keep(node);
        else
            mHeldBefore.push_back(mHeld);
        mMostHeld = std::max(mMostHeld, ++mHeld);
        if (level == kRoot) {
            mRootSeen = true;
            Done(mReader.Begin(node));
            mAssumedHighest = mReader.NamedNextUID() - 1;
            mReader.NumberAbove(mAssumedHighest);
        }
        return;
    }
    if (level == kInner)
        return;
    mHeld = mHeldBefore.back();
    mHeldBefore.pop_back();
    if (level == kRoot || mWholeTree)
        return;
    if (level == kListed) {
        mOtherRead = true;
        if (!mFailed)
            Done(mReader.ReadListed(node, parent));
    } else if (Is(node, "layers")) {
        if (mOtherRead)
            mWholeTree = true;
        else if (!mFailed)
            Done(mReader.ReadLayers(node));
    } else if (!Reader<Node>::IsList(node)) {
        mOtherRead = true;
        if (!mFailed)
            Done(mReader.ReadPart(node, parent));
    }
}

// Reads the checked text through Mini-XML, each part as it is parsed, or from the whole tree
// where the file needs it; the error, empty when the document was read.
std::string ReadThroughMiniXML(const std::string& text, const ScanResult& scan, Database& db)
{
    std::string err;
    MxmlMessage().clear();
    mxmlSetErrorCallback(KeepMxmlMessage);
    bool wholeTree = false;
    mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "holder");
    StreamedRead<mxml_node_t> read(db, top, scan.startTagLines);
    if (mxmlSAXLoadString(top, text.c_str(), TextTypeUnder, StreamedRead<mxml_node_t>::OnMxmlNode, &read) == nullptr)
        err = MxmlError();
    else if (read.NeedsWholeTree())
        wholeTree = true;
    else
        err = read.Finish();
    gMostElementsHeld = read.MostElementsHeld();
    mxmlDelete(top);
    if (wholeTree) {
        MakeEmpty(db);
        err = ReadWholeTree(text, scan.startTagLines, db);
    }
    mxmlSetErrorCallback(nullptr);
    return err;
}

bool gQuickParserOff = false;
bool gReadQuickly = false;
// The most bytes a document file may hold, read or saved (the test face may lower it).
size_t gDocumentByteLimit = kMaxDocumentBytes;

// Reads the text through the quick parser, each part as it is parsed, as ReadThroughMiniXML
// does; false, with the database in any state, when the text is not of the plain form the quick
// parser reads (which it never is when the scan would refuse it), when it needs its whole tree,
// or when the reader finds fault with it: the scan and Mini-XML then read it again and name the
// fault in their own words. Since no fault is named here, the elements' lines are not needed.
bool ReadQuickly(const std::string& text, Database& db)
{
    DocumentTree tree;
    const std::vector<long> noLines;
    StreamedRead<DocumentNode> read(db, nullptr, noLines);
    // The reader asks for the holder as it takes the document element, so it is set first.
    struct Start {
        StreamedRead<DocumentNode>* read;
        DocumentTree* tree;
    } start{&read, &tree};
    auto onNode = [](DocumentNode* node, DocumentEvent event, void* data) {
        auto* s = static_cast<Start*>(data);
        if (!s->read->HasTop())
            s->read->SetTop(s->tree->Top());
        StreamedRead<DocumentNode>::OnTreeNode(node, event, s->read);
    };
    if (!tree.Parse(text, kMaxDocumentDepth, onNode, &start) || read.NeedsWholeTree() || !read.Finish().empty())
        return false;
    gMostElementsHeld = read.MostElementsHeld();
    return true;
}

size_t SaveDocumentInto(const Database& db, char* buffer, size_t size);

// The text of a document as a save writes it may be longer than the file it was read from
// (another program's file may spell it shorter). The length a save would write, told by the
// writer without room for any of its bytes.
size_t SavedLength(const Database& db)
{
    char none[1];
    return SaveDocumentInto(db, none, sizeof none);
}

// Reads `text`; when `owned` is given it is the text itself, and its bytes are freed as soon
// as the document is read. A document whose text as a save writes it would be longer than a
// document file may hold is refused, so that whatever opens can be saved, and opens again.
ErrorCode ReadDocumentText(const std::string& text, std::string* owned, Database& db, std::string* error)
{
    std::string err;
    MakeEmpty(db);
    gReadQuickly = false;
    if (text.size() > gDocumentByteLimit) {
        err = "the file is larger than " + std::to_string(gDocumentByteLimit) + " bytes";
    } else {
        gReadQuickly = !gQuickParserOff && ReadQuickly(text, db);
        if (!gReadQuickly) {
            MakeEmpty(db);
            ScanResult scan = ScanStructure(text);
            err = scan.error;
            if (err.empty())
                err = ReadThroughMiniXML(text, scan, db);
        }
    }
    if (owned != nullptr)
        std::string().swap(*owned);
    if (err.empty()) {
        if (const size_t saved = SavedLength(db); saved > gDocumentByteLimit)
            err = "the document would take " + std::to_string(saved) + " bytes once saved, more than the " +
                  std::to_string(gDocumentByteLimit) + " a document file may hold";
    }
    if (!err.empty()) {
        MakeEmpty(db);
        if (error != nullptr)
            *error = err;
        return kFailure;
    }
    db.SetDirty(false);
    return kSuccess;
}

}  // namespace

ErrorCode ReadDocument(const std::string& text, Database& db, std::string* error)
{
    return ReadDocumentText(text, nullptr, db, error);
}

ErrorCode ReadDocumentFile(const std::string& path, Database& db, std::string* error, FileVersion* version)
{
    FILE* f = QMOpenRegularFileToRead(path.c_str());
    if (f == nullptr) {
        if (error != nullptr)
            *error = QMIsNotRegularFileError(errno) ? path + " is not a regular file" : "cannot open " + path;
        return kFailure;
    }
    // Read straight into the text, in one piece when the size is known (one byte more shows
    // whether the file grew), so that the bytes are neither copied on the way nor to grow.
    const size_t limit = gDocumentByteLimit;
    std::string text;
    struct stat st;
    size_t room = std::min<size_t>(65536, limit + 1);
    const bool looked = fstat(fileno(f), &st) == 0;
    if (looked && st.st_size > 0)
        room = std::min<size_t>(static_cast<size_t>(st.st_size), limit) + 1;
    // The version as the read began: a file changed while it is read is another version.
    if (version != nullptr)
        *version = looked ? FileVersionOf(st) : FileVersion();
    text.resize(room);
    size_t length = 0, n;
    while ((n = fread(text.data() + length, 1, text.size() - length, f)) > 0) {
        length += n;
        if (length > limit)
            break;
        if (length == text.size())
            text.resize(std::min(2 * text.size(), limit + 1));
    }
    text.resize(length);
    fclose(f);
    return ReadDocumentText(text, &text, db, error);
}

namespace {

// A document's text as the writer left it: its length, and its bytes unless it was longer
// than the writer was to write.
struct SavedText {
    std::unique_ptr<char[]> bytes;
    size_t length = 0;
    bool Whole() const { return bytes != nullptr; }
    std::string_view View() const { return {bytes.get(), Whole() ? length : 0}; }
};

// Room for a document's text by its objects: more than most objects take.
size_t ExpectedLength(const Database& db)
{
    return static_cast<size_t>(db.ObjectCount()) * 256;
}

// Writes the document's text straight from its objects into buffer (of size bytes, the NUL
// included); the length of the whole text, which may be more than the buffer holds.
size_t SaveDocumentInto(const Database& db, char* buffer, size_t size)
{
    gNumberTextsMadeInSave = 0;
    XMLText out(buffer, size);
    thread_local KeptTexts kept;
    Writing w{db, out, kept};
    out.Declaration();
    out.Start("document");
    out.Attr("name", UpToZero(db.GetName()));
    out.NumberAttr("facing", db.Root().facingPages ? 1 : 0);
    const char decimal = db.Root().decimal;
    out.Attr("decimal", UpToZero({&decimal, 1}));
    out.NumberAttr("nextUID", db.PeekNextUID());
    out.Start("layers");
    for (UID l : db.Root().layers) {
        const Object* o = db.Get(l);
        out.Start("layer");
        out.NumberAttr("uid", l);
        out.Attr("name", UpToZero(o->name));
        out.NumberAttr("visible", o->visible ? 1 : 0);
        out.NumberAttr("locked", o->locked ? 1 : 0);
        out.End("layer");
    }
    out.End("layers");
    WriteSpreads(w, "masterSpreads", db.Root().masterSpreads);
    WriteSpreads(w, "spreads", db.Root().spreads);
    out.Start("stories");
    std::set<UID> written;  // owned items written with their stories
    for (UID s : db.Root().stories)
        WriteStory(w, s, written);
    out.End("stories");
    if (!db.Root().sections.empty()) {
        out.Start("sections");
        for (const Section& sec : db.Root().sections) {
            out.Start("section");
            out.NumberAttr("page", sec.startPage);
            out.NumberAttr("start", sec.startNumber);
            if (!sec.prefix.empty())
                out.Attr("prefix", UpToZero(sec.prefix));
            if (!sec.marker.empty())
                out.Attr("marker", UpToZero(sec.marker));
            out.NumberAttr("showPrefix", sec.showPrefix ? 1 : 0);
            out.NumberAttr("style", sec.style);
            out.End("section");
        }
        out.End("sections");
    }
    if (!db.Root().swatches.empty()) {
        out.Start("swatches");
        for (const Swatch& sw : db.Root().swatches) {
            out.Start("swatch");
            out.Attr("name", UpToZero(sw.name));
            out.NumberAttr("model", sw.model);
            NumbersAttr(out, "values", sw.values);
            out.End("swatch");
        }
        out.End("swatches");
    }
    // The objects are looked at for plug-in data only while some object in the process has any.
    const ObjectTable& objects = db.Content().objects;
    for (auto it = ExtensionMap::AnyInProcess() ? objects.begin() : objects.end(); it != objects.end(); ++it) {
        const auto& [uid, o] = *it;
        // Plug-in data goes with the objects the file holds; an object of another class
        // that no story owns is not written, and neither is its data.
        bool known = uid == Database::kRootUID || (o.cls >= kDocumentClass && o.cls <= kStoryClass) || o.cls == kInlineClass;
        if (!known && written.count(uid) == 0)
            continue;
        for (const auto& [impl, bytes] : o.extensions) {
            char implText[16];
            snprintf(implText, sizeof implText, "0x%X", impl);
            out.Start("ext");
            out.NumberAttr("owner", uid);
            out.PlainAttr("impl", implText);
            HexAttr(out, "hex", bytes.data(), bytes.size());
            out.End("ext");
        }
    }
    out.End("document");
    return out.Finish();
}

// The document's text; expectedLength is room enough for it, as well as can be told. A text
// longer than `most` bytes is not written whole: only its length is told.
SavedText WriteDocumentText(const Database& db, size_t expectedLength, size_t most = SIZE_MAX)
{
    // The text is written once into room of the expected length, and a second time only
    // when that room was short. The room is never cleared first, so
    // room that is not written costs nothing.
    SavedText saved;
    size_t room = std::max<size_t>(expectedLength, 4096);
    saved.bytes.reset(new char[room + 1]);
    saved.length = SaveDocumentInto(db, saved.bytes.get(), room + 1);
    if (saved.length > most) {
        saved.bytes.reset();
    } else if (saved.length > room) {
        saved.bytes.reset(new char[saved.length + 1]);
        SaveDocumentInto(db, saved.bytes.get(), saved.length + 1);
    }
    return saved;
}

}  // namespace

std::string WriteDocument(const Database& db)
{
    return std::string(WriteDocumentText(db, ExpectedLength(db)).View());
}

ErrorCode WriteDocumentFile(const Database& db, const std::string& path, std::string* error, const FileVersion* expected,
                            FileVersion* written)
{
    // The file this replaces is a good guess at the new text's length; its relinks or new
    // objects may make the text longer, so there is room for twice as much.
    // A text longer than a document file may hold would not open again: it is not saved.
    const size_t limit = gDocumentByteLimit;
    size_t room = std::min(ExpectedLength(db), limit);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        room = std::max(room, std::min(2 * static_cast<size_t>(st.st_size), limit));
    const SavedText saved = WriteDocumentText(db, room, limit);
    if (!saved.Whole()) {
        if (error != nullptr)
            *error = "the document would take " + std::to_string(saved.length) + " bytes, more than the " +
                     std::to_string(limit) + " a document file may hold";
        return kFailure;
    }
    return WriteFileReplacing(saved.View(), path, error, expected, written);
}

}  // namespace lh

namespace lh_testing {

long MostDocumentElementsHeldInRead()
{
    return lh::gMostElementsHeld;
}

void ReadDocumentsThroughMiniXMLOnly(bool only)
{
    lh::gQuickParserOff = only;
}

void SetDocumentByteLimit(size_t bytes)
{
    lh::gDocumentByteLimit = bytes == 0 ? lh::kMaxDocumentBytes : bytes;
}

bool LastDocumentReadByQuickParser()
{
    return lh::gReadQuickly;
}

long DocumentNumberTextsMadeInSave()
{
    return lh::gNumberTextsMadeInSave;
}

}  // namespace lh_testing
