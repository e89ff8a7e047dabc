// UB_LLArrayXml.cpp — the container's XML form through Mini-XML: export of the int32, text and
// nested-array items, the bounded import of documents from outside, and the conversions
// between container files and XML text files.
#include "foundation/UB_LLArray.h"

#include <mxml.h>

#include <cstdio>
#include <cstring>

#include "foundation/UFile.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r";
const char kRootName[] = "ZMRoot";
const char kItemName[] = "Item";

// --- Export ---------------------------------------------------------------------------------

// Sets one attribute and checks that it is there: the library reports no failure to store it.
bool SetAttribute(mxml_node_t* element, const char* name, const char* value)
{
    mxmlElementSetAttr(element, name, value);
    return mxmlElementGetAttr(element, name) != nullptr;
}

mxml_node_t* NewItemElement(mxml_node_t* parent, long id, const char* type)
{
    mxml_node_t* element = mxmlNewElement(parent, kItemName);
    if (element == nullptr)
        return nullptr;
    char idText[24];
    snprintf(idText, sizeof idText, "%ld", id);
    if (!SetAttribute(element, "ID", idText) || !SetAttribute(element, "Type", type))
        return nullptr;  // the element belongs to the tree and goes with it
    return element;
}

// Whether XML can carry the text: no control character but tab, line feed and carriage
// return (a document holding one is refused by every XML reader, this one's too).
bool XmlCanHold(const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r')
            return false;
    return true;
}

// The items of a under parent, in list order; false when an element cannot be made or a
// text cannot be carried.
bool ExportItems(CB_LLArray* a, mxml_node_t* parent)
{
    a->SetupNextItem();
    while (CB_LLItem* item = a->NextItem()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        long id = typed->GetID();
        switch (typed->GetType()) {
        case kZIMTag_Array: {
            mxml_node_t* element = NewItemElement(parent, id, "Array");
            if (element == nullptr || !ExportItems(static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>(), element))
                return false;
            break;
        }
        case kZIMTag_Int32: {
            mxml_node_t* element = NewItemElement(parent, id, "int32");
            char value[24];
            snprintf(value, sizeof value, "%ld", static_cast<CX_LLInt32*>(typed)->GetPayload()->Get()->Get());
            if (element == nullptr || !SetAttribute(element, "Value", value))
                return false;
            break;
        }
        case kZIMTag_CString: {
            CString utf8(static_cast<CX_LLCString*>(typed)->GetPayload()->Get()->Get());
            if (utf8.IsConstructFailed() || !XmlCanHold(utf8.Get() != nullptr ? utf8.Get() : ""))
                return false;
            utf8.SetEncoding(kZIMEncoding_MacRoman);
            if (!utf8.EncodeUTF(kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8))
                return false;
            mxml_node_t* element = NewItemElement(parent, id, "CString");
            if (element == nullptr || !SetAttribute(element, "Value", utf8.Get() != nullptr ? utf8.Get() : ""))
                return false;
            break;
        }
        default:
            break;  // the XML form carries no other kind
        }
    }
    return true;
}

// --- Limits of the reader -------------------------------------------------------------------

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the bytes first hold the pattern at or after from, or n.
size_t FindFrom(const unsigned char* p, size_t n, size_t from, const char* pattern)
{
    size_t len = strlen(pattern);
    for (size_t i = from; i + len <= n; ++i) {
        if (memcmp(p + i, pattern, len) == 0)
            return i;
    }
    return n;
}

// A scan of the text that follows the parser's own reading of tags, comments, sections and
// attributes, to refuse before parsing what would cost the parser far more than the text's
// size: too many nodes, or too many attributes in one element. Constructs that the parser
// reads in a way the scan does not follow exactly (entities in tag names, quoted attribute
// names, a comment holding "--") are refused as well; the parser rejects most of them anyway.
class ReaderLimits {
public:
    ReaderLimits(const char* text, size_t n) : mP(reinterpret_cast<const unsigned char*>(text)), mN(n) {}

    bool Accept()
    {
        if (mN > static_cast<size_t>(kZIMXml_MaxTextBytes))
            return false;
        // The bytes 0xFE and 0xFF never occur in UTF-8; the parser takes either, anywhere, as
        // the start of UTF-16 text, which this scan would not follow.
        if (memchr(mP, 0xFE, mN) != nullptr || memchr(mP, 0xFF, mN) != nullptr)
            return false;
        size_t i = 0;
        while (i < mN) {
            if (mP[i] != '<') {
                // Text: the parser makes a node of each word and of each run of white space.
                bool space = IsSpace(mP[i]);
                while (i < mN && mP[i] != '<' && IsSpace(mP[i]) == space)
                    ++i;
                if (!CountNode())
                    return false;
                continue;
            }
            if (!CountNode() || !Tag(i))
                return false;
        }
        return true;
    }

private:
    bool CountNode() { return ++mNodes <= kZIMXml_MaxNodes; }

    // The construct that starts with the '<' at i; i moves behind it (or to the end).
    bool Tag(size_t& i)
    {
        size_t start = ++i;
        // The name, read as the parser reads it: up to white space, '>' or a later '/'; the
        // parser stops early at "?", "!--" and "![CDATA[".
        for (;;) {
            if (i >= mN)
                return true;  // the text ends inside the tag: the parser fails
            unsigned char c = mP[i];
            if (IsSpace(c) || c == '>' || (c == '/' && i > start))
                break;
            if (c == '&' || c == '<')
                return false;
            ++i;
            size_t len = i - start;
            if ((len == 1 && mP[start] == '?') || (len == 3 && memcmp(mP + start, "!--", 3) == 0) ||
                (len == 8 && memcmp(mP + start, "![CDATA[", 8) == 0))
                break;
        }
        size_t len = i - start;
        if (len == 3 && memcmp(mP + start, "!--", 3) == 0)
            return Comment(i);
        if (len == 8 && memcmp(mP + start, "![CDATA[", 8) == 0) {
            i = Behind(FindFrom(mP, mN, i, "]]>"), 3);
            return true;
        }
        if (len >= 1 && mP[start] == '?') {
            // A processing instruction ends at the first "?>", its own '?' counted.
            size_t end = i;
            while (end < mN && !(mP[end] == '>' && mP[end - 1] == '?'))
                ++end;
            i = Behind(end, 1);
            return true;
        }
        if (len >= 1 && (mP[start] == '!' || mP[start] == '/')) {
            // A declaration or a closing tag ends at the first '>'.
            i = Behind(FindFrom(mP, mN, i, ">"), 1);
            return true;
        }
        if (i >= mN)
            return true;
        unsigned char c = mP[i++];
        if (c == '>')
            return true;
        if (c == '/') {
            if (i < mN)
                ++i;  // the '>' of an empty element
            return true;
        }
        return Attributes(i);
    }

    // A comment ends at its first "--", which must be followed by '>' and come after at least
    // one character: that is where the parser ends it too.
    bool Comment(size_t& i)
    {
        size_t dashes = FindFrom(mP, mN, i, "--");
        if (dashes == mN) {
            i = mN;
            return true;
        }
        if (dashes == i || dashes + 2 >= mN || mP[dashes + 2] != '>')
            return dashes + 2 >= mN;  // "<!---->", or "--" inside the comment: refused
        i = dashes + 3;
        return true;
    }

    // The attributes of an element, from just behind the white space that ends its name.
    bool Attributes(size_t& i)
    {
        long count = 0;
        for (;;) {
            if (i >= mN)
                return true;
            unsigned char c = mP[i++];
            if (IsSpace(c))
                continue;
            if (c == '/' || c == '?') {
                if (i < mN)
                    ++i;  // the '>' that must follow
                return true;
            }
            if (c == '>')
                return true;
            if (c == '<' || c == '"' || c == '\'')
                return false;
            // The name, up to white space, '=', '/', '>' or '?'.
            while (i < mN && !IsSpace(mP[i]) && mP[i] != '=' && mP[i] != '/' && mP[i] != '>' && mP[i] != '?')
                ++i;
            while (i < mN && IsSpace(mP[i]))
                ++i;
            if (i >= mN)
                return true;
            if (mP[i] != '=')
                return false;  // an attribute without a value
            ++i;
            while (i < mN && IsSpace(mP[i]))
                ++i;
            if (i >= mN)
                return true;
            if (++count > kZIMXml_MaxAttributes)
                return false;
            unsigned char quote = mP[i];
            if (quote == '"' || quote == '\'') {
                const void* close = memchr(mP + i + 1, quote, mN - i - 1);
                if (close == nullptr) {
                    i = mN;
                    return true;
                }
                i = static_cast<size_t>(static_cast<const unsigned char*>(close) - mP) + 1;
                continue;
            }
            // An unquoted value: its first character is taken whatever it is; the value ends
            // at white space, '=', '/' or '>', which is taken with it.
            ++i;
            while (i < mN && !IsSpace(mP[i]) && mP[i] != '=' && mP[i] != '/' && mP[i] != '>')
                ++i;
            if (i >= mN)
                return true;
            unsigned char end = mP[i++];
            if (end == '>')
                return true;
            if (end == '/') {
                if (i < mN)
                    ++i;
                return true;
            }
        }
    }

    size_t Behind(size_t at, size_t width) const { return at >= mN ? mN : at + width; }

    const unsigned char* mP;
    size_t mN;
    long mNodes = 0;
};

// --- Import ---------------------------------------------------------------------------------

const char* Attribute(mxml_node_t* element, const char* name)
{
    const char* value = mxmlElementGetAttr(element, name);
    return value != nullptr ? value : "";
}

// The children of element into target, in document order; false when the document nests
// arrays deeper than the reader follows, or when an item cannot be made.
bool ImportChildren(mxml_node_t* element, CB_LLArray* target, long depth)
{
    for (mxml_node_t* child = mxmlGetFirstChild(element); child != nullptr; child = mxmlGetNextSibling(child)) {
        if (mxmlGetType(child) != MXML_ELEMENT)
            continue;
        const char* type = Attribute(child, "Type");
        long id = ZIM_StrToInt32(const_cast<char*>(Attribute(child, "ID")));
        if (strcmp(type, "Array") == 0) {
            if (depth >= kZIMStream_MaxNesting) {
                ZIM_SetError(kZIMErr_BadStream);
                return false;
            }
            CB_LLArray* nested = target->InsArray(id, 0);
            if (nested == nullptr || !ImportChildren(child, nested, depth + 1))
                return false;
        } else if (strcmp(type, "CString") == 0) {
            CString text(const_cast<char*>(Attribute(child, "Value")));
            if (text.IsConstructFailed())
                return false;
            text.SetEncoding(kZIMEncoding_UTF8);
            if (!text.EncodeUTF(kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman))
                return false;
            if (target->InsCString(id, text.Get()) == nullptr)
                return false;
        } else if (strcmp(type, "int32") == 0) {
            if (!target->AddInt32(id, ZIM_StrToInt32(const_cast<char*>(Attribute(child, "Value")))))
                return false;
        }
        // Any other type, or none: the element and all inside it are skipped.
    }
    return true;
}

// --- Text files -----------------------------------------------------------------------------

// The whole data fork of the file at path as text, as ZIM_FileRead reads it, except that a
// file larger than the XML reader takes is not read into memory at all: -1, as the import
// would answer.
short ReadXmlTextFile(char* path, CString& text)
{
    CFile file(path);
    if (file.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    short err = file.Open(kZIMPerm_Read);
    if (err != 0)
        return err;
    if (file.GetEOF() > kZIMXml_MaxTextBytes) {
        file.Close();
        return -1;
    }
    err = file.Read(text, -1);
    file.Close();
    return err;
}

}  // namespace

short CB_LLArray::ExportXml(CString& out)
{
    mxml_node_t* root = mxmlNewElement(MXML_NO_PARENT, kRootName);
    if (root == nullptr)
        return -1;
    bool made = ExportItems(this, root);
    char* saved = made ? mxmlSaveAllocString(root, MXML_NO_CALLBACK) : nullptr;
    mxmlDelete(root);
    if (saved == nullptr)
        return -1;
    CString text(ZIM_Lit(kDeclaration));
    short result = !text.IsConstructFailed() && text.Add(saved) == 0 && out.Set(text) == 0 ? 0 : -1;
    free(saved);
    return result;
}

short CB_LLArray::ImportXml(CString& text)
{
    char* s = text.Get();
    size_t n = s != nullptr ? strlen(s) : 0;
    if (n > 0 && !ReaderLimits(s, n).Accept()) {
        ZIM_TraceInfo("XML text beyond the reader's limits", kSourceFile, __LINE__);
        return -1;
    }
    // Everything is read into a fresh container first: a text that fails leaves the items
    // as they were, instead of an emptied container.
    CB_LLArray fresh;
    if (n > 0) {
        // The document is parsed below a node of our own. Without one, the parser loses the
        // element it was reading when the text fails inside the first tag (it is never freed),
        // and it takes a text that ends before the root element is closed for a whole one.
        mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "document");
        if (top == nullptr)
            return -1;
        bool ok = mxmlLoadString(top, s, MXML_NO_CALLBACK) != nullptr;
        mxml_node_t* root = ok ? mxmlFindElement(top, top, kRootName, nullptr, nullptr, MXML_DESCEND) : nullptr;
        ok = root != nullptr && ImportChildren(root, &fresh, 0);
        mxmlDelete(top);
        if (!ok)
            return -1;
    }
    while (CB_LLItem* item = GetFirst())
        DeleteOwnItem(static_cast<CX_LLTypeBase*>(item));
    while (CB_LLItem* item = fresh.GetFirst())
        item->AddThisAsLastItem(this);
    return 0;
}

short CB_LLArray::ConvertCB_LLArraytoXml(char* source, char* target)
{
    while (CB_LLItem* item = GetFirst())
        DeleteOwnItem(static_cast<CX_LLTypeBase*>(item));
    short err = ReadFromFile(source);
    if (err != 0)
        return err;
    CString xml;
    // A failed export leaves the target file alone: writing the empty text would replace
    // whatever the file held and still report success.
    if (ExportXml(xml) != 0)
        return -1;
    return ZIM_FileWrite(target, xml, ZIM_Lit("CWIE"));
}

short CB_LLArray::ConvertXmlToCB_LLArray(char* source, char* target)
{
    CString text;
    short err = ReadXmlTextFile(source, text);
    if (err != 0)
        return err;
    err = ImportXml(text);
    if (err != 0)
        return err;
    return WriteToFile(target, 0);
}
