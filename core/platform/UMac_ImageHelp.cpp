// UMac_ImageHelp.cpp — CMac_ImageHelp: construction, the loaders by file type and the facts.
#include "platform/UMac_ImageHelp.h"

#include <CoreFoundation/CFNumber.h>
#include <ImageIO/ImageIO.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"
#include "platform/CocoaWrapperImages.h"
#include "platform/ULogging.h"
#include "platform/ZIM_ServiceURLs.h"

// Turns a picture file or picture bytes into one CGImage held in mImg, together with its size,
// colour code and resolution. A path becomes a URL, DetectImgFileType finds its type, and
// CreateImgFromUrl picks the loader: ImageIO for bitmaps, page 1 drawn into a bitmap for PDF, and
// a conversion to PDF first for PostScript. Bytes skip the type detection and go straight to
// ImageIO. The constructors drop the loaders' error codes, so a failed load shows as a null mImg,
// which the fact getters check and log. The facts are stored apart from the image and can outlive
// it.
const char* const kZIMPostscriptTypeId = "com.quillmoor.postscript";

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/CMac_ImageHelp";
const long kCheckFlags = 0x4008;  // the logging facade's error checks
const long kCheckSource = 2;

// Case-insensitive search of an ASCII word in a platform string.
bool TypeContains(CFStringRef type, const char* word)
{
    // A type of 256 bytes or more does not fit; CFStringGetCString then fails and the answer is
    // false.
    char text[256];
    if (type == nullptr || !CFStringGetCString(type, text, sizeof text, kCFStringEncodingUTF8))
        return false;
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

// The file-name extension of a URL, lower-cased ("" without one).
std::string ExtensionOf(CFURLRef url)
{
    char path[4096];
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return std::string();
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/pic" gives "", while "/a.b/pic.EPS"
    // gives "eps".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = p.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

CMac_ImageHelp::CMac_ImageHelp() = default;

CMac_ImageHelp::CMac_ImageHelp(char* path, short debugShow)
{
    // Set before loading, because LoadPath ends in DebugPrintOut, which reads it.
    mDebugShow = debugShow;
    CWString wide(path);
    LoadPath(wide);
}

CMac_ImageHelp::CMac_ImageHelp(IOS_WString* path, short debugShow)
{
    mDebugShow = debugShow;
    CWString wide(path != nullptr ? path->Get() : nullptr);
    LoadPath(wide);
}

CMac_ImageHelp::CMac_ImageHelp(CWString& path, short debugShow)
{
    mDebugShow = debugShow;
    LoadPath(path);
}

CMac_ImageHelp::CMac_ImageHelp(COS_Handle& data, short debugShow)
{
    mDebugShow = debugShow;
    CFDataRef bytes = HandleToDataRefNoCpy(data);
    // The image source retains what it needs of the data, so this reference can be dropped right
    // after the load.
    LoadBytes(bytes);
    if (bytes != nullptr)
        CFRelease(bytes);
}

CMac_ImageHelp::CMac_ImageHelp(void* data, long length, short debugShow)
{
    mDebugShow = debugShow;
    CFDataRef bytes = PtrToDataRefNoCpy(data, length);
    LoadBytes(bytes);
    if (bytes != nullptr)
        CFRelease(bytes);
}

CMac_ImageHelp::~CMac_ImageHelp()
{
    InitValues();
}

void CMac_ImageHelp::LoadPath(CWString& path)
{
    StringToUrl(path);
    if (mUrl != nullptr)
        CreateImgFromUrl(mUrl);
    DebugPrintOut();
}

void CMac_ImageHelp::LoadBytes(CFDataRef data)
{
    if (data != nullptr)
        CreateImgFromBitmapData(data);
    DebugPrintOut();
}

void CMac_ImageHelp::InitValues()
{
    // CFRelease must not get null, hence the tests below, while CGImageRelease accepts it. Nulling
    // the pointers afterwards lets this run again on an emptied object.
    FreeImgRef();
    if (mTypeId != nullptr)
        CFRelease(mTypeId);
    if (mUrl != nullptr)
        CFRelease(mUrl);
    mTypeId = nullptr;
    mUrl = nullptr;
    mDebugShow = 0;
    mWidth = mHeight = mColorSpace = 0;
    mDPI = 0;
}

void CMac_ImageHelp::FreeImgRef()
{
    CGImageRelease(mImg);
    // Nulled so that a loader failing after this point leaves no image instead of a released one.
    // The facts are left alone.
    mImg = nullptr;
}

CFDataRef CMac_ImageHelp::PtrToDataRefNoCpy(void* data, long length)
{
    // LoadBytes takes the null as nothing to load.
    if (data == nullptr || length <= 0)
        return nullptr;
    return CFDataCreate(nullptr, static_cast<const UInt8*>(data), length);
}

CFDataRef CMac_ImageHelp::HandleToDataRefNoCpy(COS_Handle& data)
{
    return PtrToDataRefNoCpy(data.Get_OS_Ptr(), data.GetSize());
}

short CMac_ImageHelp::StringToUrl(CWString& path)
{
    if (mUrl != nullptr)
        CFRelease(mUrl);
    // Cleared first so that a failed lookup cannot leave the released URL behind. The result is 0
    // either way, so LoadPath tests mUrl instead.
    mUrl = nullptr;
    ZIM_FileURLForPath(path.GetIOS_WString(), true, &mUrl);
    return 0;
}

void CMac_ImageHelp::FillFacts(CGImageSourceRef source)
{
    float dpi = 72.0f;
    WrapperGetImageInfo(source, &mWidth, &mHeight, &mColorSpace, &dpi);
    mDPI = dpi;
}

short CMac_ImageHelp::DetectImgFileType(CFURLRef url)
{
    if (mTypeId != nullptr)
        CFRelease(mTypeId);
    mTypeId = nullptr;
    if (url == nullptr)
        return kZIMErr_NotFound;
    CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
    CFStringRef type = CGImageSourceGetType(source);
    if (type != nullptr) {
        // The source owns the string it reports, so a copy is kept that outlasts the release of
        // the source below.
        mTypeId = CFStringCreateCopy(nullptr, type);
    } else {
        // A file "fig.EPS" whose bytes give no type gets kZIMPostscriptTypeId here, which contains
        // "postscript" and so leads CreateImgFromUrl to the PostScript loader.
        std::string ext = ExtensionOf(url);
        if (ext == "ps" || ext == "eps" || ext == "epsf")
            mTypeId = CFStringCreateWithCString(nullptr, kZIMPostscriptTypeId, kCFStringEncodingASCII);
    }
    if (mTypeId != nullptr)
        FillFacts(source);  // a source that cannot read the file gives 0, 0, 0 and 72 dpi
    if (source != nullptr)
        CFRelease(source);
    return mTypeId != nullptr ? 0 : kZIMErr_NotFound;
}

short CMac_ImageHelp::CreateImgFromUrl(CFURLRef url)
{
    // Without a type this returns before a loader frees anything, so an earlier image and its
    // facts stay. With a type, the facts already describe the new file even if its loader then
    // fails.
    short err = DetectImgFileType(url);
    if (err != 0)
        return err;
    if (TypeContains(mTypeId, "pdf"))
        return CreateImgFromPdfUrl(url);
    if (TypeContains(mTypeId, "postscript"))
        return CreateImgFromPostscriptUrl(url);
    return CreateImgFromBitmapUrl(url);
}

short CMac_ImageHelp::CreateImgFromBitmapUrl(CFURLRef url)
{
    FreeImgRef();
    return LoadFromSource(url != nullptr ? CGImageSourceCreateWithURL(url, nullptr) : nullptr);
}

short CMac_ImageHelp::CreateImgFromBitmapData(CFDataRef data)
{
    FreeImgRef();
    return LoadFromSource(CGImageSourceCreateWithData(data, nullptr));
}

// Takes over the source, which both callers create in the call and which may be null. The facts
// are read before the release and only when an image came out, so a failed decode keeps the
// previous facts.
short CMac_ImageHelp::LoadFromSource(CGImageSourceRef source)
{
    if (source == nullptr)
        return kZIMErr_NotFound;
    mImg = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
    if (mImg != nullptr)
        FillFacts(source);
    CFRelease(source);
    return mImg != nullptr ? 0 : kZIMErr_NotFound;
}

short CMac_ImageHelp::CreateImgFromUrlQT(CFURLRef url)
{
    const short kCodecErr = -8969;
    return CreateImgFromBitmapUrl(url) == 0 ? 0 : kCodecErr;
}

short CMac_ImageHelp::CreateImgFromPdfUrl(CFURLRef url)
{
    CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
    if (document == nullptr)
        return kZIMErr_NotFound;
    short err = CreateImgFromPDFDocumentRef(document);
    // The page has been rendered into pixels by now, so the image does not depend on the document.
    CGPDFDocumentRelease(document);
    return err;
}

short CMac_ImageHelp::CreateImgFromPDFDocumentRef(CGPDFDocumentRef document)
{
    FreeImgRef();
    // PDF page numbers start at 1.
    CGPDFPageRef page = CGPDFDocumentGetPage(document, 1);
    if (page == nullptr)
        return kZIMErr_NotFound;
    CGRect box = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
    // Whole pixels: 612.5 by 792 gives 612 by 792, which takes 1,938,816 bytes at 4 per pixel. The
    // product is compared as a double, so huge sizes cannot wrap; 8192 by 8192 is exactly the
    // limit and passes. The size test is a negated "at least 1", so a NaN is refused too.
    double w = std::floor(box.size.width), h = std::floor(box.size.height);
    // A crafted page may declare any size: refuse what no picture needs before allocating.
    if (!(w >= 1 && h >= 1) || w * h > kZIMMaxPdfPagePixels)
        return kZIMErr_NotFound;
    size_t width = static_cast<size_t>(w), height = static_cast<size_t>(h);
    std::vector<uint8_t> pixels;
    // Zero-filled, so parts that the page does not paint stay transparent.
    pixels.resize(width * height * 4);
    mWidth = static_cast<long>(width);
    mHeight = static_cast<long>(height);
    // PdfDumpObject may set mColorSpace through this pointer; without a matching entry the code
    // stored before stays. mDPI is not touched by this loader.
    CGPDFDictionaryApplyFunction(CGPDFPageGetDictionary(page), PdfDumpObject, this);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        space != nullptr ? CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst)
                         : nullptr;
    short err = kZIMErr_NotFound;
    if (context != nullptr) {
        CGContextDrawPDFPage(context, page);
        // The image is a copy of the bitmap's contents, so the pixel buffer may go when the method
        // returns.
        mImg = CGBitmapContextCreateImage(context);
        err = mImg != nullptr ? 0 : kZIMErr_NotFound;
        CGContextRelease(context);
    }
    CGColorSpaceRelease(space);
    return err;
}

short CMac_ImageHelp::CreateImgFromPostscriptUrl(CFURLRef url)
{
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    if (provider == nullptr)
        return kZIMErr_NotFound;
    short err = 0;
    CFMutableDataRef pdf = CFDataCreateMutable(nullptr, 0);
    CGDataConsumerRef consumer = pdf != nullptr ? CGDataConsumerCreateWithCFData(pdf) : nullptr;
    // Each object is made only if the one before it exists, so a failure leaves nulls down the
    // chain, which the tests below turn into one error code.
    CGPSConverterRef converter = consumer != nullptr ? CGPSConverterCreate(nullptr, nullptr, nullptr) : nullptr;
    if (pdf == nullptr)
        err = kZIMErr_OutOfMemory;
    else if (consumer == nullptr || converter == nullptr)
        err = kZIMErr_NotFound;
    else if (!CGPSConverterConvert(converter, provider, consumer, nullptr))
        err = kZIMErr_ConversionFailed;
    if (err == 0) {
        CGDataProviderRef converted = CGDataProviderCreateWithCFData(pdf);
        CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(converted);
        err = document != nullptr ? CreateImgFromPDFDocumentRef(document) : static_cast<short>(kZIMErr_NotFound);
        CGPDFDocumentRelease(document);
        CGDataProviderRelease(converted);
    }
    // The Core Graphics release calls accept null, so one cleanup serves success and failure;
    // CFRelease does not, hence the test on pdf.
    CGPSConverterRelease(converter);
    CGDataConsumerRelease(consumer);
    if (pdf != nullptr)
        CFRelease(pdf);
    CGDataProviderRelease(provider);
    return err;
}

bool CMac_ImageHelp::NoImage(long line)
{
    // The line comes from the calling getter, so the log points there and not here.
    return CheckNull(kCheckFlags, kCheckSource, kSourceFile, line, "mImg", mImg) != 0;
}

long CMac_ImageHelp::GetWidth()
{
    return NoImage(__LINE__) ? 0 : mWidth;
}

long CMac_ImageHelp::GetHeight()
{
    return NoImage(__LINE__) ? 0 : mHeight;
}

long CMac_ImageHelp::GetColorSpace()
{
    // Called for its logging; the stored code is returned even without an image, for example after
    // a loader failed once DetectImgFileType had filled the facts.
    NoImage(__LINE__);
    return mColorSpace;
}

float CMac_ImageHelp::GetDPI()
{
    return NoImage(__LINE__) ? 0.0f : mDPI;
}

short CMac_ImageHelp::ExistAlpha()
{
    if (NoImage(__LINE__))
        return 0;
    return CGImageGetAlphaInfo(mImg) != kCGImageAlphaNone ? 1 : 0;
}
