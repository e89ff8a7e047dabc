// CocoaWrapper.cpp — the Cocoa bridge: XML documents and queries through NSXMLDocument, the
// preferred language through the user defaults, the system version from its property list,
// and dictionary values and files. Every call runs inside its own autorelease pool except
// Wrapper_NextObjectsNodeXQuery and the Wrapper_Free_* functions, which hand their work to
// the pool the caller has in place.
#include "foundation/CocoaWrapper.h"
#include "QMExtensions.h"

#include <Foundation/Foundation.h>

#include <climits>
#include <vector>

namespace {

// Opaque references are the platform objects themselves, as the platform's base type.
CFTypeRef ObjectOf(const void* ref)
{
    return ref;
}

const void* RefOf(const NSObject* object)
{
    return object;   // the base object sits at the start: one base, no offset
}

NSXMLNode* NodeOf(const void* ref)
{
    return NSXMLNode::FromObject(ObjectOf(ref));
}

NSEnumerator* EnumeratorOf(const void* ref)
{
    NSObject* o = NSObject::FromObject(ObjectOf(ref));
    return o != nullptr && o->mTypeID == kQMNSTypeEnumerator ? static_cast<NSEnumerator*>(o) : nullptr;
}

NSXMLDocument* DocumentOf(const void* ref)
{
    NSXMLNode* node = NodeOf(ref);
    return node != nullptr && node->kind() == NSXMLDocumentKind ? static_cast<NSXMLDocument*>(node) : nullptr;
}

ZIM_XmlDocRef DocRef(NSXMLDocument* doc)
{
    return static_cast<ZIM_XmlDocRef>(const_cast<void*>(RefOf(doc)));
}

// Error numbers of the XML engine are small; one that a short cannot hold is still reported
// as a failure.
short ShortCode(NSInteger code)
{
    if (code > SHRT_MAX || code < SHRT_MIN)
        return SHRT_MAX;
    return static_cast<short>(code);
}

void ReportError(NSError* failure, short* error, CFMutableStringRef errorText)
{
    if (failure == nullptr)
        return;
    if (error != nullptr)
        *error = ShortCode(failure->code());
    if (errorText != nullptr && failure->localizedDescription() != nullptr)
        CFStringAppend(errorText, failure->localizedDescription());
}

CFStringRef CopyOrNull(CFStringRef s)
{
    return s != nullptr ? CFStringCreateCopy(nullptr, s) : nullptr;
}

// -[NSString intValue]: leading blanks, a sign and the digits that follow; 0 when there are
// none, the int limits when the digits run past them.
long IntValue(const std::vector<UniChar>& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long>(INT_MAX) + 1)
            value = static_cast<long>(INT_MAX) + 1;
    }
    if (negative)
        return -value < INT_MIN ? INT_MIN : -value;
    return value > INT_MAX ? INT_MAX : value;
}

}  // namespace

CNSAutoreleasePoolMgr::CNSAutoreleasePoolMgr() : mPool(NSAutoreleasePool::alloc()->init()) {}

CNSAutoreleasePoolMgr::~CNSAutoreleasePoolMgr()
{
    static_cast<NSAutoreleasePool*>(mPool)->release();
}

// --- System values

CFStringRef WrapperGetPreferredLanguage()
{
    CNSAutoreleasePoolMgr pool;
    CFTypeRef languages = NSUserDefaults::standardUserDefaults()->objectForKey(CFSTR("AppleLanguages"));
    if (languages == nullptr || CFGetTypeID(languages) != CFArrayGetTypeID())
        return nullptr;
    CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(languages), 0);
    if (first == nullptr || CFGetTypeID(first) != CFStringGetTypeID())
        return nullptr;
    return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(first));
}

short WrapperGetOSVersion(long* major, long* minor, long* patch)
{
    CNSAutoreleasePoolMgr pool;
    CFDictionaryRef info =
        NSDictionary::dictionaryWithContentsOfFile(CFSTR("/System/Library/CoreServices/SystemVersion.plist"));
    CFTypeRef version = CFDictionaryGetValue(info, CFSTR("ProductVersion"));
    if (version == nullptr || CFGetTypeID(version) != CFStringGetTypeID())
        return 0;
    CFStringRef text = static_cast<CFStringRef>(version);

    // Split at "." and hand out the first three components.
    long* outputs[] = {major, minor, patch};
    size_t component = 0;
    std::vector<UniChar> current;
    CFIndex length = CFStringGetLength(text);
    for (CFIndex i = 0; i <= length && component < 3; ++i) {
        if (i < length && CFStringGetCharacterAtIndex(text, i) != '.') {
            current.push_back(CFStringGetCharacterAtIndex(text, i));
            continue;
        }
        if (outputs[component] != nullptr)
            *outputs[component] = IntValue(current);
        ++component;
        current.clear();
    }
    return 0;
}

CFStringRef WrapperCFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, CFStringRef key)
{
    CNSAutoreleasePoolMgr pool;
    const void* value = nullptr;
    if (dictionary == nullptr || key == nullptr || !CFDictionaryGetValueIfPresent(dictionary, key, &value) ||
        value == nullptr)
        return nullptr;
    CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID())
        return static_cast<CFStringRef>(value);
    if (type == CFNumberGetTypeID())
        return CopyOrNull(QMObjectDescription(value));  // as the format "%@" writes it
    return nullptr;
}

short WrapperDumpNSDictionary(CFStringRef path, CFDictionaryRef dictionary)
{
    CNSAutoreleasePoolMgr pool;
    return NSDictionary::writeToFile(dictionary, path, false) ? 0 : -108;
}

// --- XML documents and queries

ZIM_XmlDocRef WrapperNSXMLDocument_initWithContentsOfURL(short* error, CFURLRef url, unsigned long options,
                                                         CFMutableStringRef errorText)
{
    CNSAutoreleasePoolMgr pool;
    if (url == nullptr)
        return nullptr;
    NSError* failure = nullptr;
    NSXMLDocument* doc = NSXMLDocument::alloc()->initWithContentsOfURL(url, options, &failure);
    ReportError(failure, error, errorText);
    return doc != nullptr ? DocRef(doc) : nullptr;
}

ZIM_XmlDocRef WrapperNSXMLDocument_initWithXMLString(short* error, CFStringRef xml, unsigned long options,
                                                     CFMutableStringRef errorText)
{
    CNSAutoreleasePoolMgr pool;
    if (xml == nullptr)
        return nullptr;
    // The caller's options are not read: text from a string always keeps its white space
    // and CDATA sections, as the system has always parsed it.
    NSError* failure = nullptr;
    NSXMLDocument* doc = NSXMLDocument::alloc()->initWithXMLString(
        xml, NSXMLNodePreserveWhitespace | NSXMLNodePreserveCDATA, &failure);
    ReportError(failure, error, errorText);
    return doc != nullptr ? DocRef(doc) : nullptr;
}

ZIM_XmlDocRef WrapperNSXMLDocument_initWithRootElement(short* error, ZIM_XmlDocRef document)
{
    CNSAutoreleasePoolMgr pool;
    NSXMLDocument* doc = DocumentOf(document);
    if (doc == nullptr)
        return nullptr;
    NSXMLDocument* copied = doc->copy();
    return copied != nullptr ? DocRef(copied) : nullptr;
}

ZIM_XmlQueryRef Wrapper_ObjectsForXQuery(short* error, CFStringRef query, ZIM_XmlDocRef document,
                                         ZIM_XmlNodeRef element, ZIM_XmlNodeRef node, CFMutableStringRef errorText)
{
    CNSAutoreleasePoolMgr pool;
    const void* target = document != nullptr ? static_cast<const void*>(document)
                         : element != nullptr ? static_cast<const void*>(element)
                                              : static_cast<const void*>(node);
    NSXMLNode* context = NodeOf(target);
    if (context == nullptr)
        return nullptr;
    NSError* failure = nullptr;
    CFArrayRef results = context->objectsForXQuery(query, &failure);
    ReportError(failure, error, errorText);
    if (results == nullptr)
        return nullptr;
    NSEnumerator* list = NSEnumerator::objectEnumerator(results);
    list->retain();
    return static_cast<ZIM_XmlQueryRef>(const_cast<void*>(RefOf(list)));
}

ZIM_XmlNodeRef Wrapper_NextObjectsNodeXQuery(ZIM_XmlQueryRef results)
{
    NSEnumerator* list = EnumeratorOf(results);
    if (list == nullptr)
        return nullptr;
    CFTypeRef next = list->nextObject();
    if (next == nullptr)
        return nullptr;
    return static_cast<ZIM_XmlNodeRef>(const_cast<void*>(CFRetain(next)));
}

CFStringRef Wrapper_NodeAsXML(ZIM_XmlNodeRef node)
{
    CNSAutoreleasePoolMgr pool;
    CFTypeRef object = ObjectOf(node);
    if (object == nullptr)
        return nullptr;
    CFStringRef text = QMObjectXMLString(object);
    if (text == nullptr)
        text = QMObjectStringValue(object);
    return CopyOrNull(text);
}

CFStringRef Wrapper_GetNodeItem(short* error, CFStringRef query, ZIM_XmlNodeRef node)
{
    CNSAutoreleasePoolMgr pool;
    NSXMLNode* context = NodeOf(node);
    if (context == nullptr)
        return nullptr;
    NSError* failure = nullptr;
    CFArrayRef results = context->objectsForXQuery(query, &failure);
    ReportError(failure, error, nullptr);
    CFTypeRef first = CFArrayGetValueAtIndex(results, 0);
    if (first == nullptr)
        return nullptr;
    CFStringRef value = QMObjectStringValue(first);
    if (value == nullptr)
        value = QMObjectDescription(first);
    return CopyOrNull(value);
}

CFStringRef Wrapper_GetNodeName(ZIM_XmlNodeRef node)
{
    CNSAutoreleasePoolMgr pool;
    NSXMLNode* xml = NodeOf(node);
    return xml != nullptr ? CopyOrNull(xml->name()) : nullptr;
}

CFStringRef Wrapper_GetNodeAttribute(short*, CFStringRef, ZIM_XmlNodeRef)
{
    CNSAutoreleasePoolMgr pool;
    // Null by design: the system reads attributes through Wrapper_GetNodeItem with the query
    // "./@" + name, and callers rely on that; this entry never answered a value.
    return nullptr;
}

void Wrapper_Free_ZIM_XmlDocRef(ZIM_XmlDocRef document)
{
    QMAutorelease(ObjectOf(document));
}

void Wrapper_Free_ZIM_XmlQueryRef(ZIM_XmlQueryRef results)
{
    QMAutorelease(ObjectOf(results));
}

void Wrapper_Free_ZIM_XmlNodeRef(ZIM_XmlNodeRef node)
{
    QMAutorelease(ObjectOf(node));
}
