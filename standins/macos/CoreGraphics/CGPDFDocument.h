// CGPDFDocument.h — Quartz PDF documents: data providers and consumers, documents and pages
// (media box, the page dictionary as a tree of typed objects) and drawing a page into a
// bitmap context. Page boxes and drawing come from poppler; the object tree from qpdf.
#pragma once
#include <cstddef>
#include <vector>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGImage.h"

struct QMCGDataProvider;
struct QMCGDataConsumer;
struct QMCGPDFDocument;
struct QMCGPDFObject;
typedef QMCGDataProvider* CGDataProviderRef;
typedef QMCGDataConsumer* CGDataConsumerRef;
typedef QMCGPDFDocument* CGPDFDocumentRef;
// Pages, objects and their typed values live as long as their document.
typedef QMCGPDFObject* CGPDFPageRef;
typedef QMCGPDFObject* CGPDFObjectRef;
typedef QMCGPDFObject* CGPDFDictionaryRef;
typedef QMCGPDFObject* CGPDFArrayRef;
typedef QMCGPDFObject* CGPDFStreamRef;
typedef QMCGPDFObject* CGPDFStringRef;
typedef unsigned char CGPDFBoolean;
typedef long CGPDFInteger;
typedef CGFloat CGPDFReal;

enum CGPDFObjectType {
    kCGPDFObjectTypeNull = 1,
    kCGPDFObjectTypeBoolean,
    kCGPDFObjectTypeInteger,
    kCGPDFObjectTypeReal,
    kCGPDFObjectTypeName,
    kCGPDFObjectTypeString,
    kCGPDFObjectTypeArray,
    kCGPDFObjectTypeDictionary,
    kCGPDFObjectTypeStream,
};

enum CGPDFBox { kCGPDFMediaBox = 0, kCGPDFCropBox = 1 };

// Largest file a provider reads; larger ones give no provider.
constexpr size_t kQMMaxProviderBytes = 256u * 1024u * 1024u;

// A provider of the bytes of the file a file URL names (read at once, bounded), or of a copy
// of data. Null when nothing can be read.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);
void CGDataProviderRelease(CGDataProviderRef provider);
// A consumer appending what it is given to data (retained).
CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef data);
void CGDataConsumerRelease(CGDataConsumerRef consumer);

// Null when the bytes are no PDF document or it is encrypted with a password.
CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url);
CGPDFDocumentRef CGPDFDocumentCreateWithProvider(CGDataProviderRef provider);
void CGPDFDocumentRelease(CGPDFDocumentRef document);
size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document);
// Page n, counted from 1, the same page each time it is asked for; null when there is none.
CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, size_t pageNumber);

CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox box);
CGPDFDictionaryRef CGPDFPageGetDictionary(CGPDFPageRef page);

typedef void (*CGPDFDictionaryApplierFunction)(const char* key, CGPDFObjectRef value, void* info);
size_t CGPDFDictionaryGetCount(CGPDFDictionaryRef dictionary);
// Calls function once per entry, in the document's key order.
void CGPDFDictionaryApplyFunction(CGPDFDictionaryRef dictionary, CGPDFDictionaryApplierFunction function, void* info);
size_t CGPDFArrayGetCount(CGPDFArrayRef array);
bool CGPDFArrayGetObject(CGPDFArrayRef array, size_t index, CGPDFObjectRef* value);
CGPDFDictionaryRef CGPDFStreamGetDictionary(CGPDFStreamRef stream);
size_t CGPDFStringGetLength(CGPDFStringRef string);
const unsigned char* CGPDFStringGetBytePtr(CGPDFStringRef string);

CGPDFObjectType CGPDFObjectGetType(CGPDFObjectRef object);
// value receives, by type: CGPDFBoolean, CGPDFInteger, CGPDFReal (an integer too), const
// char* (a name), CGPDFStringRef, CGPDFArrayRef, CGPDFDictionaryRef, CGPDFStreamRef. False
// when the object is not of that type.
bool CGPDFObjectGetValue(CGPDFObjectRef object, CGPDFObjectType type, void* value);

// Draws the page's media box over the whole context, on white.
void CGContextDrawPDFPage(CGContextRef context, CGPDFPageRef page);

// --- Inside the stand-in: the provider's bytes, and whole files read with a bound.
// False when the file cannot be read or holds more than maxBytes.
bool QMReadFileBounded(const char* path, size_t maxBytes, std::vector<unsigned char>& out);
const unsigned char* QMCGDataProviderBytes(CGDataProviderRef provider, size_t* length);
bool QMCGDataConsumerPut(CGDataConsumerRef consumer, const unsigned char* bytes, size_t length);
