// UMac_ImageHelpPdf.cpp — the PDF object walks of CMac_ImageHelp: the dump to standard
// output, the readers of integer and text values, and the colour-space walk of the PDF
// loader. Every walk is bounded in depth and in the objects it visits, since a document may
// link its objects in cycles or share them many times over: a container already walked at
// the same depth or shallower is not walked again.
#include "platform/UMac_ImageHelp.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "foundation/ZIM_globale.h"
#include "platform/CocoaWrapperImages.h"

namespace {

const long kMaxDepth = 32;
const long kMaxVisits = 20000;

long level = 1;           // indentation of DumpObject
long sWalkDepth = 0;      // nesting of the walk in progress
long sWalkVisits = 0;     // objects the walk in progress has visited
// The containers the walk in progress has gone into, each with the shallowest depth it was
// entered at (from there its children were within reach). Let go when the walk ends, so
// nothing outlives the walk that made it.
std::unordered_map<const void*, long> sWalkSeen;

const char* const sPdfTypeNames[] = {"", "null", "boolean", "integer", "real", "name",
                                     "string", "array", "dictionary", "stream"};

// Enters one object of a walk; false when the walk has gone deep or far enough.
bool EnterWalk()
{
    if (sWalkDepth == 0)
        sWalkVisits = 0;
    if (sWalkDepth >= kMaxDepth || sWalkVisits >= kMaxVisits)
        return false;
    ++sWalkDepth;
    ++sWalkVisits;
    return true;
}

void LeaveWalk()
{
    // Entries and buckets both go: buckets kept from a large walk would be cleared again at
    // the end of every later walk, however small.
    if (--sWalkDepth == 0 && !sWalkSeen.empty())
        std::unordered_map<const void*, long>().swap(sWalkSeen);
}

// True the first time the walk reaches the container, or when it reaches it shallower than
// before; false when its children were already walked from as high up.
bool FirstReach(const void* container)
{
    auto [at, added] = sWalkSeen.try_emplace(container, sWalkDepth);
    if (!added && at->second <= sWalkDepth)
        return false;
    at->second = sWalkDepth;
    return true;
}

// Calls applier for the entries of a dictionary or stream dictionary (never one under
// "Parent") and the elements of an array (keyed "%d"), once for each container the walk
// reaches.
void Descend(const char* key, CGPDFObjectRef object, CGPDFDictionaryApplierFunction applier, void* info)
{
    CGPDFDictionaryRef dict = nullptr;
    CGPDFStreamRef stream = nullptr;
    CGPDFArrayRef array = nullptr;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeDictionary, &dict)) {
        if (strcmp(key, "Parent") != 0 && FirstReach(dict))
            CGPDFDictionaryApplyFunction(dict, applier, info);
    } else if (CGPDFObjectGetValue(object, kCGPDFObjectTypeStream, &stream)) {
        if (FirstReach(stream))
            CGPDFDictionaryApplyFunction(CGPDFStreamGetDictionary(stream), applier, info);
    } else if (CGPDFObjectGetValue(object, kCGPDFObjectTypeArray, &array)) {
        if (!FirstReach(array))
            return;
        size_t n = CGPDFArrayGetCount(array);
        for (size_t i = 0; i < n; ++i) {
            CGPDFObjectRef element = nullptr;
            char index[24];
            snprintf(index, sizeof index, "%d", static_cast<int>(i));
            if (CGPDFArrayGetObject(array, i, &element))
                applier(index, element, info);
        }
    }
}

}  // namespace

void DumpObjectProperties(CGPDFObjectRef object)
{
    CGPDFBoolean b = 0;
    CGPDFInteger i = 0;
    CGPDFReal r = 0;
    const char* name = nullptr;
    CGPDFStringRef string = nullptr;
    CGPDFArrayRef array = nullptr;
    CGPDFDictionaryRef dict = nullptr;
    switch (CGPDFObjectGetType(object)) {
    case kCGPDFObjectTypeBoolean:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeBoolean, &b))
            printf(" - %d", b ? 1 : 0);
        break;
    case kCGPDFObjectTypeInteger:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeInteger, &i))
            printf(" - %ld", i);
        break;
    case kCGPDFObjectTypeReal:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeReal, &r))
            printf(" - %f", r);
        break;
    case kCGPDFObjectTypeName:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeName, &name))
            printf(" - %s", name);
        break;
    case kCGPDFObjectTypeString:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeString, &string))
            printf(" - %.*s", static_cast<int>(CGPDFStringGetLength(string)),
                   reinterpret_cast<const char*>(CGPDFStringGetBytePtr(string)));
        break;
    case kCGPDFObjectTypeArray:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeArray, &array))
            printf(" - entries: %zu", CGPDFArrayGetCount(array));
        break;
    case kCGPDFObjectTypeDictionary:
        if (CGPDFObjectGetValue(object, kCGPDFObjectTypeDictionary, &dict))
            printf(" - entries: %zu", CGPDFDictionaryGetCount(dict));
        break;
    default:
        break;
    }
}

void DumpObject(const char* key, CGPDFObjectRef object, void* info)
{
    if (!EnterWalk())
        return;
    for (long i = 0; i < level; ++i)
        printf("| ");
    int type = static_cast<int>(CGPDFObjectGetType(object));
    if (type >= 1 && type <= 9)
        printf("%s: %s", key, sPdfTypeNames[type]);
    else
        printf("%s: unrecognized object type %d", key, type);
    DumpObjectProperties(object);
    printf("\n");
    ++level;
    Descend(key, object, DumpObject, info);
    --level;
    LeaveWalk();
}

void __pdf_dump_dictionary__(CGPDFPageRef page)
{
    CGPDFDictionaryApplyFunction(CGPDFPageGetDictionary(page), DumpObject, nullptr);
}

bool GetPdfIntegerfromObject(long& out, CGPDFObjectRef object)
{
    CGPDFInteger value = 0;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeInteger, &value)) {
        out = value;
        return true;
    }
    out = 2147483647;
    return false;
}

bool GetPdfStringfromObject(CString& out, CGPDFObjectRef object)
{
    out.SetNil();
    const char* name = nullptr;
    CGPDFStringRef string = nullptr;
    long number = 0;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeName, &name))
        return out.Set(const_cast<char*>(name)) == 0;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeString, &string)) {
        out.Set(const_cast<char*>(""));
        return out.AddChars(reinterpret_cast<char*>(const_cast<unsigned char*>(CGPDFStringGetBytePtr(string))),
                            static_cast<long>(CGPDFStringGetLength(string))) == 0;
    }
    if (GetPdfIntegerfromObject(number, object)) {
        char text[24];
        snprintf(text, sizeof text, "%ld", number);
        return out.Set(text) == 0;
    }
    return false;
}

void PdfDumpObject(const char* key, CGPDFObjectRef object, void* info)
{
    if (!EnterWalk())
        return;
    CMac_ImageHelp* image = static_cast<CMac_ImageHelp*>(info);
    if (image != nullptr && strcmp(key, "ColorSpace") == 0) {
        CString text;
        if (GetPdfStringfromObject(text, object) && text.Get() != nullptr) {
            const char* t = text.Get();
            image->SetColorSpace(strstr(t, "GRAY") != nullptr   ? kZIMColorGray
                                 : strstr(t, "RGB") != nullptr  ? kZIMColorRGB
                                 : strstr(t, "CMYK") != nullptr ? kZIMColorCMYK
                                                                : kZIMColorOther);
        }
    }
    Descend(key, object, PdfDumpObject, info);
    LeaveWalk();
}
