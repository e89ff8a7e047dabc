// URescText.cpp — the reader of the resources' text form: header, items, nesting, escapes and
// the limits that keep a hostile source from running away.
#include "URescText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UB_Stream.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "ZIM_HexDigit.h"

// Turns the text form of one resource into a header and a tree of typed items. QM_ReadResText
// builds a Reader, whose Run takes the header and then passes each item line to Item, or a single
// raw line to RawBytes. The parsing methods share the current line and a cursor in it, so they
// must be called in the order in which the parts stand on the line. A stack of open arrays decides
// which container receives the next item. A failure records its message once, and false travels up
// to QM_ReadResText, which deletes the partial tree.
QM_ResSource::~QM_ResSource()
{
    delete tree;
}

namespace {

// Files named by "blob file" may be no larger than this.
constexpr long kMaxBlobFile = 16L * 1024 * 1024;

// Reads one text once, front to back. The text is borrowed, not copied, so the caller's buffer
// must stay alive until Run returns. It needs no terminating NUL, because mLength bounds the
// reading.
class Reader {
public:
    Reader(const char* text, size_t length, const std::string& path, bool allowFiles)
        : mText(text), mLength(length), mPath(path), mAllowFiles(allowFiles)
    {
    }

    bool Run(QM_ResSource& out);
    const std::string& Error() const { return mError; }

private:
    bool NextLine();
    void SkipBlanks();
    bool AtEnd() { return mPos >= mLine.size(); }
    bool Word(std::string& word);
    bool Number(long& value, long low, long high, const char* what);
    // The text between double quotes; raw (when given) marks the bytes that came from \xHH.
    bool Quoted(std::string& bytes, std::vector<bool>* raw = nullptr);
    bool Fail(const std::string& what);
    bool EndOfLine();
    bool Header(QM_ResSource& out);
    bool Item(CB_LLArray* target, std::vector<CB_LLArray*>& stack);
    bool HexBytes(const std::string& digits, std::string& bytes);
    // "raw hex" as the only line after a resource header: the resource's bytes as they are.
    bool RawBytes(QM_ResSource& out);
    bool ReadBlobFile(const std::string& name, std::string& bytes);

    const char* mText;
    size_t mLength;
    size_t mOffset = 0;
    std::string mPath;
    bool mAllowFiles;
    // The current line without its line ending; mPos is the cursor that the parsing steps move
    // along it.
    std::string mLine;
    size_t mPos = 0;
    long mLineNo = 0;
    std::string mError;
};

// Returns false so that callers can write "return Fail(...)". A second call would overwrite the
// message, so a caller whose inner step has already failed this way just returns false.
bool Reader::Fail(const std::string& what)
{
    mError = mPath + ":" + std::to_string(mLineNo) + ": " + what;
    return false;
}

// The next line that holds more than blanks and a comment; false at the end of the text.
bool Reader::NextLine()
{
    while (mOffset < mLength) {
        size_t end = mOffset;
        while (end < mLength && mText[end] != '\n')
            ++end;
        mLine.assign(mText + mOffset, end - mOffset);
        // Drops the CR of a CRLF ending, which would otherwise stick to the last word or count as
        // leftover text in EndOfLine.
        if (!mLine.empty() && mLine.back() == '\r')
            mLine.pop_back();
        mOffset = end < mLength ? end + 1 : end;
        // Skipped lines count too, so messages give the true place in the source. At the end of
        // the text the number stays on the last line, which is where an unclosed array is
        // reported.
        ++mLineNo;
        mPos = 0;
        SkipBlanks();
        if (!AtEnd() && mLine[mPos] != '#')
            return true;
    }
    return false;
}

void Reader::SkipBlanks()
{
    while (mPos < mLine.size() && (mLine[mPos] == ' ' || mLine[mPos] == '\t'))
        ++mPos;
}

// Takes everything up to the next blank; false means the line had nothing left. Only blanks end a
// word, so in "5#x" the '#' belongs to the word and Number refuses it, while "5 #x" is a number
// and a comment.
bool Reader::Word(std::string& word)
{
    SkipBlanks();
    size_t start = mPos;
    while (mPos < mLine.size() && mLine[mPos] != ' ' && mLine[mPos] != '\t')
        ++mPos;
    word.assign(mLine, start, mPos - start);
    return !word.empty();
}

bool Reader::Number(long& value, long low, long high, const char* what)
{
    std::string word;
    if (!Word(word))
        return Fail(std::string("expected ") + what);
    // strtoll leaves errno alone on success, so a stale ERANGE would make a good number fail.
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts C prefixes: "0x10" gives 16 and "010" gives 8. The whole word must be
    // consumed, so "12a" is refused.
    long long parsed = std::strtoll(word.c_str(), &end, 0);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || parsed < low || parsed > high)
        return Fail(std::string("expected ") + what + ", found \"" + word + "\"");
    value = static_cast<long>(parsed);
    return true;
}

// Structurally valid UTF-8: lead bytes with the right number of continuation bytes.
bool ValidUTF8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the count of continuation bytes: C3 shifted right by 5 is
        // 6, so one byte follows. A stray continuation byte such as 80 fits no pattern and gets 9,
        // the mark for a bad lead byte.
        size_t more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        if (more == 9)
            return false;
        for (size_t k = 1; k <= more; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Appends the UTF-8 text converted to Mac Roman; false when a character has no Mac Roman
// form (the conversion back to UTF-8 would not give the text again).
bool AppendMacRoman(const std::string& utf8, std::string& out)
{
    if (!ValidUTF8(utf8))
        return false;
    CString run;
    run.SetUTF(const_cast<char*>(utf8.c_str()), static_cast<long>(utf8.size()), kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman);
    std::string converted(run.Get(), static_cast<size_t>(run.Len()));
    CString back;
    back.SetUTF(const_cast<char*>(converted.c_str()), static_cast<long>(converted.size()),
                kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8);
    if (std::string(back.Get(), static_cast<size_t>(back.Len())) != utf8)
        return false;
    // Reached only after the round trip matched, so a failure leaves out unchanged.
    out += converted;
    return true;
}

// Decodes up to the closing quote and leaves the cursor behind it. A text cannot span lines, as
// only mLine is read. raw may come back shorter than bytes when plain characters follow the last
// \x byte; the caller has to pad it with false.
bool Reader::Quoted(std::string& bytes, std::vector<bool>* raw)
{
    SkipBlanks();
    if (AtEnd() || mLine[mPos] != '"')
        return Fail("expected a text in double quotes");
    ++mPos;
    bytes.clear();
    if (raw != nullptr)
        raw->clear();
    while (mPos < mLine.size()) {
        char c = mLine[mPos++];
        if (c == '"')
            return true;
        // Fills in false for the plain bytes added since the last step, so that the
        // push_back(true) below lands on the index of its own byte. For "a\xC4" raw grows to one
        // false here, then gets true at index 1, where C4 goes.
        if (raw != nullptr)
            raw->resize(bytes.size(), false);
        if (c != '\\') {
            bytes.push_back(c);
            continue;
        }
        // A backslash at the end of the line has nothing to escape and ends in the message about
        // the missing quote.
        if (mPos >= mLine.size())
            break;
        char e = mLine[mPos++];
        switch (e) {
        case '\\':
        case '"':
            bytes.push_back(e);
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case 'x': {
            // Both positions are checked against the line's end before they are read, so a cut-off
            // "\x4" fails cleanly. "\x4A" gives 4 * 16 + 10 = 74.
            int hi = mPos < mLine.size() ? ZIM_HexDigitValue(mLine[mPos]) : -1;
            int lo = mPos + 1 < mLine.size() ? ZIM_HexDigitValue(mLine[mPos + 1]) : -1;
            if (hi < 0 || lo < 0)
                return Fail("expected two hexadecimal digits after \\x");
            if (raw != nullptr)
                raw->push_back(true);
            bytes.push_back(static_cast<char>(hi * 16 + lo));
            mPos += 2;
            break;
        }
        default:
            return Fail(std::string("unknown escape \\") + e);
        }
    }
    return Fail("expected the closing double quote");
}

bool Reader::EndOfLine()
{
    SkipBlanks();
    if (!AtEnd() && mLine[mPos] != '#')
        return Fail("expected the end of the line, found \"" + mLine.substr(mPos) + "\"");
    return true;
}

bool Reader::Header(QM_ResSource& out)
{
    if (!NextLine())
        return Fail("expected a header line (\"resource TYPE id\" or \"file Folder id\")");
    std::string word;
    // The result needs no check: NextLine stops only on a line with something at the cursor.
    Word(word);
    if (word == "resource") {
        std::string type;
        if (!Word(type) || type.size() != 4)
            return Fail("expected a four-character resource type");
        out.kind = QM_ResSource::kResource;
        out.type = 0;
        // Packs the characters with the first one in the highest byte: "XDLG" becomes 0x58444C47.
        for (char c : type)
            out.type = (out.type << 8) | static_cast<unsigned char>(c);
        if (!Number(out.id, -32768, 32767, "a resource id (-32768 to 32767)"))
            return false;
        SkipBlanks();
        if (!AtEnd() && mLine[mPos] == '"') {
            if (!Quoted(out.name))
                return false;
            // QM_WriteResourceFile stores the name's length in one byte and copies the name into a
            // 256-byte buffer, so this limit must hold.
            if (out.name.size() > 255)
                return Fail("expected a resource name of at most 255 bytes");
        }
        return EndOfLine();
    }
    if (word == "file") {
        if (!Word(out.folder))
            return Fail("expected a folder name");
        // The folder name becomes part of an output path. Without '/' and '.' it can name neither
        // a deeper path nor "..".
        for (char c : out.folder)
            if (!(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
                return Fail("expected a folder name of letters, digits, '-' and '_'");
        out.kind = QM_ResSource::kFile;
        if (!Number(out.id, INT32_MIN, INT32_MAX, "a record id"))
            return false;
        return EndOfLine();
    }
    return Fail("expected \"resource\" or \"file\", found \"" + word + "\"");
}

bool Reader::ReadBlobFile(const std::string& name, std::string& bytes)
{
    if (!mAllowFiles)
        return Fail("blob files are not allowed here");
    // ".." is refused only as a whole path component, at the start, in the middle or at the end; a
    // name like "a..b.png" passes.
    if (name.empty() || name[0] == '/' || name == ".." || name.rfind("../", 0) == 0 ||
        name.find("/../") != std::string::npos || (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0))
        return Fail("expected a file name beside the source (no absolute path, no \"..\")");
    // The name is taken relative to the source's folder: "logo.png" in "res/a.qres" becomes
    // "res/logo.png", and in a plain "a.qres" it becomes "./logo.png".
    size_t slash = mPath.rfind('/');
    std::string full = (slash == std::string::npos ? std::string(".") : mPath.substr(0, slash)) + "/" + name;
    FILE* f = fopen(full.c_str(), "rb");
    if (f == nullptr)
        return Fail("cannot read blob file \"" + name + "\"");
    bytes.clear();
    char buffer[8192];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, got);
        // Tested after each chunk, so at most one buffer beyond the limit is held in memory before
        // the file is given up.
        if (static_cast<long>(bytes.size()) > kMaxBlobFile) {
            fclose(f);
            return Fail("blob file \"" + name + "\" is too large");
        }
    }
    fclose(f);
    return true;
}

// Appends one byte for each pair of digits: "00ff10" adds 00, FF and 10. An empty string is valid
// and adds nothing.
bool Reader::HexBytes(const std::string& digits, std::string& bytes)
{
    if (digits.size() % 2 != 0)
        return Fail("expected an even number of hexadecimal digits");
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = ZIM_HexDigitValue(digits[i]), lo = ZIM_HexDigitValue(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return Fail("expected hexadecimal digits");
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

bool Reader::RawBytes(QM_ResSource& out)
{
    std::string word, form, digits;
    Word(word);
    if (!Word(form) || form != "hex")
        return Fail("expected \"hex\" after raw");
    if (!Quoted(digits) || !HexBytes(digits, out.bytes) || !EndOfLine())
        return false;
    out.raw = true;
    // Comments and blank lines may still follow, since NextLine skips them.
    if (NextLine())
        return Fail("expected nothing after the raw bytes");
    return true;
}

// Adds one "key kind value" line to target, the innermost open array. For an array it pushes the
// new container on stack, so that Run directs the following lines into it.
bool Reader::Item(CB_LLArray* target, std::vector<CB_LLArray*>& stack)
{
    long key = 0;
    if (!Number(key, INT32_MIN, INT32_MAX, "an item key or \"}\""))
        return false;
    std::string kind;
    if (!Word(kind))
        return Fail("expected an item kind (int, uint, short, text, wtext, rect, blob, array)");
    bool ok = true;
    if (kind == "int" || kind == "uint" || kind == "short") {
        long value = 0;
        // The && keeps a refused number out of the tree. Either failure clears ok, and the check
        // after the last kind tells them apart.
        if (kind == "int")
            ok = Number(value, INT32_MIN, INT32_MAX, "a 32-bit number") && target->AddInt32(key, value);
        else if (kind == "uint")
            ok = Number(value, 0, UINT32_MAX, "an unsigned 32-bit number") &&
                 target->AddUint32(key, static_cast<unsigned long>(value));
        else
            ok = Number(value, INT16_MIN, INT16_MAX, "a 16-bit number") &&
                 target->AddInt16(key, static_cast<short>(value));
    } else if (kind == "text") {
        std::string bytes, macRoman;
        std::vector<bool> raw;
        if (!Quoted(bytes, &raw))
            return false;
        raw.resize(bytes.size(), false);
        // The text is handed on as a C string without a length, so a NUL would cut it short.
        if (bytes.find('\0') != std::string::npos)
            return Fail("expected a text without NUL bytes");
        // UTF-8 runs are converted; bytes written as \xHH are Mac Roman already.
        for (size_t i = 0; i < bytes.size();) {
            // Finds the end of a run of bytes with equal marks. "Gr\x9F" splits into "Gr", which
            // is converted, and 9F, which is appended as it stands.
            size_t end = i;
            while (end < bytes.size() && raw[end] == raw[i])
                ++end;
            if (raw[i]) {
                macRoman.append(bytes, i, end - i);
            } else if (!AppendMacRoman(bytes.substr(i, end - i), macRoman)) {
                return Fail("expected a text that Mac Roman can hold");
            }
            i = end;
        }
        ok = target->InsCString(key, const_cast<char*>(macRoman.c_str())) != nullptr;
    } else if (kind == "wtext") {
        std::string bytes;
        if (!Quoted(bytes))
            return false;
        if (bytes.find('\0') != std::string::npos)
            return Fail("expected a text without NUL bytes");
        CWString wide;
        if (!ValidUTF8(bytes))
            return Fail("expected UTF-8 text");
        if (!bytes.empty())
            wide.SetUTF8(const_cast<char*>(bytes.c_str()));
        ok = target->InsCWString(key, wide.Get()) != nullptr;
    } else if (kind == "rect") {
        long v[4];
        for (long& part : v)
            if (!Number(part, INT32_MIN, INT32_MAX, "four 32-bit numbers: top left bottom right"))
                return false;
        ok = target->InsXRect32(key, v[0], v[1], v[2], v[3]) != nullptr;
    } else if (kind == "blob") {
        std::string form, bytes;
        if (!Word(form) || (form != "hex" && form != "file"))
            return Fail("expected \"hex\" or \"file\" after blob");
        std::string arg;
        if (!Quoted(arg))
            return false;
        if (form == "hex") {
            if (!HexBytes(arg, bytes))
                return false;
        } else if (!ReadBlobFile(arg, bytes)) {
            return false;
        }
        CTmpHandle handle(bytes.empty() ? nullptr : bytes.data(), static_cast<long>(bytes.size()));
        ok = target->AddCOS_Handle(key, handle) != nullptr;
    } else if (kind == "array") {
        SkipBlanks();
        if (AtEnd() || mLine[mPos] != '{')
            return Fail("expected \"{\" after array");
        ++mPos;
        // The root counts as a level, so the stack never holds more than kZIMStream_MaxNesting
        // containers.
        if (static_cast<long>(stack.size()) >= kZIMStream_MaxNesting)
            return Fail("arrays nested too deeply");
        CB_LLArray* nested = target->InsArray(key, 0);
        if (nested == nullptr)
            return Fail("out of memory");
        stack.push_back(nested);
    } else {
        return Fail("expected an item kind (int, uint, short, text, wtext, rect, blob, array), found \"" + kind +
                    "\"");
    }
    // A number that failed to parse has already set mError and keeps its message; an empty mError
    // means the add call itself failed.
    if (!ok)
        return mError.empty() ? Fail("out of memory") : false;
    return EndOfLine();
}

bool Reader::Run(QM_ResSource& out)
{
    if (!Header(out))
        return false;
    out.tree = new CB_LLArray();
    std::vector<CB_LLArray*> stack{out.tree};
    bool first = true;
    while (NextLine()) {
        // Only the first line after the header can be raw, and the blank after the word is part of
        // the match. The tree stays empty then.
        if (first && out.kind == QM_ResSource::kResource && mLine.compare(mPos, 4, "raw ") == 0)
            return RawBytes(out);
        first = false;
        if (mLine[mPos] == '}') {
            ++mPos;
            // The bottom entry is the root, which no "}" may close; popping it would leave
            // stack.back() without an element.
            if (stack.size() == 1)
                return Fail("\"}\" without an open array");
            stack.pop_back();
            if (!EndOfLine())
                return false;
            continue;
        }
        if (!Item(stack.back(), stack))
            return false;
    }
    if (stack.size() != 1)
        return Fail("expected \"}\" to close an array before the end of the file");
    return true;
}

}  // namespace

bool QM_ReadResText(const char* text, size_t length, const std::string& path, bool allowFiles, QM_ResSource& out,
                    std::string& error)
{
    // Frees the tree of an earlier read, so that out can be passed in again without leaking it.
    delete out.tree;
    out.tree = nullptr;
    Reader reader(text, length, path, allowFiles);
    if (reader.Run(out)) {
        error.clear();
        return true;
    }
    error = reader.Error();
    delete out.tree;
    out.tree = nullptr;
    return false;
}
