// fuzz_pdf_picture.cpp — fuzz target of PDF pictures: any bytes opened as a PDF document, its
// pages' boxes and dictionaries walked through the object tree (every type read, integers and
// texts through the image helper's readers), and page 1 drawn by the image helper's loader
// when the page is small. Oracle: nothing reads out of bounds or loops without end, whatever
// the document links to; a drawn picture has the page's size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <CoreGraphics/CoreGraphics.h>

#include "foundation/UString.h"
#include "platform/UMac_ImageHelp.h"
#include "fuzz_pdf_library.h"

namespace {

struct Walk {
    long depth = 0;
    long visits = 0;
    // Containers gone into, with the shallowest depth each was entered at: the platform hands
    // out one reference per indirect object, so a shared or cyclic object is walked once.
    std::unordered_map<const void*, long> seen;
    CString text;   // one text for every object's reading: a text costs several blocks to make

    bool FirstReach(const void* container)
    {
        auto [at, added] = seen.try_emplace(container, depth);
        if (!added && at->second <= depth)
            return false;
        at->second = depth;
        return true;
    }
};

void Visit(const char* key, CGPDFObjectRef object, void* info);

// Every value of the object by its type, and its children; bounded, since a document may
// link its objects in cycles.
void Read(const char* key, CGPDFObjectRef object, Walk& walk)
{
    if (walk.depth >= 12 || ++walk.visits > 4000)
        return;
    long number = 0;
    GetPdfIntegerfromObject(number, object);
    GetPdfStringfromObject(walk.text, object);
    CGPDFReal real = 0;
    CGPDFBoolean flag = 0;
    CGPDFObjectGetValue(object, kCGPDFObjectTypeReal, &real);
    CGPDFObjectGetValue(object, kCGPDFObjectTypeBoolean, &flag);
    CGPDFStringRef string = nullptr;
    if (CGPDFObjectGetValue(object, kCGPDFObjectTypeString, &string)) {
        size_t n = CGPDFStringGetLength(string);
        const unsigned char* bytes = CGPDFStringGetBytePtr(string);
        if (n > 0 && bytes == nullptr)
            abort();
        unsigned char sum = 0;
        for (size_t i = 0; i < n; ++i)   // every byte is readable
            sum ^= bytes[i];
        volatile unsigned char kept = sum;
        (void)kept;
    }
    CGPDFDictionaryRef dict = nullptr;
    CGPDFArrayRef array = nullptr;
    CGPDFStreamRef stream = nullptr;
    ++walk.depth;
    if (strcmp(key, "Parent") != 0 && CGPDFObjectGetValue(object, kCGPDFObjectTypeDictionary, &dict)) {
        if (walk.FirstReach(dict)) {
            CGPDFDictionaryGetCount(dict);
            CGPDFDictionaryApplyFunction(dict, Visit, &walk);
        }
    } else if (CGPDFObjectGetValue(object, kCGPDFObjectTypeStream, &stream)) {
        if (walk.FirstReach(stream))
            CGPDFDictionaryApplyFunction(CGPDFStreamGetDictionary(stream), Visit, &walk);
    } else if (CGPDFObjectGetValue(object, kCGPDFObjectTypeArray, &array) && walk.FirstReach(array)) {
        size_t n = CGPDFArrayGetCount(array);
        for (size_t i = 0; i <= n && i < 64; ++i) {   // one past the end too: refused
            CGPDFObjectRef element = nullptr;
            bool got = CGPDFArrayGetObject(array, i, &element);
            if (got != (i < n))
                abort();
            if (got)
                Read("", element, walk);
        }
    }
    --walk.depth;
}

void Visit(const char* key, CGPDFObjectRef object, void* info)
{
    Read(key != nullptr ? key : "", object, *static_cast<Walk*>(info));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QM_FuzzKeepPdfLibraryOpen();
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(bytes);
    CGPDFDocumentRef document = provider != nullptr ? CGPDFDocumentCreateWithProvider(provider) : nullptr;
    if (document != nullptr) {
        size_t pages = CGPDFDocumentGetNumberOfPages(document);
        if (CGPDFDocumentGetPage(document, 0) != nullptr || CGPDFDocumentGetPage(document, pages + 1) != nullptr)
            abort();   // pages count from 1
        Walk walk;   // one for all pages: what pages share is read once
        for (size_t n = 1; n <= pages && n <= 4; ++n) {
            // A damaged page tree may count a page that cannot be read: no page, no walk.
            CGPDFPageRef page = CGPDFDocumentGetPage(document, n);
            if (page == nullptr)
                continue;
            CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
            CGPDFPageGetBoxRect(page, kCGPDFCropBox);
            CGPDFDictionaryApplyFunction(CGPDFPageGetDictionary(page), Visit, &walk);
        }
        CGPDFPageRef first = CGPDFDocumentGetPage(document, 1);
        CGRect box = first != nullptr ? CGPDFPageGetBoxRect(first, kCGPDFMediaBox) : CGRect();
        // The loader draws at the media box's size; small pages keep the target fast.
        if (first != nullptr && box.size.width >= 1 && box.size.height >= 1 && box.size.width <= 128 &&
            box.size.height <= 128) {
            CMac_ImageHelp image;
            if (image.CreateImgFromPDFDocumentRef(document) == 0 &&
                (image.GetImgRef() == nullptr || image.GetWidth() != static_cast<long>(box.size.width) ||
                 image.GetHeight() != static_cast<long>(box.size.height)))
                abort();
        }
        CGPDFDocumentRelease(document);
    }
    if (provider != nullptr)
        CGDataProviderRelease(provider);
    if (bytes != nullptr)
        CFRelease(bytes);
    return 0;
}
