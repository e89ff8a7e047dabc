// QMPageScan.cpp — the pass over a page's tags that bounds what the HTML engine would build.
// Tags are read as an HTML tokenizer reads them (comments, quoted attribute values, the raw
// text of scripts and style sheets); elements are nested on a stack that an end tag pops only
// where the parser surely would, so the estimate never falls below the parser's tree.
#include "WebKit/QMPageScan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace qm_web {

namespace {

bool In(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

bool IsVoid(const std::string& n)
{
    return In(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "image", "input",
                  "keygen", "link", "meta", "param", "source", "track", "wbr", "menuitem"});
}

// Elements the parser keeps in its list of formatting elements and opens again after a
// parent closed them.
bool IsFormatting(const std::string& n)
{
    return In(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// The names the parser knows. It takes every other name for one and the same element: an end
// tag of an unknown name closes the nearest element of any unknown name.
bool IsKnown(const std::string& n)
{
    static const char* const kKnown[] = {
        "html", "head", "title", "base", "link", "meta", "style", "script", "noscript", "template", "body", "article",
        "section", "nav", "aside", "h1", "h2", "h3", "h4", "h5", "h6", "hgroup", "header", "footer", "address", "p",
        "hr", "pre", "blockquote", "ol", "ul", "li", "dl", "dt", "dd", "figure", "figcaption", "main", "div", "a", "em",
        "strong", "small", "s", "cite", "q", "dfn", "abbr", "data", "time", "code", "var", "samp", "kbd", "sub", "sup",
        "i", "b", "u", "mark", "ruby", "rt", "rp", "bdi", "bdo", "span", "br", "wbr", "ins", "del", "image", "img",
        "iframe", "embed", "object", "param", "video", "audio", "source", "track", "canvas", "map", "area", "math",
        "mi", "mo", "mn", "ms", "mtext", "mglyph", "malignmark", "annotation-xml", "svg", "foreignobject", "desc",
        "table", "caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th", "form", "fieldset",
        "legend", "label", "input", "button", "select", "datalist", "optgroup", "option", "textarea", "keygen",
        "output", "progress", "meter", "details", "summary", "menu", "menuitem", "applet", "acronym", "bgsound", "dir",
        "frame", "frameset", "noframes", "isindex", "listing", "xmp", "nextid", "noembed", "plaintext", "rb", "strike",
        "basefont", "big", "blink", "center", "font", "marquee", "multicol", "nobr", "spacer", "tt", "rtc"};
    for (const char* k : kKnown)
        if (n == k)
            return true;
    return false;
}

// The element an end tag of that name closes in the parser's eyes.
std::string KeyOf(const std::string& name)
{
    return IsKnown(name) ? name : std::string("\x01unknown");
}

// Elements of HTML that stop the search of an end tag of another name (it is ignored then),
// and that end the formatting elements' reach in the parser's adoption of misnested tags.
bool IsSpecial(const std::string& n)
{
    return In(n, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
                  "br", "button", "caption", "center", "col", "colgroup", "menuitem", "dd", "details", "dir", "div",
                  "dl", "dt", "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1",
                  "h2", "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input",
                  "isindex", "li", "link", "listing", "marquee", "menu", "meta", "nav", "noembed", "noframes",
                  "noscript", "object", "ol", "p", "param", "plaintext", "pre", "script", "section", "select", "style",
                  "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
                  "ul", "wbr", "xmp"});
}

// The same for elements of SVG and MathML.
// (ns: 's' for SVG, 'm' for MathML.)
bool IsForeignSpecial(const std::string& n, char ns)
{
    return ns == 'm' ? In(n, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"}) : In(n, {"foreignobject", "desc"});
}

// Elements whose end tag is ignored from inside them, unless it is their own.
bool IsScopeBoundary(const std::string& n)
{
    return In(n, {"table", "td", "th", "caption", "html", "applet", "marquee", "object", "template", "svg", "math"});
}

bool IsForeignScopeBoundary(const std::string& n, char ns)
{
    return ns == 'm' ? In(n, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"})
                     : In(n, {"foreignobject", "desc", "title"});
}

// Elements of SVG and MathML whose content is HTML again.
bool IsIntegrationPoint(const std::string& n, char ns)
{
    return ns == 'm' ? In(n, {"mi", "mo", "mn", "ms", "mtext"}) : In(n, {"foreignobject", "desc", "title"});
}

// Elements whose text is not read for tags.
bool IsRawText(const std::string& n)
{
    return In(n, {"script", "style", "textarea", "title", "xmp", "iframe"});
}

// The parts of a table, which the parser takes only inside one.
bool IsTablePart(const std::string& n)
{
    return In(n, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
}

// Start tags that close an open paragraph before they open.
bool ClosesParagraph(const std::string& n)
{
    return In(n, {"address", "article", "aside", "blockquote", "center", "details", "dir", "div", "dl", "fieldset",
                  "figcaption", "figure", "footer", "header", "hgroup", "menu", "nav", "ol", "p", "section", "summary",
                  "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form", "li", "dd", "dt", "plaintext",
                  "hr", "xmp"});
}

// Start tags before which the parser opens again the formatting elements a parent closed.
bool Reconstructs(const std::string& n)
{
    if (ClosesParagraph(n) && n != "xmp")
        return false;
    return !In(n, {"table", "textarea", "iframe", "noembed", "param", "source", "track", "rp", "rt", "caption", "col",
                   "colgroup", "frame", "head", "tbody", "td", "tfoot", "th", "thead", "tr", "base", "basefont",
                   "bgsound", "menuitem", "link", "meta", "noframes", "script", "style", "template", "title", "body",
                   "html", "frameset"});
}

// Elements the parser closes of itself when a parent closes.
bool ClosesImplied(const std::string& n)
{
    return In(n, {"dd", "dt", "li", "option", "optgroup", "p", "rp", "rt"});
}

struct Attribute {
    std::string name, value;
};

struct Tag {
    std::string name;
    bool end = false;
    bool selfClosing = false;
    bool bare = false;   // nothing between the name and the closing bracket
    std::vector<Attribute> attributes;
};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* Find(const std::string& text, size_t from, const char* what)
{
    size_t at = text.find(what, from);
    return at == std::string::npos ? nullptr : text.c_str() + at;
}

class Scanner {
public:
    explicit Scanner(const std::string& html) : mText(html) {}
    PageScan Run();

private:
    struct Open {
        std::string name;
        std::string key;       // the name as the parser tells elements apart
        long weight;
        long table;            // index in mTables for a table, -1 otherwise
        long id;               // tells this element from its clones
        bool foreign = false;  // an element of SVG or MathML
        char ns = 0;           // 's' for SVG, 'm' for MathML
        bool marker = false;   // it put a marker on the list of formatting elements
        bool ghost = false;    // the parser took it off its stack, but what lies above it lies inside it
    };
    // An entry of the list of formatting elements: a marker, or an element (open or not).
    struct Formatting {
        bool marker = false;
        std::string name, attributes;
        long id = -1;
    };
    struct TableFacts {
        long rows = 0, rowWidth = 0, widest = 0, pushed = 0, tallest = 0;
    };

    bool Fail(ScanVerdict why)
    {
        if (mScan.verdict == ScanVerdict::Fine)
            mScan.verdict = why;
        return false;
    }
    size_t SkipComment(size_t at);
    size_t ReadTag(size_t at, Tag& tag);
    size_t SkipRawText(size_t at, const std::string& name);
    bool Start(const Tag& tag);
    bool StartForeign(const Tag& tag, bool& handled);
    bool End(const Tag& tag);
    void EndHtml(const std::string& name);
    void Text(size_t from, size_t to);
    bool Push(const std::string& name, char ns, bool marker, const std::string& attributes);
    void Leave(const Open& open);
    void Pop();
    void PopTo(size_t index);
    void RemoveAt(size_t index);
    bool Measure();
    bool CloseTable(long index);
    bool InForeign() const { return mForeign > 0; }
    bool InTemplate() const
    {
        return std::any_of(mStack.begin(), mStack.end(), [](const Open& o) { return o.name == "template"; });
    }
    bool Cell(const Tag& tag);
    void Meta(const Tag& tag);
    // The index of the nearest open element of the key within the scope the extra boundaries
    // widen; -1 when there is none.
    long InScope(const std::string& key, std::initializer_list<const char*> extra = {}) const;
    long IndexOf(long id) const;
    long ListIndexOf(long id) const;
    // The index of the table whose rules the next tag falls under; -1 outside every table.
    long TableAt() const
    {
        for (size_t k = mStack.size(); k-- > 0;) {
            const Open& o = mStack[k];
            if (o.ghost || o.foreign)
                continue;
            if (o.name == "table")
                return static_cast<long>(k);
            if (o.name == "template" || o.name == "html")
                return -1;
        }
        return -1;
    }
    // The stack place of the list of options open above any template, or -1.
    long OpenSelect() const
    {
        for (size_t k = mStack.size(); k-- > 0;) {
            if (mStack[k].name == "template")
                return -1;
            if (mStack[k].name == "select" && !mStack[k].foreign)
                return static_cast<long>(k);
        }
        return -1;
    }
    // A list of options opened in a table or one of its parts, which their tags close.
    bool SelectInTable(long select) const
    {
        for (long k = select; k-- > 0;)
            if (!mStack[static_cast<size_t>(k)].foreign &&
                In(mStack[static_cast<size_t>(k)].name, {"table", "caption", "tbody", "thead", "tfoot", "tr", "td", "th"}))
                return true;
        return false;
    }
    // In a table's rows, not in a cell or caption (what lies above them there was put before
    // the table).
    bool TableMode() const
    {
        for (size_t k = mStack.size(); k-- > 0;) {
            const Open& o = mStack[k];
            if (o.ghost || o.foreign)
                continue;
            if (In(o.name, {"td", "th", "caption", "template"}))
                return false;
            if (o.name == "table")
                return true;
        }
        return false;
    }
    void Reconstruct();
    void AddFormatting(const std::string& name, const std::string& attributes);
    void ClearToMarker();
    void Adopt(const std::string& name);
    void CloseParagraph();

    const std::string& mText;
    PageScan mScan;
    std::vector<Open> mStack;
    long mWeight = 0;
    long mForeign = 0;
    long mNextId = 0;
    long mFormId = -1;   // the form the parser holds as the current one
    std::vector<Formatting> mFormatting;
    std::vector<TableFacts> mTables;
    std::vector<long> mOpenTables;
};

size_t Scanner::SkipComment(size_t at)
{
    // "<!--" at `at`; "<!-->" and "<!--->" end at once, otherwise at "-->" or "--!>".
    size_t body = at + 4;
    if (mText.compare(body, 1, ">") == 0)
        return body + 1;
    if (mText.compare(body, 2, "->") == 0)
        return body + 2;
    const char* a = Find(mText, body, "-->");
    const char* b = Find(mText, body, "--!>");
    if (a == nullptr && b == nullptr)
        return mText.size();
    if (a == nullptr || (b != nullptr && b < a))
        return static_cast<size_t>(b - mText.c_str()) + 4;
    return static_cast<size_t>(a - mText.c_str()) + 3;
}

// The tag at `at` ('<' then a letter, or "</" then a letter); the position after it.
size_t Scanner::ReadTag(size_t at, Tag& tag)
{
    const size_t n = mText.size();
    size_t i = at + 1;
    if (mText[i] == '/') {
        tag.end = true;
        ++i;
    }
    size_t nameStart = i;
    while (i < n && !isspace(static_cast<unsigned char>(mText[i])) && mText[i] != '/' && mText[i] != '>')
        ++i;
    tag.name = Lower(mText.substr(nameStart, i - nameStart));
    tag.bare = i < n && mText[i] == '>';
    for (;;) {
        while (i < n && (isspace(static_cast<unsigned char>(mText[i])) || mText[i] == '/')) {
            tag.selfClosing = mText[i] == '/';
            ++i;
        }
        if (i >= n)
            return n;
        if (mText[i] == '>')
            return i + 1;
        tag.selfClosing = false;
        size_t nameAt = i++;   // a name may start with '='
        while (i < n && !isspace(static_cast<unsigned char>(mText[i])) && mText[i] != '/' && mText[i] != '>' &&
               mText[i] != '=')
            ++i;
        Attribute attribute{Lower(mText.substr(nameAt, i - nameAt)), ""};
        size_t look = i;
        while (look < n && isspace(static_cast<unsigned char>(mText[look])))
            ++look;
        if (look < n && mText[look] == '=') {
            i = look + 1;
            while (i < n && isspace(static_cast<unsigned char>(mText[i])))
                ++i;
            if (i < n && (mText[i] == '"' || mText[i] == '\'')) {
                size_t close = mText.find(mText[i], i + 1);
                size_t end = close == std::string::npos ? n : close;
                attribute.value = mText.substr(i + 1, end - i - 1);
                i = close == std::string::npos ? n : close + 1;
            } else {
                size_t valueAt = i;
                while (i < n && !isspace(static_cast<unsigned char>(mText[i])) && mText[i] != '>')
                    ++i;
                attribute.value = mText.substr(valueAt, i - valueAt);
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
}

// The position after the end tag that closes a raw-text element; the end when there is none.
size_t Scanner::SkipRawText(size_t at, const std::string& name)
{
    const size_t n = mText.size();
    for (size_t i = at; i + 2 + name.size() <= n; ++i) {
        if (mText[i] != '<' || mText[i + 1] != '/' || strncasecmp(mText.c_str() + i + 2, name.c_str(), name.size()) != 0)
            continue;
        size_t after = i + 2 + name.size();
        if (after == n || isspace(static_cast<unsigned char>(mText[after])) || mText[after] == '/' || mText[after] == '>')
            return i;
    }
    return n;
}

bool Scanner::Push(const std::string& name, char ns, bool marker, const std::string& attributes)
{
    const bool foreign = ns != 0;
    Open open{name, foreign ? "\x02" + name : KeyOf(name), 1, -1, mNextId++};
    open.foreign = foreign;
    open.ns = ns;
    open.marker = marker;
    if (name == "table" && !foreign) {
        open.table = static_cast<long>(mTables.size());
        mTables.emplace_back();
        mOpenTables.push_back(open.table);
    }
    if (name == "svg" || name == "math")
        ++mForeign;
    if (marker)
        mFormatting.push_back(Formatting{true, "", "", open.id});
    mStack.push_back(std::move(open));
    mWeight += mStack.back().weight;
    if (!foreign && IsFormatting(name))
        AddFormatting(name, attributes);
    return Measure();
}

// What an element leaving the stack ends: the foreign content it opened, its table, the
// formatting elements since its marker.
void Scanner::Leave(const Open& open)
{
    if (open.name == "svg" || open.name == "math")
        --mForeign;
    if (open.table >= 0)
        CloseTable(open.table);
    if (open.marker)
        ClearToMarker();
}

void Scanner::Pop()
{
    Open top = mStack.back();
    mStack.pop_back();
    mWeight -= top.weight;
    Leave(top);
    while (!mStack.empty() && mStack.back().ghost) {   // nothing lies inside it any more
        mWeight -= mStack.back().weight;
        mStack.pop_back();
    }
}

void Scanner::PopTo(size_t index)
{
    while (mStack.size() > index)
        Pop();
}

// Takes an element off the stack while what lies above it stays inside it: it still counts
// for their depth.
void Scanner::RemoveAt(size_t index)
{
    if (index + 1 == mStack.size())
        return Pop();
    Open& open = mStack[index];
    Leave(open);
    open.ghost = true;
    open.key.clear();
    open.name.clear();
    open.table = -1;
    open.marker = false;
}

bool Scanner::Measure()
{
    long depth = mWeight + 3;   // html, body and the document around them
    mScan.depth = std::max(mScan.depth, depth);
    return depth <= kMaxPageDepth || Fail(ScanVerdict::TooDeep);
}

long Scanner::InScope(const std::string& key, std::initializer_list<const char*> extra) const
{
    for (size_t k = mStack.size(); k-- > 0;) {
        const Open& o = mStack[k];
        if (o.ghost)
            continue;
        if (o.key == key)
            return static_cast<long>(k);
        if (o.foreign ? IsForeignScopeBoundary(o.name, o.ns)
                      : IsScopeBoundary(o.name) || In(o.name, extra))
            return -1;
    }
    return -1;
}

long Scanner::IndexOf(long id) const
{
    for (size_t k = mStack.size(); k-- > 0;)
        if (!mStack[k].ghost && mStack[k].id == id)
            return static_cast<long>(k);
    return -1;
}

long Scanner::ListIndexOf(long id) const
{
    for (size_t k = mFormatting.size(); k-- > 0;)
        if (!mFormatting[k].marker && mFormatting[k].id == id)
            return static_cast<long>(k);
    return -1;
}

// A formatting element joins the list; of three alike (name and attributes) since the last
// marker, the earliest leaves it.
void Scanner::AddFormatting(const std::string& name, const std::string& attributes)
{
    long alike = 0, earliest = -1;
    for (size_t k = mFormatting.size(); k-- > 0 && !mFormatting[k].marker;)
        if (mFormatting[k].name == name && mFormatting[k].attributes == attributes) {
            ++alike;
            earliest = static_cast<long>(k);
        }
    if (alike >= 3)
        mFormatting.erase(mFormatting.begin() + earliest);
    mFormatting.push_back(Formatting{false, name, attributes, mStack.back().id});
}

void Scanner::ClearToMarker()
{
    while (!mFormatting.empty()) {
        bool marker = mFormatting.back().marker;
        mFormatting.pop_back();
        if (marker)
            break;
    }
}

// Opens again, on top of the stack, the formatting elements of the list that were closed
// since the last marker or open one.
void Scanner::Reconstruct()
{
    if (mFormatting.empty() || mFormatting.back().marker || IndexOf(mFormatting.back().id) >= 0)
        return;
    size_t k = mFormatting.size() - 1;
    while (k > 0 && !mFormatting[k - 1].marker && IndexOf(mFormatting[k - 1].id) < 0)
        --k;
    for (; k < mFormatting.size() && mScan.verdict == ScanVerdict::Fine; ++k) {
        if (++mScan.elements > kMaxPageElements) {   // the copies are elements too
            Fail(ScanVerdict::TooManyElements);
            return;
        }
        Formatting entry = mFormatting[k];
        Open open{entry.name, KeyOf(entry.name), 1, -1, mNextId++};
        mStack.push_back(open);
        mWeight += 1;
        mFormatting[k].id = open.id;
        Measure();
    }
}

// The end tag of a formatting element, as the parser adopts misnested tags: the elements
// inside the formatting element that hold blocks are taken out of it, into a copy of it
// (the stack keeps its length, while the tree gets no deeper than it).
void Scanner::Adopt(const std::string& name)
{
    for (int round = 0; round < 8; ++round) {
        long entry = -1;
        for (size_t k = mFormatting.size(); k-- > 0;) {
            if (mFormatting[k].marker)
                return;
            if (mFormatting[k].name == name) {
                entry = static_cast<long>(k);
                break;
            }
        }
        if (entry < 0)
            return;
        const long formattingId = mFormatting[static_cast<size_t>(entry)].id;
        long at = IndexOf(formattingId);
        if (at < 0) {
            mFormatting.erase(mFormatting.begin() + entry);
            return;
        }
        if (InScope(KeyOf(name)) < 0)
            return;
        long furthest = -1;
        for (size_t j = static_cast<size_t>(at); j < mStack.size(); ++j) {
            const Open& o = mStack[j];
            if (!o.ghost && (o.foreign ? IsForeignSpecial(o.name, o.ns) : IsSpecial(o.name))) {
                furthest = static_cast<long>(j);
                break;
            }
        }
        if (furthest < 0) {
            PopTo(static_cast<size_t>(at));
            long again = ListIndexOf(formattingId);
            if (again >= 0)
                mFormatting.erase(mFormatting.begin() + again);
            return;
        }
        const long furthestId = mStack[static_cast<size_t>(furthest)].id;
        long bookmark = entry;
        long node = furthestId, lastNode = furthestId;
        long saved = furthest;
        for (int inner = 0; inner < 3; ++inner) {
            long index = IndexOf(node);
            if (index < 0)
                index = saved;
            saved = --index;
            if (index < 0)
                break;
            node = mStack[static_cast<size_t>(index)].id;
            long listed = ListIndexOf(node);
            if (listed < 0) {
                mWeight -= mStack[static_cast<size_t>(index)].weight;
                Leave(mStack[static_cast<size_t>(index)]);
                mStack.erase(mStack.begin() + index);
                continue;
            }
            if (node == formattingId)
                break;
            const long clone = mNextId++;
            mFormatting[static_cast<size_t>(listed)].id = clone;
            mStack[static_cast<size_t>(index)].id = clone;
            node = clone;
            if (lastNode == furthestId)
                bookmark = listed + 1;
            lastNode = node;
        }
        // The copy of the formatting element takes the place of the old one in the list and
        // goes into the stack right above the element that held the blocks.
        Formatting copy = mFormatting[static_cast<size_t>(ListIndexOf(formattingId))];
        copy.id = mNextId++;
        long old = ListIndexOf(formattingId);
        if (old < bookmark)
            --bookmark;
        mFormatting.erase(mFormatting.begin() + old);
        bookmark = std::max(0L, std::min(bookmark, static_cast<long>(mFormatting.size())));
        mFormatting.insert(mFormatting.begin() + bookmark, copy);
        long formattingAt = IndexOf(formattingId);
        Open moved = mStack[static_cast<size_t>(formattingAt)];
        mStack.erase(mStack.begin() + formattingAt);
        moved.id = copy.id;
        long above = IndexOf(furthestId) + 1;
        mStack.insert(mStack.begin() + above, moved);
    }
}

// An open paragraph the start tag closes (within the scope a button also bounds).
void Scanner::CloseParagraph()
{
    long p = InScope("p", {"button"});
    if (p >= 0)
        PopTo(static_cast<size_t>(p));
}

// A span as the engine reads it: leading digits; an entity or a sign is refused.
bool SpanOf(const Tag& tag, const char* name, long& span)
{
    span = 1;
    for (const Attribute& a : tag.attributes) {
        if (a.name != name)
            continue;
        if (a.value.find_first_of("&-") != std::string::npos)
            return false;
        const char* p = a.value.c_str();
        while (isspace(static_cast<unsigned char>(*p)) || *p == '+')
            ++p;
        long value = 0;
        for (; isdigit(static_cast<unsigned char>(*p)); ++p)
            if ((value = value * 10 + (*p - '0')) > kMaxCellSpan)
                return false;
        span = std::max(1L, value);
        return true;   // the parser keeps the first of repeated attributes
    }
    return true;
}

bool Scanner::Cell(const Tag& tag)
{
    long colspan = 1, rowspan = 1;
    if (!SpanOf(tag, "colspan", colspan) || !SpanOf(tag, "rowspan", rowspan))
        return Fail(ScanVerdict::SpanTooLarge);
    if (mOpenTables.empty())
        return true;
    TableFacts& t = mTables[static_cast<size_t>(mOpenTables.back())];
    t.rows = std::max(t.rows, 1L);
    t.rowWidth += colspan;
    t.widest = std::max(t.widest, t.rowWidth);
    if (rowspan > 1) {
        t.pushed += colspan;   // the rows below may be pushed right by this much
        t.tallest = std::max(t.tallest, rowspan);
    }
    return true;
}

bool Scanner::CloseTable(long index)
{
    const TableFacts& t = mTables[static_cast<size_t>(index)];
    mOpenTables.erase(std::remove(mOpenTables.begin(), mOpenTables.end(), index), mOpenTables.end());
    long long cells = static_cast<long long>(t.rows + t.tallest) * (t.widest + t.pushed);
    mScan.tableCells = static_cast<long>(std::min<long long>(mScan.tableCells + cells, kMaxPageTableCells + 1));
    return mScan.tableCells <= kMaxPageTableCells || Fail(ScanVerdict::TooManyCells);
}

void Scanner::Meta(const Tag& tag)
{
    bool refresh = false;
    const std::string* content = nullptr;
    for (const Attribute& a : tag.attributes) {
        if (a.name == "http-equiv")
            refresh = Lower(a.value) == "refresh";
        else if (a.name == "content")
            content = &a.value;
    }
    if (!refresh || content == nullptr)
        return;
    // Only a reload of the page itself ("N"); a redirect ("N; url=...") is not followed.
    char* end = nullptr;
    double seconds = strtod(content->c_str(), &end);
    while (end != nullptr && isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (end != content->c_str() && end != nullptr && *end == '\0' && seconds >= 0 && seconds < 1e6)
        mScan.refreshSeconds = seconds;
}

// The start tag when the current element is one of SVG or MathML: an element of theirs, or
// (for the HTML elements that break out of them) the foreign elements closed and the tag left
// to the rules of HTML.
bool Scanner::StartForeign(const Tag& tag, bool& handled)
{
    const std::string& name = tag.name;
    const Open& top = mStack.back();
    const bool htmlPoint = top.ns == 's' && IsIntegrationPoint(top.name, top.ns);
    const bool textPoint =
        top.ns == 'm' && IsIntegrationPoint(top.name, top.ns) && !In(name, {"mglyph", "malignmark"});
    if (htmlPoint || textPoint)
        return true;   // HTML rules
    const char ns = name == "svg" ? 's' : name == "math" ? 'm' : top.ns;
    if (top.name == "annotation-xml" && top.ns == 'm' && name == "svg") {
        handled = true;
        if (!Push(name, 's', false, ""))
            return false;
        if (tag.selfClosing)
            Pop();
        return true;
    }
    bool font = name == "font" && std::any_of(tag.attributes.begin(), tag.attributes.end(), [](const Attribute& a) {
                    return a.name == "color" || a.name == "face" || a.name == "size";
                });
    if (font || In(name, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
                          "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing",
                          "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike",
                          "sub", "sup", "table", "tt", "u", "ul", "var"})) {
        while (!mStack.empty() && mStack.back().foreign && !IsIntegrationPoint(mStack.back().name, mStack.back().ns))
            Pop();
        return true;   // HTML rules
    }
    handled = true;
    if (!Push(name, ns, false, ""))
        return false;
    if (tag.selfClosing)
        Pop();
    return true;
}

bool Scanner::Start(const Tag& tag)
{
    std::string name = tag.name == "image" ? "img" : tag.name;
    if (++mScan.elements > kMaxPageElements)
        return Fail(ScanVerdict::TooManyElements);
    if (name == "meta")
        Meta(tag);
    if (!mStack.empty() && mStack.back().foreign) {
        bool handled = false;
        bool fine = StartForeign(tag, handled);
        if (handled || !fine)
            return fine;
    }
    if (In(name, {"html", "body", "head", "frameset"}))
        return Measure();   // merged into the document's own, or dropped
    // Inside a list of options only options are taken; a table's parts or a field close it.
    const long select = OpenSelect();
    if (select >= 0) {
        if (name == "option" || name == "optgroup") {
            if (mStack.back().name == "option")
                Pop();
            if (name == "optgroup" && mStack.back().name == "optgroup")
                Pop();
            return Push(name, 0, false, "");
        }
        if (name == "select")
            return PopTo(static_cast<size_t>(select)), Measure();
        const bool closes = In(name, {"input", "keygen", "textarea"}) ||
                            (SelectInTable(select) &&
                             In(name, {"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"}));
        if (closes)
            PopTo(static_cast<size_t>(select));
        else if (!In(name, {"script", "template"}))
            return Measure();   // dropped
    }
    // Outside a table the parser drops a table's parts: they neither open an element nor
    // close the ones above them (so their end tags close nothing either).
    const long table = TableAt();
    if (IsTablePart(name) && table < 0 && !InTemplate())
        return Measure();
    if (IsTablePart(name) && table >= 0) {
        if (name == "td" || name == "th") {
            if (!Cell(tag))
                return false;
        } else if (name == "tr") {
            TableFacts& t = mTables[static_cast<size_t>(mStack[static_cast<size_t>(table)].table)];
            ++t.rows;
            t.rowWidth = 0;
        }
        // The open cell, caption or row the part closes, then the body and row it goes in.
        long closeAt = static_cast<size_t>(table) + 1;
        if (In(name, {"td", "th", "tr"})) {
            for (size_t k = mStack.size(); k-- > static_cast<size_t>(table) + 1;)
                if (!mStack[k].ghost && !mStack[k].foreign && In(mStack[k].name, {"tbody", "thead", "tfoot"})) {
                    closeAt = static_cast<long>(k) + 1;
                    if (name != "tr")
                        for (size_t r = mStack.size(); r-- > k + 1;)
                            if (!mStack[r].ghost && !mStack[r].foreign && mStack[r].name == "tr") {
                                closeAt = static_cast<long>(r) + 1;
                                break;
                            }
                    break;
                }
        }
        PopTo(static_cast<size_t>(closeAt));
        if (name == "col" || name == "colgroup") {
            mWeight += 2;   // a column group holds nothing but columns
            bool fine = Measure();
            mWeight -= 2;
            return fine;
        }
        if (In(name, {"td", "th", "tr"}) && mStack.back().name == "table" && !Push("tbody", 0, false, ""))
            return false;
        if (In(name, {"td", "th"}) && mStack.back().name != "tr" && !Push("tr", 0, false, ""))
            return false;
        return Push(name, 0, In(name, {"td", "th", "caption"}), "");
    }
    if (table >= 0 && TableMode()) {
        if (name == "table") {
            PopTo(static_cast<size_t>(table));   // closes the table, and opens one beside it
        } else if (name == "form") {
            if (mFormId >= 0 && !InTemplate())
                return Measure();
            mFormId = mNextId++;   // opened and closed at once
            mWeight += 1;
            bool fine = Measure();
            mWeight -= 1;
            return fine;
        }
    }
    if (name == "li" || name == "dd" || name == "dt") {        for (size_t k = mStack.size(); k-- > 0;) {
            const Open& o = mStack[k];
            if (o.ghost)
                continue;
            if (!o.foreign && (name == "li" ? o.name == "li" : In(o.name, {"dd", "dt"}))) {
                PopTo(k);
                break;
            }
            if ((o.foreign ? IsForeignSpecial(o.name, o.ns) : IsSpecial(o.name)) && !In(o.name, {"address", "div", "p"}))
                break;
        }
    } else if (name == "option" || name == "optgroup") {
        if (!mStack.empty() && mStack.back().name == "option")
            Pop();
    } else if (name == "rp" || name == "rt") {
        if (InScope("ruby") >= 0)
            while (!mStack.empty() && ClosesImplied(mStack.back().name))
                Pop();
    } else if (name == "button") {
        long open = InScope("button");
        if (open >= 0)
            PopTo(static_cast<size_t>(open));
    } else if (name == "form") {
        if (mFormId >= 0 && !InTemplate())
            return Measure();   // a form inside a form is dropped
    } else if (name == "isindex") {
        if (mFormId >= 0 && !InTemplate())
            return Measure();
        CloseParagraph();   // a form round a label round a field, closed at once
        mWeight += 2;
        bool fine = Measure();
        mWeight -= 2;
        return fine;
    } else if (name == "a") {
        for (size_t k = mFormatting.size(); k-- > 0 && !mFormatting[k].marker;) {
            if (mFormatting[k].name != "a")
                continue;
            Adopt("a");
            for (size_t j = mFormatting.size(); j-- > 0 && !mFormatting[j].marker;)
                if (mFormatting[j].name == "a") {
                    long at = IndexOf(mFormatting[j].id);
                    mFormatting.erase(mFormatting.begin() + static_cast<long>(j));
                    if (at >= 0)
                        RemoveAt(static_cast<size_t>(at));
                    break;
                }
            break;
        }
    } else if (name == "nobr") {
        Reconstruct();
        if (InScope("nobr") >= 0)
            Adopt("nobr");
    }
    if (ClosesParagraph(name))
        CloseParagraph();
    if (In(name, {"h1", "h2", "h3", "h4", "h5", "h6"}) && !mStack.empty() &&
        In(mStack.back().name, {"h1", "h2", "h3", "h4", "h5", "h6"}))
        Pop();
    if (Reconstructs(name))
        Reconstruct();
    if (mScan.verdict != ScanVerdict::Fine)
        return false;
    const bool foreign = name == "svg" || name == "math";
    if ((IsVoid(name) && !foreign) || (foreign && tag.selfClosing)) {
        mWeight += 1;
        bool fine = Measure();
        mWeight -= 1;
        return fine;
    }
    std::string attributes;
    if (IsFormatting(name))
        for (const Attribute& a : tag.attributes)
            attributes += a.name + "=" + a.value + '\x01';
    const bool marker = In(name, {"applet", "marquee", "object", "template", "td", "th", "caption"});
    if (!Push(name, foreign ? name[0] : 0, marker, attributes))
        return false;
    if (name == "form" && !InTemplate())
        mFormId = mStack.back().id;
    return true;
}

// The end tag as the rules of HTML take it.
void Scanner::EndHtml(const std::string& name)
{
    if (name == "body" || name == "html")
        return;
    if (name == "template") {
        for (size_t k = mStack.size(); k-- > 0;)
            if (!mStack[k].foreign && mStack[k].name == "template")
                return PopTo(k);
        return;
    }
    if (IsTablePart(name) || name == "table") {
        // Within the nearest table only; outside every table the parser ignores it.
        // (In a template's content, within the template.)
        long table = TableAt();
        if (table < 0 && InTemplate())
            for (size_t k = mStack.size(); k-- > 0 && table < 0;)
                if (!mStack[k].foreign && mStack[k].name == "template")
                    table = static_cast<long>(k);
        if (table < 0 || name == "col" || name == "colgroup")
            return;
        if (name == "table" && mStack[static_cast<size_t>(table)].name == "table")
            return PopTo(static_cast<size_t>(table));
        for (size_t k = mStack.size(); k-- > static_cast<size_t>(table) + 1;)
            if (!mStack[k].ghost && !mStack[k].foreign && mStack[k].name == name)
                return PopTo(k);
        return;
    }
    if (In(name, {"address", "article", "aside", "blockquote", "button", "center", "details", "dir", "div", "dl",
                  "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "menu", "nav", "ol",
                  "pre", "section", "summary", "ul", "dd", "dt"})) {
        long open = InScope(name);
        if (open >= 0)
            PopTo(static_cast<size_t>(open));
        return;
    }
    if (name == "li") {
        long open = InScope("li", {"ol", "ul"});
        if (open >= 0)
            PopTo(static_cast<size_t>(open));
        return;
    }
    if (name == "p" || name == "br") {
        long open = name == "p" ? InScope("p", {"button"}) : -1;
        if (open >= 0)
            return PopTo(static_cast<size_t>(open));
        Reconstruct();   // an empty element made of the end tag
        mWeight += 1;
        Measure();
        mWeight -= 1;
        return;
    }
    if (name == "form") {
        if (InTemplate()) {
            long open = InScope("form");
            if (open >= 0)
                PopTo(static_cast<size_t>(open));
            return;
        }
        long form = mFormId;
        mFormId = -1;
        long at = form >= 0 ? IndexOf(form) : -1;
        if (at < 0)
            return;
        for (size_t k = mStack.size(); k-- > static_cast<size_t>(at) + 1;)
            if (!mStack[k].ghost && (mStack[k].foreign ? IsForeignScopeBoundary(mStack[k].name, mStack[k].ns)
                                                       : IsScopeBoundary(mStack[k].name)))
                return;   // not in scope
        while (!mStack.empty() && static_cast<long>(mStack.size()) - 1 > at && ClosesImplied(mStack.back().name))
            Pop();
        RemoveAt(static_cast<size_t>(at));
        return;
    }
    if (In(name, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
        for (size_t k = mStack.size(); k-- > 0;) {
            const Open& o = mStack[k];
            if (o.ghost)
                continue;
            if (!o.foreign && In(o.name, {"h1", "h2", "h3", "h4", "h5", "h6"}))
                return PopTo(k);
            if (o.foreign ? IsForeignScopeBoundary(o.name, o.ns)
                          : IsScopeBoundary(o.name))
                return;
        }
        return;
    }
    if (IsFormatting(name))
        return Adopt(name);
    if (In(name, {"applet", "marquee", "object"})) {
        for (size_t k = mStack.size(); k-- > 0;) {
            if (mStack[k].ghost)
                continue;
            if (!mStack[k].foreign && mStack[k].name == name)
                return PopTo(k);
            if (!mStack[k].foreign && In(mStack[k].name, {"html", "table"}))
                return;
        }
        return;
    }
    // Any other end tag closes the nearest element of its name, unless an element of the
    // special kinds comes first: then it is ignored.
    const std::string key = KeyOf(name);
    for (size_t k = mStack.size(); k-- > 0;) {
        const Open& o = mStack[k];
        if (o.ghost)
            continue;
        if (!o.foreign && o.key == key)
            return PopTo(k);
        if (o.foreign ? IsForeignSpecial(o.name, o.ns) : IsSpecial(o.name))
            return;
    }
}

bool Scanner::End(const Tag& tag)
{
    const std::string& name = tag.name;
    if (name == "br" || name == "p")
        if (++mScan.elements > kMaxPageElements)   // both make an element when none is open
            return Fail(ScanVerdict::TooManyElements);
    if (!mStack.empty() && mStack.back().foreign && name != "br" && name != "p") {
        // Closes the nearest foreign element of its name above every HTML one; past them, the
        // rules of HTML take it.
        size_t k = mStack.size();
        while (k-- > 0) {
            const Open& o = mStack[k];
            if (o.ghost)
                continue;
            if (!o.foreign)
                break;
            if (o.name == name && tag.bare) {   // the parser matches the tag's text as written
                PopTo(k);
                return mScan.verdict == ScanVerdict::Fine;
            }
            if (k == 0)
                return true;
        }
    }
    const long select = OpenSelect();
    if (select >= 0 && name != "template") {
        if (name == "option" && mStack.back().name == "option") {
            Pop();
        } else if (name == "optgroup") {
            if (mStack.back().name == "option" && mStack.size() >= 2 && mStack[mStack.size() - 2].name == "optgroup")
                Pop();
            if (mStack.back().name == "optgroup")
                Pop();
        } else if (name == "select") {
            PopTo(static_cast<size_t>(select));
        } else if (SelectInTable(select) &&
                   In(name, {"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"})) {
            PopTo(static_cast<size_t>(select));
            EndHtml(name);
        }
        return mScan.verdict == ScanVerdict::Fine;
    }
    EndHtml(name);
    return mScan.verdict == ScanVerdict::Fine;
}

// Text between tags: the parser opens again the formatting elements a parent closed before
// it puts the text in (in a table's rows only for text other than white space).
void Scanner::Text(size_t from, size_t to)
{
    if (from >= to)
        return;
    if (!mStack.empty() && mStack.back().foreign && !IsIntegrationPoint(mStack.back().name, mStack.back().ns))
        return;
    for (size_t k = mStack.size(); k-- > 0;) {
        if (mStack[k].name == "template")
            break;
        if (mStack[k].name == "select" && !mStack[k].foreign)
            return;
    }
    bool text = false;
    for (size_t i = from; i < to && !text; ++i) {
        unsigned char c = static_cast<unsigned char>(mText[i]);
        text = c != 0 && (!TableMode() || !isspace(c) || c == '\v');
    }
    if (text)
        Reconstruct();
}

PageScan Scanner::Run()
{
    const size_t n = mText.size();
    size_t i = 0, textFrom = 0;
    Measure();   // html, head and body are there without a tag
    while (i < n && mScan.verdict == ScanVerdict::Fine) {
        const char* lt = static_cast<const char*>(memchr(mText.c_str() + i, '<', n - i));
        if (lt == nullptr)
            break;
        i = static_cast<size_t>(lt - mText.c_str());
        char next = i + 1 < n ? mText[i + 1] : '\0';
        char after = i + 2 < n ? mText[i + 2] : '\0';
        if (mText.compare(i, 4, "<!--") == 0) {
            Text(textFrom, i);
            i = textFrom = SkipComment(i);
        } else if (isalpha(static_cast<unsigned char>(next)) || (next == '/' && isalpha(static_cast<unsigned char>(after)))) {
            Text(textFrom, i);
            Tag tag;
            i = textFrom = ReadTag(i, tag);
            if (tag.end) {
                End(tag);
                continue;
            }
            if (!Start(tag))
                break;
            const bool foreign = !mStack.empty() && mStack.back().foreign;
            if (tag.name == "plaintext" && !foreign) {
                textFrom = i = n;   // the rest is text
                break;
            }
            if (IsRawText(tag.name) && !foreign && !mStack.empty() && mStack.back().name == tag.name)
                i = textFrom = SkipRawText(i, tag.name);
        } else if (next == '!' || next == '?' || next == '/') {
            Text(textFrom, i);
            size_t close = mText.find('>', i + 1);   // a bogus comment
            i = textFrom = close == std::string::npos ? n : close + 1;
        } else {
            ++i;
        }
    }
    if (mScan.verdict == ScanVerdict::Fine)
        Text(textFrom, n);
    while (!mStack.empty() && mScan.verdict == ScanVerdict::Fine)
        Pop();
    return mScan;
}

}  // namespace

PageScan ScanPage(const std::string& html)
{
    Scanner scanner(html);
    return scanner.Run();
}

}  // namespace qm_web
