// UMac_ImageHelp.h — CMac_ImageHelp, the system's one image object: loads a picture file or
// picture bytes (PNG, JPEG, TIFF, PDF, PostScript/EPS) into a bitmap image, reports its
// facts, draws it, derives thumbnails, masked and blended images from it and writes it out
// as PICT, BMP or JPEG.
#pragma once
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreGraphics/CoreGraphics.h>
#include <ImageIO/CGImageSource.h>

#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class COS_Handle;
class CWString;
class Cmxml;
class IOS_WString;
struct _mxml_node_s;
typedef struct _mxml_node_s mxml_node_t;

// Export format codes: 1 and 4 PICT, 3 BMP, any other value JPEG.
enum : long { kImgExportPICT = 1, kImgExportBMP = 3, kImgExportPreviewPICT = 4, kImgExportJPEG = 2 };

// The system's own type identifier of PostScript files, which the image sources cannot read.
extern const char* const kZIMPostscriptTypeId;

// Largest PDF page the loader draws, in pixels (its media box at 72 dpi); larger pages are
// refused before any pixel memory is taken.
constexpr double kZIMMaxPdfPagePixels = 64.0 * 1024.0 * 1024.0;

class CMac_ImageHelp : public virtual CZIM_Debug {
public:
    CMac_ImageHelp();  // an empty object
    // A picture file, the 8-bit path taken as Mac Roman (colon or POSIX path).
    CMac_ImageHelp(char* path, short debugShow);
    CMac_ImageHelp(IOS_WString* path, short debugShow);
    CMac_ImageHelp(CWString& path, short debugShow);
    // Picture bytes. They are copied, so the caller may free them at once.
    CMac_ImageHelp(COS_Handle& data, short debugShow);
    CMac_ImageHelp(void* data, long length, short debugShow);
    ~CMac_ImageHelp() override;

    CMac_ImageHelp(const CMac_ImageHelp&) = delete;
    CMac_ImageHelp& operator=(const CMac_ImageHelp&) = delete;

    // --- Loading steps
    // The URL of the file path names; a path that names no existing file leaves no URL. 0.
    short StringToUrl(CWString& path);
    // The type identifier of the file (from its bytes, else "ps"/"eps"/"epsf" by extension)
    // and, for a known type, the facts from its properties. 0, or 29003 without a type.
    short DetectImgFileType(CFURLRef url);
    // DetectImgFileType, then the PDF, PostScript or bitmap loader by type.
    short CreateImgFromUrl(CFURLRef url);
    short CreateImgFromBitmapUrl(CFURLRef url);
    short CreateImgFromBitmapData(CFDataRef data);
    short CreateImgFromPdfUrl(CFURLRef url);
    // Page 1 drawn at its media box's size; 29003 without a page, for a page larger than
    // kZIMMaxPdfPagePixels, or when no bitmap can be made.
    short CreateImgFromPDFDocumentRef(CGPDFDocumentRef document);
    // The PostScript converted to PDF, then the PDF loader.
    short CreateImgFromPostscriptUrl(CFURLRef url);
    // The alternative loader of the platform's graphics importer; here the same readers as
    // the bitmap loader. 0, or the importer's -8969 when no image comes out.
    short CreateImgFromUrlQT(CFURLRef url);
    void InitValues();
    void FreeImgRef();
    // Data objects of the bytes, owned by the caller. Copies: the image never reads the
    // caller's memory after the call.
    CFDataRef PtrToDataRefNoCpy(void* data, long length);
    CFDataRef HandleToDataRefNoCpy(COS_Handle& data);

    // --- Facts (0 without an image; the colour code also then)
    long GetWidth();
    long GetHeight();
    long GetColorSpace();
    float GetDPI();
    short ExistAlpha();

    // --- Drawing and export
    // Stretched into rect (mode >= 0), or fitted proportionally (mode < 0). 0.
    short DrawImg(CGContextRef context, CGRect& rect, long mode);
    // The image as a file of the format at the POSIX path: 0, or 29003.
    short ExportToUrl(CFStringRef posixPath, long format);
    // The same for a colon or POSIX path resolved by the file-system service.
    short ExportToUrl(CWString& path, long format);
    // The file's bytes in handle, through a temporary file of its own (created exclusively,
    // removed afterwards). The export's code, else the read's.
    short ExportToHandle(COS_Handle& handle, long format);

    // --- Derived images (each replaces the image; facts as stated)
    // width x height pixels; the stored facts stay. 0, -108, 29003, 29042.
    short CreateImgThumnail(long width, long height);
    // Pure white made transparent. 0, 29003, 29042.
    short CreateImgByMaskingColorWhite();
    // base with overlay drawn over it stretched, at opacity 0.1, always in the multiply blend
    // mode (mode is not read). The facts become base's size, 72 dpi, RGB. 0, 29003, 29042.
    short CreateOverlayWithBlendMode(CMac_ImageHelp& base, CMac_ImageHelp& overlay, long mode);

    // --- Facts by the image tool ("sips", run from an argument vector)
    short GetFileInfoBySIPS();
    // The facts from the tool's property list (dpiHeight, pixelHeight, pixelWidth, space);
    // an empty text changes nothing. 0.
    short ReadSIPSProperties(const char* output);
    // out := the text of the value element named type that follows the "key" element whose
    // text is key among dict's children. 0.
    short GetXMLValueSIPS(Cmxml& xml, mxml_node_t* dict, CString& out, char* key, char* type);

    // --- Debug aids
    void DebugPrintOut();
    void DebugShow();

    CGImageRef GetImgRef() const { return mImg; }
    CFStringRef GetTypeId() const { return mTypeId; }
    CFURLRef GetUrl() const { return mUrl; }

    // Used by the PDF walk: sets the colour code.
    void SetColorSpace(long code) { mColorSpace = code; }

protected:
    // True, with the logged null check, when there is no image.
    bool NoImage(long line);
    void LoadPath(CWString& path);
    void LoadBytes(CFDataRef data);
    void FillFacts(CGImageSourceRef source);
    // The source's first image and its facts; the source is released. 0, or 29003.
    short LoadFromSource(CGImageSourceRef source);
    short ReplaceImage(CGImageRef image);
    short DrawIntoNewBitmap(long width, long height, CGImageRef first, CGImageRef second, CGBlendMode mode,
                            CGFloat secondAlpha);

    short mDebugShow = 0;
    CGImageRef mImg = nullptr;       // owned
    CFStringRef mTypeId = nullptr;   // owned
    CFURLRef mUrl = nullptr;         // owned
    long mWidth = 0;
    long mHeight = 0;
    long mColorSpace = 0;
    float mDPI = 0;
};

// PDF object dumps (to standard output, indented one "| " per level) and readers.
void DumpObject(const char* key, CGPDFObjectRef object, void* info);
void DumpObjectProperties(CGPDFObjectRef object);
void __pdf_dump_dictionary__(CGPDFPageRef page);
// out := the integer, or 2147483647 when the object holds none; whether it held one.
bool GetPdfIntegerfromObject(long& out, CGPDFObjectRef object);
// out := a name, the bytes of a string, or an integer as "%ld"; whether it was one of them.
bool GetPdfStringfromObject(CString& out, CGPDFObjectRef object);
// The applier of the PDF loader's walk: a "ColorSpace" entry sets the image's colour code
// (info is the CMac_ImageHelp) to 1, 2 or 3 when its text contains "GRAY", "RGB" or "CMYK".
void PdfDumpObject(const char* key, CGPDFObjectRef object, void* info);
