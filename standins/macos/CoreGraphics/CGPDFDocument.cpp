// CGPDFDocument.cpp — PDF documents over poppler (page boxes, drawing) and qpdf (the object
// tree, through its C interface so that no exception crosses into the stand-in). Both read
// the document's bytes from memory, held by the document for its life (shared with the data
// provider it was made from, whose bytes never change). The tree is read-only:
// each container reads its entries from qpdf once and keeps them, and each page keeps its
// poppler page, so walks that visit the same objects again (a loader's after a caller's) ask
// neither library twice.
#include "CoreGraphics/CGPDFDocument.h"

#include <fcntl.h>
#include <unistd.h>

#include <qpdf/qpdf-c.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "QMExtensions.h"

using QMBytes = std::vector<unsigned char>;

struct QMCGDataProvider : QMCFObject {
    QMCGDataProvider() : QMCFObject(kQMCGTypeDataProvider) {}
    std::shared_ptr<const QMBytes> mBytes;  // never null, never changed once made
};

struct QMCGDataConsumer : QMCFObject {
    QMCGDataConsumer() : QMCFObject(kQMCGTypeDataConsumer) {}
    ~QMCGDataConsumer() override
    {
        if (mData != nullptr)
            CFRelease(mData);
    }
    CFMutableDataRef mData = nullptr;
};

struct QMCGPDFObject {
    QMCGPDFDocument* mDocument = nullptr;
    qpdf_oh mHandle = 0;
    CGPDFObjectType mType = kCGPDFObjectTypeNull;
    int mPageIndex = -1;     // for a page: its index from 0
    std::string mText;       // a name's or string's bytes
    long long mInteger = 0;  // an integer's value
    double mReal = 0;        // an integer's or real's value
    bool mFlag = false;      // a boolean's value
    // A dictionary's entries in the document's key order (keys without their slash), read
    // when first asked for.
    bool mEntriesRead = false;
    std::vector<std::pair<std::string, QMCGPDFObject*>> mEntries;
    // An array's length (-1 until asked) and its elements, each wrapped when first asked for.
    int mCount = -1;
    std::vector<QMCGPDFObject*> mItems;
    QMCGPDFObject* mStreamDictionary = nullptr;   // a stream's dictionary, once asked for
    std::unique_ptr<poppler::page> mPopplerPage;  // a page's, made when first needed
};

struct QMCGPDFDocument : QMCFObject {
    QMCGPDFDocument() : QMCFObject(kQMCGTypePDFDocument) {}
    ~QMCGPDFDocument() override
    {
        mObjects.clear();  // their poppler pages go before the document they belong to
        mPoppler.reset();
        if (mQpdf != nullptr) {
            // An error still pending would be written to standard error by the cleanup.
            qpdf_get_error(mQpdf);
            qpdf_cleanup(&mQpdf);
        }
    }
    std::shared_ptr<const QMBytes> mBytes;
    std::unique_ptr<poppler::document> mPoppler;
    qpdf_data mQpdf = nullptr;
    std::deque<QMCGPDFObject> mObjects;  // every object handed out, stable addresses
    // The wrapper of each indirect object by number and generation: the same object read
    // twice is the same reference, as on the platform, so walks can tell what they have seen.
    std::map<std::pair<int, int>, QMCGPDFObject*> mIndirect;
    std::vector<QMCGPDFObject*> mPages;  // the page by index from 0, once asked for
    // qpdf's count of pages, read once: a page tree qpdf cannot read (-1, an error left
    // pending) or finds empty would otherwise be walked again on every page asked for.
    int mQpdfPages = -2;  // -2 until read
};

namespace {

// The object numbers any document may name, however few its bytes: a table of 65,536 entries
// costs poppler a few MB.
constexpr unsigned long long kMostObjectsOfASmallDocument = 1ULL << 16;

void QuietPoppler(const std::string&, void*) {}

bool ReadWholeFile(CFURLRef url, QMBytes& out)
{
    char path[4096];
    if (url == nullptr || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return false;
    return QMReadFileBounded(path, kQMMaxProviderBytes, out);
}


CGPDFObjectType TypeOf(qpdf_data q, qpdf_oh oh)
{
    switch (qpdf_oh_get_type_code(q, oh)) {
    case ot_boolean: return kCGPDFObjectTypeBoolean;
    case ot_integer: return kCGPDFObjectTypeInteger;
    case ot_real: return kCGPDFObjectTypeReal;
    case ot_name: return kCGPDFObjectTypeName;
    case ot_string: return kCGPDFObjectTypeString;
    case ot_array: return kCGPDFObjectTypeArray;
    case ot_dictionary: return kCGPDFObjectTypeDictionary;
    case ot_stream: return kCGPDFObjectTypeStream;
    default: return kCGPDFObjectTypeNull;
    }
}

QMCGPDFObject* WrapNew(QMCGPDFDocument* doc, qpdf_oh oh)
{
    QMCGPDFObject& o = doc->mObjects.emplace_back();
    o.mDocument = doc;
    o.mHandle = oh;
    o.mType = TypeOf(doc->mQpdf, oh);
    if (o.mType == kCGPDFObjectTypeInteger) {
        o.mInteger = qpdf_oh_get_int_value(doc->mQpdf, oh);
        o.mReal = static_cast<double>(o.mInteger);
    } else if (o.mType == kCGPDFObjectTypeReal) {
        o.mReal = qpdf_oh_get_numeric_value(doc->mQpdf, oh);
    } else if (o.mType == kCGPDFObjectTypeBoolean) {
        o.mFlag = qpdf_oh_get_bool_value(doc->mQpdf, oh) != QPDF_FALSE;
    } else if (o.mType == kCGPDFObjectTypeName) {
        const char* name = qpdf_oh_get_name(doc->mQpdf, oh);
        // Names are handed out without their leading slash, as the platform does.
        o.mText = name != nullptr ? (name[0] == '/' ? name + 1 : name) : "";
    } else if (o.mType == kCGPDFObjectTypeString) {
        size_t n = 0;
        const char* bytes = qpdf_oh_get_binary_string_value(doc->mQpdf, oh, &n);
        o.mText.assign(bytes != nullptr ? bytes : "", bytes != nullptr ? n : 0);
    }
    return &o;
}

QMCGPDFObject* Wrap(QMCGPDFDocument* doc, qpdf_oh oh)
{
    int number = qpdf_oh_get_object_id(doc->mQpdf, oh);
    if (number == 0)   // a direct object: only indirect ones have a number
        return WrapNew(doc, oh);
    std::pair<int, int> id(number, qpdf_oh_get_generation(doc->mQpdf, oh));
    QMCGPDFObject*& known = doc->mIndirect[id];
    if (known == nullptr)
        known = WrapNew(doc, oh);
    else
        qpdf_oh_release(doc->mQpdf, oh);
    return known;
}

// The dictionary's entries, read from qpdf the first time. Each value is wrapped as its key
// is reached: wrapping reads no dictionary's keys, so qpdf's one key walk goes on undisturbed;
// the key is copied first, since qpdf may reuse the text it handed the key out in.
const std::vector<std::pair<std::string, QMCGPDFObject*>>& EntriesOf(CGPDFDictionaryRef dictionary)
{
    if (dictionary->mEntriesRead)
        return dictionary->mEntries;
    dictionary->mEntriesRead = true;
    QMCGPDFDocument* doc = dictionary->mDocument;
    qpdf_data q = doc->mQpdf;
    qpdf_oh_begin_dict_key_iter(q, dictionary->mHandle);
    while (qpdf_oh_dict_more_keys(q)) {
        const char* next = qpdf_oh_dict_next_key(q);
        std::string key = next != nullptr ? next : "";
        QMCGPDFObject* value = Wrap(doc, qpdf_oh_get_key(q, dictionary->mHandle, key.c_str()));
        if (!key.empty() && key[0] == '/')
            key.erase(0, 1);
        dictionary->mEntries.emplace_back(std::move(key), value);
    }
    return dictionary->mEntries;
}

// The page's poppler page, made the first time; null when poppler has none.
poppler::page* PopplerPageOf(CGPDFPageRef page)
{
    if (page->mPopplerPage == nullptr)
        page->mPopplerPage.reset(page->mDocument->mPoppler->create_page(page->mPageIndex));
    return page->mPopplerPage.get();
}

// The largest object number the document names in any of the places where poppler sizes its
// table of objects by it, read as a PDF lexer reads them: blanks and comments between tokens,
// names with their #xx escapes undone, numbers with a sign or a fraction. The places are
// looked for at every position a reader may start from (a cross-reference offset can point
// anywhere, and a damaged document is read again line by line from its start), so what a
// string or a stream's bytes hold counts as well:
// - an object's header, "N G obj";
// - a /Size, and the sections of an /Index array (first number and count: their sum);
// - the sections of a cross-reference table after its "xref".
// Never more than `beyond` + 1: numbers are read no further.
class ObjectNumberScan {
public:
    ObjectNumberScan(const QMBytes& bytes, unsigned long long beyond)
        : mB(bytes.data()), mN(bytes.size()), mBeyond(beyond)
    {}

    unsigned long long Largest()
    {
        for (size_t i = 0; i < mN && mLargest <= mBeyond; ++i) {
            unsigned char c = mB[i];
            if (isdigit(c) && (i == 0 || !isdigit(mB[i - 1])))
                ObjectHeaderAt(i);
            else if (c == '/')
                NameAt(i);
            else if (c == 'x' && Follows(i, "xref"))
                SectionsAt(i + 4, true);
        }
        return mLargest;
    }

private:
    static bool Blank(unsigned char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0;
    }
    static bool Delimiter(unsigned char c)
    {
        return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
               c == '/' || c == '%';
    }
    bool Follows(size_t at, const char* word) const
    {
        size_t len = strlen(word);
        return mN - at >= len && memcmp(mB + at, word, len) == 0;
    }
    static int HexDigit(unsigned char c) { return isdigit(c) ? c - '0' : tolower(c) - 'a' + 10; }
    void Note(unsigned long long v) { mLargest = std::max(mLargest, v); }

    // Past blanks and comments.
    size_t Skip(size_t at) const
    {
        while (at < mN) {
            if (Blank(mB[at])) {
                ++at;
            } else if (mB[at] == '%') {
                while (at < mN && mB[at] != '\r' && mB[at] != '\n')
                    ++at;
            } else {
                break;
            }
        }
        return at;
    }

    // A number at `at` (signs, digits, a fraction): its whole part, and where it ends; false,
    // `at` unchanged, where no number starts.
    bool Number(size_t& at, unsigned long long& value) const
    {
        size_t i = at;
        while (i < mN && (mB[i] == '+' || mB[i] == '-'))
            ++i;
        if (i == mN || !isdigit(mB[i]))
            return false;
        value = 0;
        for (; i < mN && isdigit(mB[i]); ++i)
            value = value > mBeyond ? value : value * 10 + (mB[i] - '0');
        if (i < mN && mB[i] == '.')
            for (++i; i < mN && isdigit(mB[i]); ++i) {}
        at = i;
        return true;
    }

    // The sections (first number and count: their sum) of the numbers in a row from `at`,
    // paired from the first, up to anything else: an /Index array's after its "[", a
    // cross-reference table's after its "xref". In a table an entry (offset, generation and
    // "n" or "f") ends each row: its two numbers are no section, and the next row starts again.
    void SectionsAt(size_t at, bool table)
    {
        unsigned long long first = 0, v = 0, pending = 0;
        bool odd = false, havePending = false;   // odd: a first number waits for its count
        for (at = Skip(at); at < mN && mLargest <= mBeyond; at = Skip(at)) {
            if (Number(at, v)) {
                if (odd) {
                    if (havePending)
                        Note(pending);
                    pending = first + v;
                    havePending = true;
                } else {
                    first = v;
                }
                odd = !odd;
            } else if (table && (mB[at] == 'n' || mB[at] == 'f') &&
                       (at + 1 == mN || Blank(mB[at + 1]) || Delimiter(mB[at + 1]))) {
                if (havePending && odd)
                    Note(pending);   // no whole entry: the pair before it is taken as a section
                ++at;
                odd = havePending = false;
            } else {
                break;
            }
        }
        if (havePending)
            Note(pending);
    }

    // "N G obj" at a run of digits.
    void ObjectHeaderAt(size_t at)
    {
        unsigned long long number = 0, generation = 0;
        if (!Number(at, number))
            return;
        at = Skip(at);
        if (!Number(at, generation))
            return;
        if (Follows(Skip(at), "obj"))
            Note(number);
    }

    // A name at its "/", escapes undone; a /Size's number and an /Index's array.
    void NameAt(size_t at)
    {
        std::string name;
        for (++at; at < mN && !Blank(mB[at]) && !Delimiter(mB[at]) && name.size() < 8; ++at) {
            if (mB[at] == '#' && mN - at > 2 && isxdigit(mB[at + 1]) && isxdigit(mB[at + 2])) {
                name += static_cast<char>(HexDigit(mB[at + 1]) * 16 + HexDigit(mB[at + 2]));
                at += 2;
            } else {
                name += static_cast<char>(mB[at]);
            }
        }
        if (name != "Size" && name != "Index")
            return;
        at = Skip(at);
        unsigned long long value = 0;
        if (name == "Size" && Number(at, value))
            Note(value);
        else if (name == "Index" && at < mN && mB[at] == '[')
            SectionsAt(at + 1, false);
    }

    const unsigned char* mB;
    size_t mN;
    unsigned long long mBeyond;
    unsigned long long mLargest = 0;
};

CGPDFDocumentRef OpenDocument(std::shared_ptr<const QMBytes> bytes)
{
    if (bytes->empty() || bytes->size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    // poppler makes a table entry for every object number up to the largest one the
    // document names, whatever it holds: a few bytes naming object 22,222,222 cost 900 MB
    // and seconds. A document names at most 64 objects a byte (65,536 for any small one),
    // more than compressed object streams hold; one naming more is refused unread.
    const unsigned long long most = std::max<unsigned long long>(kMostObjectsOfASmallDocument, 64ULL * bytes->size());
    if (ObjectNumberScan(*bytes, most).Largest() > most)
        return nullptr;
    poppler::set_debug_error_function(QuietPoppler, nullptr);
    QMCGPDFDocument* doc = new (std::nothrow) QMCGPDFDocument;
    if (doc == nullptr)
        return nullptr;
    doc->mBytes = std::move(bytes);
    doc->mPoppler.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(doc->mBytes->data()),
                                                              static_cast<int>(doc->mBytes->size())));
    doc->mQpdf = qpdf_init();
    bool ok = doc->mPoppler != nullptr && !doc->mPoppler->is_locked() && doc->mQpdf != nullptr;
    if (ok) {
        qpdf_silence_errors(doc->mQpdf);
        qpdf_set_suppress_warnings(doc->mQpdf, QPDF_TRUE);
        QPDF_ERROR_CODE code = qpdf_read_memory(doc->mQpdf, "document", reinterpret_cast<const char*>(doc->mBytes->data()),
                                                doc->mBytes->size(), nullptr);
        ok = (code & QPDF_ERRORS) == 0;
    }
    if (!ok) {
        CFRelease(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

bool QMReadFileBounded(const char* path, size_t maxBytes, std::vector<unsigned char>& out)
{
    int fd = QMOpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    unsigned char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    close(fd);
    return ok;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url)
{
    auto bytes = std::make_shared<QMBytes>();
    if (!ReadWholeFile(url, *bytes))
        return nullptr;
    QMCGDataProvider* provider = new (std::nothrow) QMCGDataProvider;
    if (provider == nullptr)
        return nullptr;
    provider->mBytes = std::move(bytes);
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data)
{
    if (data == nullptr)
        return nullptr;
    QMCGDataProvider* provider = new (std::nothrow) QMCGDataProvider;
    if (provider == nullptr)
        return nullptr;
    const UInt8* bytes = CFDataGetBytePtr(data);
    provider->mBytes = std::make_shared<const QMBytes>(bytes, bytes + CFDataGetLength(data));
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
    if (provider != nullptr)
        CFRelease(provider);
}

const unsigned char* QMCGDataProviderBytes(CGDataProviderRef provider, size_t* length)
{
    *length = provider != nullptr ? provider->mBytes->size() : 0;
    return provider != nullptr ? provider->mBytes->data() : nullptr;
}

CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef data)
{
    if (data == nullptr)
        return nullptr;
    QMCGDataConsumer* consumer = new (std::nothrow) QMCGDataConsumer;
    if (consumer == nullptr)
        return nullptr;
    CFRetain(data);
    consumer->mData = data;
    return consumer;
}

void CGDataConsumerRelease(CGDataConsumerRef consumer)
{
    if (consumer != nullptr)
        CFRelease(consumer);
}

bool QMCGDataConsumerPut(CGDataConsumerRef consumer, const unsigned char* bytes, size_t length)
{
    if (consumer == nullptr)
        return false;
    CFDataAppendBytes(consumer->mData, bytes, static_cast<CFIndex>(length));
    return true;
}

CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url)
{
    auto bytes = std::make_shared<QMBytes>();
    if (!ReadWholeFile(url, *bytes))
        return nullptr;
    return OpenDocument(std::move(bytes));
}

CGPDFDocumentRef CGPDFDocumentCreateWithProvider(CGDataProviderRef provider)
{
    if (provider == nullptr)
        return nullptr;
    return OpenDocument(provider->mBytes);
}

void CGPDFDocumentRelease(CGPDFDocumentRef document)
{
    if (document != nullptr)
        CFRelease(document);
}

size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document)
{
    if (document == nullptr)
        return 0;
    int n = document->mPoppler->pages();
    return n > 0 ? static_cast<size_t>(n) : 0;
}

CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, size_t pageNumber)
{
    if (document == nullptr || pageNumber < 1 || pageNumber > CGPDFDocumentGetNumberOfPages(document))
        return nullptr;
    if (document->mQpdfPages == -2)
        document->mQpdfPages = qpdf_get_num_pages(document->mQpdf);
    if (document->mQpdfPages < static_cast<int>(pageNumber))
        return nullptr;
    // A page asked for again is the same page, as on the platform; an error left pending by
    // an earlier read still makes the answer null, as it did when each call read the page.
    size_t index = pageNumber - 1;
    QMCGPDFObject* known = index < document->mPages.size() ? document->mPages[index] : nullptr;
    qpdf_oh oh = known == nullptr ? qpdf_get_page_n(document->mQpdf, index) : 0;
    if (qpdf_has_error(document->mQpdf)) {
        qpdf_get_error(document->mQpdf);  // taken, so it does not stay pending
        return nullptr;
    }
    if (known != nullptr)
        return known;
    QMCGPDFObject* page = WrapNew(document, oh);   // a page of its own: it carries its index
    page->mPageIndex = static_cast<int>(index);
    if (document->mPages.size() <= index)
        document->mPages.resize(index + 1, nullptr);
    document->mPages[index] = page;
    return page;
}

CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox box)
{
    if (page == nullptr || page->mPageIndex < 0)
        return CGRectMake(0, 0, 0, 0);
    poppler::page* p = PopplerPageOf(page);
    if (p == nullptr)
        return CGRectMake(0, 0, 0, 0);
    poppler::rectf r = p->page_rect(box == kCGPDFCropBox ? poppler::crop_box : poppler::media_box);
    return CGRectMake(r.x(), r.y(), r.width(), r.height());
}

CGPDFDictionaryRef CGPDFPageGetDictionary(CGPDFPageRef page)
{
    return page != nullptr && page->mType == kCGPDFObjectTypeDictionary ? page : nullptr;
}

size_t CGPDFDictionaryGetCount(CGPDFDictionaryRef dictionary)
{
    return dictionary != nullptr ? EntriesOf(dictionary).size() : 0;
}

void CGPDFDictionaryApplyFunction(CGPDFDictionaryRef dictionary, CGPDFDictionaryApplierFunction function, void* info)
{
    if (dictionary == nullptr || function == nullptr)
        return;
    // Filled before the first call and never changed after, so a function that walks this
    // dictionary again from inside (a cycle) reads the same entries.
    const auto& entries = EntriesOf(dictionary);
    for (const auto& [key, value] : entries)
        function(key.c_str(), value, info);
}

size_t CGPDFArrayGetCount(CGPDFArrayRef array)
{
    if (array == nullptr || array->mType != kCGPDFObjectTypeArray)
        return 0;
    if (array->mCount < 0) {
        int n = qpdf_oh_get_array_n_items(array->mDocument->mQpdf, array->mHandle);
        array->mCount = n > 0 ? n : 0;
    }
    return static_cast<size_t>(array->mCount);
}

bool CGPDFArrayGetObject(CGPDFArrayRef array, size_t index, CGPDFObjectRef* value)
{
    size_t count = CGPDFArrayGetCount(array);
    if (value == nullptr || index >= count)
        return false;
    if (array->mItems.size() < count)
        array->mItems.resize(count, nullptr);
    QMCGPDFObject*& item = array->mItems[index];
    if (item == nullptr)
        item = Wrap(array->mDocument, qpdf_oh_get_array_item(array->mDocument->mQpdf, array->mHandle, static_cast<int>(index)));
    *value = item;
    return true;
}

CGPDFDictionaryRef CGPDFStreamGetDictionary(CGPDFStreamRef stream)
{
    if (stream == nullptr || stream->mType != kCGPDFObjectTypeStream)
        return nullptr;
    if (stream->mStreamDictionary == nullptr)
        stream->mStreamDictionary = Wrap(stream->mDocument, qpdf_oh_get_dict(stream->mDocument->mQpdf, stream->mHandle));
    return stream->mStreamDictionary;
}

size_t CGPDFStringGetLength(CGPDFStringRef string)
{
    return string != nullptr ? string->mText.size() : 0;
}

const unsigned char* CGPDFStringGetBytePtr(CGPDFStringRef string)
{
    return string != nullptr ? reinterpret_cast<const unsigned char*>(string->mText.data()) : nullptr;
}

CGPDFObjectType CGPDFObjectGetType(CGPDFObjectRef object)
{
    return object != nullptr ? object->mType : kCGPDFObjectTypeNull;
}

bool CGPDFObjectGetValue(CGPDFObjectRef object, CGPDFObjectType type, void* value)
{
    if (object == nullptr || value == nullptr)
        return false;
    if (type == kCGPDFObjectTypeReal && object->mType == kCGPDFObjectTypeInteger) {
        *static_cast<CGPDFReal*>(value) = static_cast<CGPDFReal>(object->mReal);
        return true;
    }
    if (type != object->mType)
        return false;
    switch (type) {
    case kCGPDFObjectTypeBoolean:
        *static_cast<CGPDFBoolean*>(value) = object->mFlag ? 1 : 0;
        return true;
    case kCGPDFObjectTypeInteger:
        *static_cast<CGPDFInteger*>(value) = static_cast<CGPDFInteger>(object->mInteger);
        return true;
    case kCGPDFObjectTypeReal:
        *static_cast<CGPDFReal*>(value) = static_cast<CGPDFReal>(object->mReal);
        return true;
    case kCGPDFObjectTypeName:
        *static_cast<const char**>(value) = object->mText.c_str();
        return true;
    case kCGPDFObjectTypeString:
    case kCGPDFObjectTypeArray:
    case kCGPDFObjectTypeDictionary:
    case kCGPDFObjectTypeStream:
        *static_cast<QMCGPDFObject**>(value) = object;
        return true;
    default:
        return false;
    }
}

void CGContextDrawPDFPage(CGContextRef context, CGPDFPageRef page)
{
    size_t width = 0, height = 0, bytesPerRow = 0;
    bool alphaFirst = true;
    uint8_t* pixels = QMCGContextPixels(context, &width, &height, &bytesPerRow, &alphaFirst);
    if (pixels == nullptr || page == nullptr || page->mPageIndex < 0)
        return;
    poppler::page* p = PopplerPageOf(page);
    if (p == nullptr)
        return;
    poppler::rectf box = p->page_rect(poppler::media_box);
    if (!(box.width() > 0) || !(box.height() > 0))
        return;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    poppler::image img = renderer.render_page(p, 72.0 * width / box.width(), 72.0 * height / box.height(), 0, 0,
                                              static_cast<int>(width), static_cast<int>(height));
    if (!img.is_valid() || img.format() != poppler::image::format_argb32)
        return;
    size_t rows = std::min<size_t>(height, static_cast<size_t>(img.height()));
    size_t cols = std::min<size_t>(width, static_cast<size_t>(img.width()));
    for (size_t y = 0; y < rows; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(img.const_data() + y * img.bytes_per_row());
        uint8_t* dst = pixels + y * bytesPerRow;
        for (size_t x = 0; x < cols; ++x) {
            uint32_t v = src[x];  // 0xAARRGGBB, premultiplied
            uint8_t* d = dst + x * 4;
            uint8_t a = static_cast<uint8_t>(v >> 24);
            uint8_t* rgb = alphaFirst ? d + 1 : d;
            rgb[0] = static_cast<uint8_t>(v >> 16);
            rgb[1] = static_cast<uint8_t>(v >> 8);
            rgb[2] = static_cast<uint8_t>(v);
            d[alphaFirst ? 0 : 3] = a;
        }
    }
}
