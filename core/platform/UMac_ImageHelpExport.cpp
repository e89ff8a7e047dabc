// UMac_ImageHelpExport.cpp — CMac_ImageHelp: drawing, export to files and handles, derived
// images, facts by the image tool, and the debug print-out.
#include "platform/UMac_ImageHelp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ImageIO/ImageIO.h>
#include <mxml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "IOS_FileSystem.h"
#include "ZIM_ObjectIds.h"
#include "foundation/IUNI_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/CocoaWrapperImages.h"
#include "platform/ULogging.h"
#include "platform/Umxml.h"

// Draws the held image, writes it out through ImageIO, builds new images from it and reads its
// facts with an external tool. The exports by path and to a handle both end in the CFStringRef
// form of ExportToUrl, the handle form passing through a temporary file. Thumbnail and overlay are
// drawn by DrawIntoNewBitmap, and these and the white mask hand their result to ReplaceImage,
// which swaps mImg only once the new image exists. The tool path runs from GetFileInfoBySIPS
// through RunTool to ReadSIPSProperties, which overwrites the stored facts but not the image.
extern char** environ;

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/CMac_ImageHelp";
const long kCheckFlags = 0x4008;  // the logging facade's error checks
const long kCheckSource = 2;
const size_t kMaxToolOutput = 1024u * 1024u;
const int kToolTimeLimitMs = 30000;

const char* ExportType(long format)
{
    switch (format) {
    case kImgExportPICT:
    case kImgExportPreviewPICT: return "com.apple.pict";
    case kImgExportBMP: return "com.microsoft.bmp";
    default: return "public.jpeg";
    }
}

// Runs the program with the arguments (no shell) and collects what it prints, bounded in
// size and time. 0, or -1 when it could not be started, failed or ran too long.
short RunTool(const std::vector<std::string>& args, std::string& output)
{
    int pipeEnds[2];
    // Close-on-exec keeps the child from holding the pipe's original ends open; the duplicate made
    // on descriptor 1 below does not carry the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> argv;
    // The pointers refer into the strings of args, which must stay unchanged until the spawn. The
    // list needs at least the program name, since argv[0] is what gets started.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    // Error messages are discarded, so the collected text is standard output alone.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would not see the end of the output after the
    // child exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    bool ok = true;
    struct timespec start;
    // The monotonic clock is not moved by changes to the system time.
    clock_gettime(CLOCK_MONOTONIC, &start);
    char buffer[4096];
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Milliseconds; the nanosecond part may be negative: from 10.9 s to 12.1 s gives 2000 -
        // 800 = 1200.
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= kToolTimeLimitMs) {
            ok = false;
            break;
        }
        struct pollfd p = {pipeEnds[0], POLLIN, 0};
        // Waits no longer than the time that remains, so a result of 0 means the limit is reached.
        // An interrupted wait goes round the loop and works out the remainder afresh.
        int ready = poll(&p, 1, static_cast<int>(kToolTimeLimitMs - elapsed));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ok = false;
            break;
        }
        ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the output; ok stays true and the exit status decides below.
        if (n <= 0)
            break;
        // Tested before appending: 1,048,000 bytes held plus 4,096 read exceed 1,048,576, so the
        // run is given up and the last block is not added.
        if (output.size() + static_cast<size_t>(n) > kMaxToolOutput) {
            ok = false;
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    // Killed before the wait, which would otherwise last as long as a hung tool does.
    if (!ok)
        kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child on both outcomes so that no zombie remains; an interrupted wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return 0;
}

}  // namespace

short CMac_ImageHelp::DrawImg(CGContextRef context, CGRect& rect, long mode)
{
    if (mode >= 0) {
        CGContextDrawImage(context, rect, mImg);
        return 0;
    }
    float top = 0, left = 0;
    // The proportions come from the stored facts and not from mImg, so after CreateImgThumnail
    // they are still those of the earlier size. The helper changes these four values in place.
    float bottom = static_cast<float>(mHeight), right = static_cast<float>(mWidth);
    short widthLimited = 0;
    ZIM_FloatPositionRectInRect(0, 0, static_cast<float>(rect.size.height), static_cast<float>(rect.size.width), top,
                                left, bottom, right, 1, widthLimited);
    CGContextDrawImage(context, CGRectMake(rect.origin.x + left, rect.origin.y - top, right - left, bottom - top), mImg);
    return 0;
}

short CMac_ImageHelp::ExportToUrl(CFStringRef posixPath, long format)
{
    if (mImg == nullptr || posixPath == nullptr)
        return kZIMErr_NotFound;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, posixPath, kCFURLPOSIXPathStyle, false);
    if (url == nullptr)
        return kZIMErr_NotFound;
    CFStringRef type = CFStringCreateWithCString(nullptr, ExportType(format), kCFStringEncodingASCII);
    CGImageDestinationRef destination = CGImageDestinationCreateWithURL(url, type, 1, nullptr);
    bool written = false;
    if (destination != nullptr) {
        CGImageDestinationAddImage(destination, mImg, nullptr);
        // The file is completed by this call, so its answer decides whether the export worked.
        written = CGImageDestinationFinalize(destination);
        CFRelease(destination);
    }
    CFRelease(type);
    CFRelease(url);
    return written ? 0 : kZIMErr_NotFound;
}

short CMac_ImageHelp::ExportToUrl(CWString& path, long format)
{
    IOS_FileSystem* location = static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr));
    if (location == nullptr)
        return kZIMErr_NotFound;
    IUNI_WString posix;
    short err = location->Initialize(path.GetIOS_WString(), nullptr, nullptr);
    if (err == 0)
        err = location->GetFullPath(&posix, 0);
    // Released on success and failure alike; the full path is already in posix.
    location->Release();
    CFStringRef text = err == 0 ? ZIM_IOS_WString2CFString(&posix) : nullptr;
    if (text == nullptr)
        return kZIMErr_NotFound;
    err = ExportToUrl(text, format);
    CFRelease(text);
    return err;
}

short CMac_ImageHelp::ExportToHandle(COS_Handle& handle, long format)
{
    // Emptied first, so a failure before the read leaves no old bytes in the handle.
    handle.SetSize(0);
    // A file of our own in the temporary folder: unique, created exclusively, removed after.
    CString temp(const_cast<char*>(":TEMP:imageTemp"));
    if (temp.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0) != 0)
        return kZIMErr_NotFound;
    std::string pattern = std::string(temp.Get()) + "-XXXXXX";
    // mkstemp replaces the six X's in place, so from here on pattern holds the real file name.
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return kZIMErr_NotFound;
    // The descriptor was needed only to create the file; the export opens it again by its path.
    close(fd);
    CFStringRef path = CFStringCreateWithCString(nullptr, pattern.c_str(), kCFStringEncodingUTF8);
    short err = path != nullptr ? ExportToUrl(path, format) : static_cast<short>(kZIMErr_NotFound);
    if (path != nullptr)
        CFRelease(path);
    if (err == 0) {
        CString colon(const_cast<char*>(pattern.c_str()));
        // ZIM_FileReadData is given a colon path, so the POSIX name is converted back.
        err = colon.ConvertUnixPathToMac(0);
        if (err == 0)
            err = ZIM_FileReadData(colon.Get(), handle);
    }
    // Reached on every outcome once the file exists, including a failed export or read.
    unlink(pattern.c_str());
    return err;
}

// Takes ownership of the image. A null one is refused before anything is freed, so a failed
// derivation keeps the current image. The facts are the caller's business.
short CMac_ImageHelp::ReplaceImage(CGImageRef image)
{
    if (image == nullptr)
        return kZIMErr_ConversionFailed;
    FreeImgRef();
    mImg = image;
    return 0;
}

short CMac_ImageHelp::DrawIntoNewBitmap(long width, long height, CGImageRef first, CGImageRef second,
                                        CGBlendMode mode, CGFloat secondAlpha)
{
    // Multiplied as doubles, so large sides cannot overflow a long before the comparison.
    if (width <= 0 || height <= 0 || static_cast<double>(width) * height > static_cast<double>(kQMMaxImagePixels))
        return kZIMErr_NotFound;
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::vector<uint8_t> pixels;
    // Four bytes per pixel, so 200 by 100 takes 80,000 bytes in rows of 800. The zero fill starts
    // the bitmap fully transparent.
    pixels.resize(w * h * 4);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        space != nullptr ? CGBitmapContextCreate(pixels.data(), w, h, 8, w * 4, space, kCGImageAlphaPremultipliedFirst)
                         : nullptr;
    // The context holds its own reference to the colour space.
    CGColorSpaceRelease(space);
    if (context == nullptr)
        return kZIMErr_NotFound;
    CGRect all = CGRectMake(0, 0, static_cast<CGFloat>(w), static_cast<CGFloat>(h));
    CGContextDrawImage(context, all, first);
    if (second != nullptr) {
        // Set after the first image is drawn, so that one goes in unblended at full opacity. With
        // multiply at 0.1, black over white leaves 0.9 of white.
        CGContextSetBlendMode(context, mode);
        CGContextSetAlpha(context, secondAlpha);
        CGContextDrawImage(context, all, second);
    }
    CGImageRef made = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return ReplaceImage(made);
}

short CMac_ImageHelp::CreateImgThumnail(long width, long height)
{
    if (mImg == nullptr)
        return kZIMErr_NotFound;
    // Without a second image, the blend mode and opacity passed here have no effect.
    return DrawIntoNewBitmap(width, height, mImg, nullptr, kCGBlendModeNormal, 1.0);
}

short CMac_ImageHelp::CreateImgByMaskingColorWhite()
{
    if (mImg == nullptr)
        return kZIMErr_NotFound;
    // A lowest and highest value for each of three components, so a pixel of 255, 255, 255 is
    // masked and one of 254, 255, 255 stays.
    const CGFloat white[6] = {255, 255, 255, 255, 255, 255};
    CGImageRef masked = CGImageCreateWithMaskingColors(mImg, white);
    if (CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "maskImgRef", masked))
        return kZIMErr_ConversionFailed;
    return ReplaceImage(masked);
}

short CMac_ImageHelp::CreateOverlayWithBlendMode(CMac_ImageHelp& base, CMac_ImageHelp& overlay, long)
{
    // The overlay always multiplies; the mode argument is not read.
    const CGBlendMode blend = kCGBlendModeMultiply;
    // Either image is drawn before this object's own is replaced, also when base is this.
    CGImageRef baseImg = CGImageRetain(base.mImg);
    CGImageRef overlayImg = CGImageRetain(overlay.mImg);
    // Copied before drawing, from the base's stored facts and not from its image.
    long width = base.mWidth, height = base.mHeight;
    // A missing overlay arrives as null and is skipped, so the result is then the base alone.
    short err = DrawIntoNewBitmap(width, height, baseImg, overlayImg, blend, 0.1);
    CGImageRelease(baseImg);
    CGImageRelease(overlayImg);
    // A failed drawing leaves both the image and the facts of this object as they were.
    if (err == 0) {
        mWidth = width;
        mHeight = height;
        mDPI = 72.0f;
        mColorSpace = kZIMColorRGB;
    }
    return err;
}

short CMac_ImageHelp::GetXMLValueSIPS(Cmxml& xml, mxml_node_t* dict, CString& out, char* key, char* type)
{
    // Cleared first, so a missing key or a value of another type ends as an empty text, which
    // ReadSIPSProperties turns into 0 for the numbers.
    out.SetNil();
    // A property list's dictionary holds <key> elements, each followed by its value element.
    CmxmlCursor cursor;
    if (dict == nullptr || xml.SetupNextElement(cursor, dict, nullptr) != 0)
        return 0;
    for (mxml_node_t* node = mxmlGetFirstChild(dict); node != nullptr; node = mxmlGetNextSibling(node)) {
        // White space between the elements forms nodes of its own, which have no element name to
        // compare.
        if (mxmlGetType(node) != MXML_ELEMENT || strcmp(mxmlGetElement(node), "key") != 0)
            continue;
        CString name;
        if (xml.GetTagText(name, node) != 0 || !name.Compare(key))
            continue;
        mxml_node_t* value = mxmlGetNextSibling(node);
        // Steps over such text nodes to the value: "pixelWidth" followed by an integer element
        // holding 640 gives "640" when type is "integer", and nothing when it is "real".
        while (value != nullptr && mxmlGetType(value) != MXML_ELEMENT)
            value = mxmlGetNextSibling(value);
        if (value != nullptr && strcmp(mxmlGetElement(value), type) == 0)
            xml.GetTagText(out, value);
        // The first matching key decides, even when its value has the wrong type.
        break;
    }
    return 0;
}

short CMac_ImageHelp::GetFileInfoBySIPS()
{
    // An object loaded from bytes has no URL; it reports success and keeps its facts.
    if (mUrl == nullptr)
        return 0;
    char posix[4096];
    if (!CFURLGetFileSystemRepresentation(mUrl, true, reinterpret_cast<UInt8*>(posix), sizeof posix))
        return kZIMErr_NoPathOrName;
    std::string path(posix);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string output;
    // The path is one argument of its own: no shell ever reads it.
    short err = RunTool({"sips", "--getProperty", "allxml", path}, output);
    // Output collected before a failure is dropped, and the facts stay as they were.
    if (err != 0)
        return err;
    return ReadSIPSProperties(output.c_str());
}

short CMac_ImageHelp::ReadSIPSProperties(const char* output)
{
    if (output == nullptr || output[0] == 0)
        return 0;
    CString text(const_cast<char*>(output));
    Cmxml xml(text);
    mxml_node_t* dict = xml.SelectTag(const_cast<char*>("dict"), nullptr, nullptr, nullptr);
    CString value;
    // One value serves all four lookups because each call clears it first. From here on each fact
    // is overwritten, so a property that is absent resets its number to 0 instead of keeping the
    // old one.
    GetXMLValueSIPS(xml, dict, value, const_cast<char*>("dpiHeight"), const_cast<char*>("real"));
    mDPI = static_cast<float>(value.Len() > 0 ? value.ToDouble() : 0);
    GetXMLValueSIPS(xml, dict, value, const_cast<char*>("pixelHeight"), const_cast<char*>("integer"));
    mHeight = value.Len() > 0 ? value.ToLong() : 0;
    GetXMLValueSIPS(xml, dict, value, const_cast<char*>("pixelWidth"), const_cast<char*>("integer"));
    mWidth = value.Len() > 0 ? value.ToLong() : 0;
    GetXMLValueSIPS(xml, dict, value, const_cast<char*>("space"), const_cast<char*>("string"));
    mColorSpace = ZIM_ColorCodeOfModel(value.Get());
    return 0;
}

void CMac_ImageHelp::DebugPrintOut()
{
    if (mDebugShow == 0)
        return;
    // Starts empty, so an object without a URL prints a blank line here.
    char url[4096] = "";
    if (mUrl != nullptr)
        CFURLGetFileSystemRepresentation(mUrl, true, reinterpret_cast<UInt8*>(url), sizeof url);
    printf("%s\n", url);
    printf("<CGImage %p> width %ld height %ld colour %ld dpi %.1f\n", static_cast<void*>(mImg), mWidth, mHeight,
           mColorSpace, static_cast<double>(mDPI));
    DebugShow();
}

