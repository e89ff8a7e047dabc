// CFPropertyList.cpp — XML property lists: a reader over the guarded libxml2 parse that
// builds platform objects, and a writer that produces the same form.
#include "CoreFoundation/CFPropertyList.h"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/QMSafeXml.h"

namespace {

// --- Calendar arithmetic for dates (proleptic Gregorian, UTC).

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

int DaysInMonth(int64_t y, int64_t m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// --- Base64.

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsXmlSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decodes base64 text; white space anywhere is skipped, padding may only end the text.
bool DecodeBase64(const std::string& text, std::vector<UInt8>* out)
{
    uint32_t group = 0;
    int count = 0;
    bool padded = false;
    for (unsigned char c : text) {
        if (IsXmlSpace(c))
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int v = Base64Value(c);
        if (v < 0 || padded)
            return false;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out->push_back(static_cast<UInt8>(group >> 16));
            out->push_back(static_cast<UInt8>(group >> 8));
            out->push_back(static_cast<UInt8>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 1)
        return false;
    if (count == 2) {
        out->push_back(static_cast<UInt8>(group >> 4));
    } else if (count == 3) {
        out->push_back(static_cast<UInt8>(group >> 10));
        out->push_back(static_cast<UInt8>(group >> 2));
    }
    return true;
}

// --- Reading.

class Reader {
public:
    Reader(CFOptionFlags mutability) : mMutability(mutability) {}

    CFPropertyListRef Read(xmlNode* root)
    {
        if (Is(root, "plist")) {
            xmlNode* value = nullptr;
            for (xmlNode* c = root->children; c != nullptr; c = c->next) {
                if (!Skippable(c))
                    return Fail(c, "unexpected text in <plist>");
                if (c->type != XML_ELEMENT_NODE)
                    continue;
                if (value != nullptr)
                    return Fail(c, "more than one value in <plist>");
                value = c;
            }
            if (value == nullptr)
                return Fail(root, "empty <plist>");
            return Value(value, 0);
        }
        return Value(root, 0);
    }

    std::string mError;

private:
    static bool Is(const xmlNode* n, const char* name)
    {
        return n != nullptr && n->type == XML_ELEMENT_NODE && strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
    }

    // Between values only elements, comments, processing instructions and white space may
    // stand.
    static bool Skippable(const xmlNode* n)
    {
        switch (n->type) {
            case XML_ELEMENT_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
                return true;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE: {
                for (const xmlChar* p = n->content; p != nullptr && *p != 0; ++p)
                    if (!IsXmlSpace(*p))
                        return false;
                return true;
            }
            default:
                return false;
        }
    }

    std::nullptr_t Fail(const xmlNode* at, const char* what)
    {
        if (mError.empty()) {
            char line[32];
            snprintf(line, sizeof line, " on line %ld", at != nullptr ? static_cast<long>(xmlGetLineNo(at)) : 0L);
            mError = std::string(what) + line;
        }
        return nullptr;
    }

    // The text of a leaf element: its text and CDATA children joined. Child elements and
    // references to entities (which are never expanded) make the element invalid.
    bool LeafText(const xmlNode* n, std::string* out)
    {
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                if (c->content != nullptr)
                    out->append(reinterpret_cast<const char*>(c->content));
            } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
                Fail(c, c->type == XML_ENTITY_REF_NODE ? "entity reference not allowed" : "unexpected element in a value");
                return false;
            }
        }
        return true;
    }

    static std::string Trimmed(const std::string& s)
    {
        size_t b = 0, e = s.size();
        while (b < e && IsXmlSpace(static_cast<unsigned char>(s[b])))
            ++b;
        while (e > b && IsXmlSpace(static_cast<unsigned char>(s[e - 1])))
            --e;
        return s.substr(b, e - b);
    }

    CFStringRef MakeString(const xmlNode* at, const std::string& text)
    {
        CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
        if (s == nullptr)
            return static_cast<CFStringRef>(Fail(at, "string could not be made"));
        if (mMutability == kCFPropertyListMutableContainersAndLeaves) {
            CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, s);
            CFRelease(s);
            if (m == nullptr)
                return static_cast<CFStringRef>(Fail(at, "string could not be made"));
            return m;
        }
        return s;
    }

    CFTypeRef Value(xmlNode* n, int depth)
    {
        if (n->type != XML_ELEMENT_NODE)
            return Fail(n, "value expected");
        if (depth >= kQMMaxPropertyListDepth)
            return Fail(n, "property list nested too deep");
        const char* name = reinterpret_cast<const char*>(n->name);
        if (strcmp(name, "dict") == 0)
            return Dict(n, depth);
        if (strcmp(name, "array") == 0)
            return Array(n, depth);
        std::string text;
        if (!LeafText(n, &text))
            return nullptr;
        if (strcmp(name, "string") == 0)
            return MakeString(n, text);
        if (strcmp(name, "integer") == 0)
            return Integer(n, Trimmed(text));
        if (strcmp(name, "real") == 0)
            return Real(n, Trimmed(text));
        if (strcmp(name, "true") == 0 || strcmp(name, "false") == 0) {
            if (!Trimmed(text).empty())
                return Fail(n, "boolean with content");
            return CFRetain(name[0] == 't' ? kCFBooleanTrue : kCFBooleanFalse);
        }
        if (strcmp(name, "data") == 0) {
            std::vector<UInt8> bytes;
            if (!DecodeBase64(text, &bytes))
                return Fail(n, "malformed base64 data");
            return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        }
        if (strcmp(name, "date") == 0)
            return Date(n, Trimmed(text));
        return Fail(n, "unknown element");
    }

    CFTypeRef Integer(const xmlNode* n, const std::string& t)
    {
        const char* b = t.data();
        const char* e = b + t.size();
        if (b != e && *b == '+' && b + 1 != e && b[1] != '-')
            ++b;
        int64_t v = 0;
        auto r = std::from_chars(b, e, v, 10);
        if (b == e || r.ec != std::errc() || r.ptr != e)
            return Fail(n, "malformed or out-of-range integer");
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
    }

    CFTypeRef Real(const xmlNode* n, const std::string& t)
    {
        const char* b = t.data();
        const char* e = b + t.size();
        if (b != e && *b == '+' && b + 1 != e && b[1] != '-')
            ++b;
        double v = 0;
        auto r = std::from_chars(b, e, v);
        if (b == e || r.ec != std::errc() || r.ptr != e)
            return Fail(n, "malformed real");
        return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
    }

    CFTypeRef Date(const xmlNode* n, const std::string& t)
    {
        // Exactly YYYY-MM-DDTHH:MM:SSZ.
        static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
        if (t.size() != sizeof kShape - 1)
            return Fail(n, "malformed date");
        for (size_t i = 0; i < t.size(); ++i) {
            bool ok = kShape[i] == 'd' ? (t[i] >= '0' && t[i] <= '9') : t[i] == kShape[i];
            if (!ok)
                return Fail(n, "malformed date");
        }
        auto num = [&](size_t at, size_t len) {
            int64_t v = 0;
            for (size_t i = at; i < at + len; ++i)
                v = v * 10 + (t[i] - '0');
            return v;
        };
        int64_t y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
        if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
            return Fail(n, "date out of range");
        int64_t unixSeconds = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
        return CFDateCreate(nullptr, static_cast<double>(unixSeconds) - kCFAbsoluteTimeIntervalSince1970);
    }

    CFTypeRef Array(xmlNode* n, int depth)
    {
        std::vector<CFTypeRef> items;
        bool ok = true;
        for (xmlNode* c = n->children; c != nullptr && ok; c = c->next) {
            if (!Skippable(c)) {
                Fail(c, "unexpected text in <array>");
                ok = false;
                break;
            }
            if (c->type != XML_ELEMENT_NODE)
                continue;
            CFTypeRef v = Value(c, depth + 1);
            if (v == nullptr)
                ok = false;
            else
                items.push_back(v);
        }
        CFTypeRef result = nullptr;
        if (ok) {
            if (mMutability == kCFPropertyListImmutable) {
                result = CFArrayCreate(nullptr, const_cast<const void**>(items.data()), static_cast<CFIndex>(items.size()),
                                       &kCFTypeArrayCallBacks);
            } else {
                CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
                for (CFTypeRef v : items)
                    CFArrayAppendValue(a, v);
                result = a;
            }
        }
        for (CFTypeRef v : items)
            CFRelease(v);
        return result;
    }

    CFTypeRef Dict(xmlNode* n, int depth)
    {
        std::vector<CFTypeRef> keys;
        std::vector<CFTypeRef> values;
        bool ok = true;
        xmlNode* pendingKey = nullptr;
        for (xmlNode* c = n->children; c != nullptr && ok; c = c->next) {
            if (!Skippable(c)) {
                Fail(c, "unexpected text in <dict>");
                ok = false;
                break;
            }
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (pendingKey == nullptr) {
                if (!Is(c, "key")) {
                    Fail(c, "<key> expected in <dict>");
                    ok = false;
                    break;
                }
                std::string text;
                CFStringRef key = LeafText(c, &text) ? MakeString(c, text) : nullptr;
                if (key == nullptr) {
                    ok = false;
                    break;
                }
                keys.push_back(key);
                pendingKey = c;
                continue;
            }
            CFTypeRef v = Value(c, depth + 1);
            if (v == nullptr) {
                ok = false;
                break;
            }
            values.push_back(v);
            pendingKey = nullptr;
        }
        if (ok && pendingKey != nullptr) {
            Fail(pendingKey, "<key> without a value");
            ok = false;
        }
        CFTypeRef result = nullptr;
        if (ok) {
            CFMutableDictionaryRef d =
                CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            for (size_t i = 0; i < keys.size(); ++i)
                CFDictionarySetValue(d, keys[i], values[i]);
            if (mMutability == kCFPropertyListImmutable) {
                // Same pairs, in an object that refuses changes.
                std::vector<const void*> k(static_cast<size_t>(CFDictionaryGetCount(d)));
                std::vector<const void*> v(k.size());
                CFDictionaryGetKeysAndValues(d, k.data(), v.data());
                result = CFDictionaryCreate(nullptr, k.data(), v.data(), static_cast<CFIndex>(k.size()),
                                            &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
                CFRelease(d);
            } else {
                result = d;
            }
        }
        for (CFTypeRef k : keys)
            CFRelease(k);
        for (CFTypeRef v : values)
            CFRelease(v);
        return result;
    }

    CFOptionFlags mMutability;
};

// --- Writing.

class Writer {
public:
    bool Write(CFTypeRef value, int depth)
    {
        if (value == nullptr || depth >= kQMMaxPropertyListDepth)
            return false;
        CFTypeID type = CFGetTypeID(value);
        if (type == CFStringGetTypeID())
            return Leaf("string", static_cast<CFStringRef>(value), depth);
        if (type == CFNumberGetTypeID())
            return Number(static_cast<CFNumberRef>(value), depth);
        if (type == CFBooleanGetTypeID()) {
            Indent(depth);
            mOut += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n";
            return true;
        }
        if (type == CFDataGetTypeID())
            return Data(static_cast<CFDataRef>(value), depth);
        if (type == CFDateGetTypeID())
            return Date(static_cast<CFDateRef>(value), depth);
        if (type == CFArrayGetTypeID())
            return Array(static_cast<CFArrayRef>(value), depth);
        if (type == CFDictionaryGetTypeID())
            return Dict(static_cast<CFDictionaryRef>(value), depth);
        return false;
    }

    std::string mOut;

private:
    void Indent(int depth) { mOut.append(static_cast<size_t>(depth), '\t'); }

    // Appends the string escaped for XML text. Characters XML 1.0 cannot carry make the
    // write fail; a carriage return is written as a reference, since a reader would
    // otherwise turn it into a line feed.
    bool Escaped(CFStringRef s)
    {
        CFIndex length = CFStringGetLength(s);
        CFIndex bytes = 0;
        CFRange all = CFRangeMake(0, length);
        if (CFStringGetBytes(s, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &bytes) != length)
            return false;
        std::string utf8(static_cast<size_t>(bytes), '\0');
        CFStringGetBytes(s, all, kCFStringEncodingUTF8, 0, false, reinterpret_cast<UInt8*>(utf8.data()), bytes, &bytes);
        for (size_t i = 0; i < utf8.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not XML characters either.
            if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE)
                return false;
            switch (c) {
                case '&': mOut += "&amp;"; break;
                case '<': mOut += "&lt;"; break;
                case '>': mOut += "&gt;"; break;
                case '\r': mOut += "&#13;"; break;
                default: mOut += static_cast<char>(c); break;
            }
        }
        return true;
    }

    bool Leaf(const char* tag, CFStringRef s, int depth)
    {
        Indent(depth);
        mOut += "<";
        mOut += tag;
        mOut += ">";
        if (!Escaped(s))
            return false;
        mOut += "</";
        mOut += tag;
        mOut += ">\n";
        return true;
    }

    bool Number(CFNumberRef n, int depth)
    {
        char text[64];
        Indent(depth);
        if (CFNumberIsFloatType(n)) {
            double d = 0;
            CFNumberGetValue(n, kCFNumberFloat64Type, &d);
            if (std::isnan(d)) {
                snprintf(text, sizeof text, "nan");
            } else if (std::isinf(d)) {
                snprintf(text, sizeof text, d > 0 ? "+infinity" : "-infinity");
            } else {
                auto r = std::to_chars(text, text + sizeof text - 1, d);
                *r.ptr = 0;
            }
            mOut += "<real>";
            mOut += text;
            mOut += "</real>\n";
            return true;
        }
        int64_t v = 0;
        CFNumberGetValue(n, kCFNumberSInt64Type, &v);
        snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
        mOut += "<integer>";
        mOut += text;
        mOut += "</integer>\n";
        return true;
    }

    bool Data(CFDataRef data, int depth)
    {
        const UInt8* p = CFDataGetBytePtr(data);
        size_t n = static_cast<size_t>(CFDataGetLength(data));
        Indent(depth);
        mOut += "<data>\n";
        std::string line;
        for (size_t i = 0; i < n; i += 3) {
            uint32_t group = static_cast<uint32_t>(p[i]) << 16;
            if (i + 1 < n)
                group |= static_cast<uint32_t>(p[i + 1]) << 8;
            if (i + 2 < n)
                group |= p[i + 2];
            line += kBase64[(group >> 18) & 63];
            line += kBase64[(group >> 12) & 63];
            line += i + 1 < n ? kBase64[(group >> 6) & 63] : '=';
            line += i + 2 < n ? kBase64[group & 63] : '=';
            if (line.size() >= 76 || i + 3 >= n) {
                Indent(depth);
                mOut += line;
                mOut += "\n";
                line.clear();
            }
        }
        Indent(depth);
        mOut += "</data>\n";
        return true;
    }

    bool Date(CFDateRef date, int depth)
    {
        double unixSeconds = std::floor(CFDateGetAbsoluteTime(date) + kCFAbsoluteTimeIntervalSince1970);
        // Years 1 to 9999: from 0001-01-01 to 9999-12-31 23:59:59.
        if (!(unixSeconds >= -62135596800.0 && unixSeconds <= 253402300799.0))
            return false;
        int64_t t = static_cast<int64_t>(unixSeconds);
        int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
        int64_t secs = t - days * 86400;
        int64_t y, m, d;
        CivilFromDays(days, &y, &m, &d);
        char text[96];
        snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                 static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                 static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
        Indent(depth);
        mOut += "<date>";
        mOut += text;
        mOut += "</date>\n";
        return true;
    }

    bool Array(CFArrayRef a, int depth)
    {
        CFIndex n = CFArrayGetCount(a);
        Indent(depth);
        if (n == 0) {
            mOut += "<array/>\n";
            return true;
        }
        mOut += "<array>\n";
        for (CFIndex i = 0; i < n; ++i)
            if (!Write(CFArrayGetValueAtIndex(a, i), depth + 1))
                return false;
        Indent(depth);
        mOut += "</array>\n";
        return true;
    }

    bool Dict(CFDictionaryRef d, int depth)
    {
        size_t n = static_cast<size_t>(CFDictionaryGetCount(d));
        Indent(depth);
        if (n == 0) {
            mOut += "<dict/>\n";
            return true;
        }
        std::vector<const void*> keys(n), values(n);
        CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) {
            if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID())
                return false;
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return CFStringCompare(static_cast<CFStringRef>(keys[a]), static_cast<CFStringRef>(keys[b]), 0) ==
                   kCFCompareLessThan;
        });
        mOut += "<dict>\n";
        for (size_t i : order) {
            if (!Leaf("key", static_cast<CFStringRef>(keys[i]), depth + 1))
                return false;
            if (!Write(values[i], depth + 1))
                return false;
        }
        Indent(depth);
        mOut += "</dict>\n";
        return true;
    }
};

void SetError(CFStringRef* errorString, const std::string& text)
{
    if (errorString == nullptr)
        return;
    *errorString = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                           static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

}  // namespace

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString)
{
    if (errorString != nullptr)
        *errorString = nullptr;
    if (xmlData == nullptr) {
        SetError(errorString, "no data");
        return nullptr;
    }
    if (CFDataGetLength(xmlData) > kQMMaxPropertyListBytes) {
        SetError(errorString, "property list too large");
        return nullptr;
    }
    QMXmlParseError parseError;
    // CDATA sections are plain text to a property list.
    xmlDocPtr doc = QMReadXmlSafely(reinterpret_cast<const char*>(CFDataGetBytePtr(xmlData)),
                                    static_cast<size_t>(CFDataGetLength(xmlData)), nullptr, XML_PARSE_NOCDATA,
                                    &parseError);
    if (doc == nullptr) {
        char line[32];
        snprintf(line, sizeof line, " on line %d", parseError.line);
        SetError(errorString, "XML parse error: " + parseError.message + line);
        return nullptr;
    }
    Reader reader(mutabilityOption);
    CFPropertyListRef result = nullptr;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr)
        reader.mError = "no root element";
    else
        result = reader.Read(root);
    xmlFreeDoc(doc);
    if (result == nullptr)
        SetError(errorString, reader.mError.empty() ? std::string("invalid property list") : reader.mError);
    return result;
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    Writer writer;
    writer.mOut =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!writer.Write(propertyList, 0))
        return nullptr;
    writer.mOut += "</plist>\n";
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(writer.mOut.data()),
                        static_cast<CFIndex>(writer.mOut.size()));
}
