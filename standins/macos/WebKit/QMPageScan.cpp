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
                  "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements the parser keeps in its list of formatting elements and opens again after a
// parent closed them.
bool IsFormatting(const std::string& n)
{
    return In(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// Elements whose end tag is ignored from inside them, unless it is their own.
bool IsScopeBoundary(const std::string& n)
{
    return In(n, {"table", "td", "th", "caption", "html", "applet", "marquee", "object", "template", "svg", "math"});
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

// Elements that close an open sibling of the same kind right above them.
bool SameKind(const std::string& open, const std::string& start)
{
    auto pair = [&](const char* a, const char* b) { return (open == a || open == b) && (start == a || start == b); };
    if (open == start)
        return In(start, {"li", "p", "dt", "dd", "option", "rt", "rp", "td", "th"});
    return pair("td", "th") || pair("dt", "dd") || pair("rt", "rp");
}

struct Attribute {
    std::string name, value;
};

struct Tag {
    std::string name;
    bool end = false;
    bool selfClosing = false;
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
        long weight;
        long table;   // index in mTables for a table, -1 otherwise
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
    bool End(const Tag& tag);
    void Pop();
    bool Measure();
    bool CloseTable(long index);
    bool InForeign() const { return mForeign > 0; }
    bool InTemplate() const
    {
        return std::any_of(mStack.begin(), mStack.end(), [](const Open& o) { return o.name == "template"; });
    }
    bool Cell(const Tag& tag);
    void Meta(const Tag& tag);

    const std::string& mText;
    PageScan mScan;
    std::vector<Open> mStack;
    long mWeight = 0;
    long mForeign = 0;
    std::map<std::string, long> mFormatting;   // formatting elements the parser may open again
    long mFormattingCount = 0;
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

void Scanner::Pop()
{
    Open top = mStack.back();
    mStack.pop_back();
    mWeight -= top.weight;
    if (top.name == "svg" || top.name == "math")
        --mForeign;
    if (top.table >= 0)
        CloseTable(top.table);
}

bool Scanner::Measure()
{
    long depth = mWeight + mFormattingCount + 3;   // html, body and the document around them
    mScan.depth = std::max(mScan.depth, depth);
    return depth <= kMaxPageDepth || Fail(ScanVerdict::TooDeep);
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

bool Scanner::Start(const Tag& tag)
{
    const std::string& name = tag.name;
    if (++mScan.elements > kMaxPageElements)
        return Fail(ScanVerdict::TooManyElements);
    if (name == "meta")
        Meta(tag);
    // Outside a table the parser drops a table's parts: they neither open an element nor
    // close the ones above them (so their end tags close nothing either).
    if (IsTablePart(name) && mOpenTables.empty() && !InForeign() && !InTemplate())
        return Measure();
    if (name == "td" || name == "th") {
        if (!Cell(tag))
            return false;
    } else if (name == "tr" && !mOpenTables.empty()) {
        TableFacts& t = mTables[static_cast<size_t>(mOpenTables.back())];
        ++t.rows;
        t.rowWidth = 0;
    }
    // Siblings the start tag closes.
    if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
        while (!mStack.empty() && In(mStack.back().name, {"td", "th"}))
            Pop();
        if (name != "tr")
            while (!mStack.empty() && mStack.back().name == "tr")
                Pop();
        if (!mStack.empty() && (mStack.back().name == name || (name != "tr" && In(mStack.back().name, {"tbody", "thead", "tfoot"}))))
            Pop();
    } else if (!mStack.empty() && SameKind(mStack.back().name, name)) {
        Pop();
    }
    if (IsVoid(name) || (tag.selfClosing && InForeign()))
        return Measure();
    Open open{name, name == "table" ? 3 : 1, -1};   // a table holds its body and a row
    if (name == "table") {
        open.table = static_cast<long>(mTables.size());
        mTables.emplace_back();
        mOpenTables.push_back(open.table);
    }
    if (name == "svg" || name == "math")
        ++mForeign;
    if (IsFormatting(name)) {
        ++mFormatting[name];
        ++mFormattingCount;
    }
    mStack.push_back(std::move(open));
    mWeight += mStack.back().weight;
    return Measure();
}

bool Scanner::End(const Tag& tag)
{
    const std::string& name = tag.name;
    if (name == "br" || name == "p")
        if (++mScan.elements > kMaxPageElements)   // both make an element when none is open
            return Fail(ScanVerdict::TooManyElements);
    auto formatting = mFormatting.find(name);
    if (formatting != mFormatting.end() && formatting->second > 0) {
        --formatting->second;
        --mFormattingCount;
    }
    for (size_t k = mStack.size(); k-- > 0;) {
        if (mStack[k].name == name) {
            while (mStack.size() > k)
                Pop();
            return mScan.verdict == ScanVerdict::Fine;
        }
        if (IsScopeBoundary(mStack[k].name))
            break;   // the parser ignores it
    }
    return true;
}

PageScan Scanner::Run()
{
    const size_t n = mText.size();
    size_t i = 0;
    Measure();   // html, head and body are there without a tag
    while (i < n && mScan.verdict == ScanVerdict::Fine) {
        const char* lt = static_cast<const char*>(memchr(mText.c_str() + i, '<', n - i));
        if (lt == nullptr)
            break;
        i = static_cast<size_t>(lt - mText.c_str());
        char next = i + 1 < n ? mText[i + 1] : '\0';
        char after = i + 2 < n ? mText[i + 2] : '\0';
        if (mText.compare(i, 4, "<!--") == 0) {
            i = SkipComment(i);
        } else if (isalpha(static_cast<unsigned char>(next)) || (next == '/' && isalpha(static_cast<unsigned char>(after)))) {
            Tag tag;
            i = ReadTag(i, tag);
            if (tag.end) {
                End(tag);
                continue;
            }
            if (!Start(tag))
                break;
            if (tag.name == "plaintext" && !InForeign())
                break;   // the rest is text
            if (IsRawText(tag.name) && !InForeign()) {
                i = SkipRawText(i, tag.name);
            }
        } else if (next == '!' || next == '?' || next == '/') {
            size_t close = mText.find('>', i + 1);   // a bogus comment
            i = close == std::string::npos ? n : close + 1;
        } else {
            ++i;
        }
    }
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
