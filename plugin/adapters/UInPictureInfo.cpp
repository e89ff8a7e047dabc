// UInPictureInfo.cpp — CInPictureInfo: a picture's facts by kind, its JPEG preview and the
// answer to the core's image-information request for one frame.
#include "InPictureInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "IOS_CB_LLArray.h"
#include "IOS_Handle.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "InPictureBox.h"
#include "InPictureGeometry.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPreview.h"

namespace {

constexpr short kNoTree = 29002;       // a required object is missing
constexpr short kNoSubArray = 29007;   // not supported: the tree holds no request
constexpr size_t kKeptPreviewBytes = size_t{1} << 16;  // the preview buffer kept between previews

struct ClassCode {
    lh::ClassID formatClass;
    long code;
};

constexpr ClassCode kFormatCodes[] = {
    {lh::kBMPFormatClass, kImageFormatDIB}, {lh::kEPSFormatClass, kImageFormatEPS}, {lh::kGIFFormatClass, kImageFormatGIF},
    {lh::kJPEGFormatClass, kImageFormatJPG}, {lh::kPCXFormatClass, kImageFormatPCX}, {lh::kPDFFormatClass, kImageFormatPDF},
    {lh::kPNGFormatClass, kImageFormatPNG}, {lh::kSCFormatClass, kImageFormatSC}, {lh::kPSDFormatClass, kImageFormatPSD},
    {lh::kTIFFFormatClass, kImageFormatTIFF},
};

// The picture's format class: a raster picture's own, else that of its EPS or PDF marker;
// 0 when none of them is known.
lh::ClassID FormatClassOf(const lh::ImageFacts& facts)
{
    if (facts.formatClass != 0)
        return facts.formatClass;
    if (facts.eps)
        return lh::kEPSFormatClass;
    if (facts.pdf)
        return lh::kPDFFormatClass;
    return 0;
}

long ColorModelOf(int32_t space)
{
    switch (space) {
    case lh::kColorSpaceRGB:
        return 1;
    case lh::kColorSpaceCMYK:
        return 2;
    case lh::kColorSpaceGray:
        return 3;
    default:
        return 4;
    }
}

// A millimetre text in UTF-16 as inConvertPixelToMM makes it, zero-terminated.
struct MillimetreText {
    bool made = false;
    long resolution = 0, pixels = 0;
    unsigned short units[64];
};

// The text of pixels at the resolution written by hand: the digits as "%.2f" writes them in
// the C locale, without the formatter's parse of the format. False when they do not fit.
bool WriteMillimetres(long resolution, long pixels, MillimetreText& text)
{
    const double mm = resolution > 0 ? static_cast<double>(pixels) / static_cast<double>(resolution) * 2.54 * 10 : 0;
    if (!std::isfinite(mm))
        return false;
    char digits[sizeof text.units / sizeof text.units[0]];
    std::to_chars_result written = std::to_chars(digits, digits + sizeof digits - 4, mm, std::chars_format::fixed, 2);
    if (written.ec != std::errc())
        return false;
    memcpy(written.ptr, " mm", 4);
    const size_t length = static_cast<size_t>(written.ptr - digits) + 3;
    for (size_t i = 0; i <= length; ++i)
        text.units[i] = static_cast<unsigned char>(digits[i]);
    text.made = true;
    text.resolution = resolution;
    text.pixels = pixels;
    return true;
}

// The longer side of the preview of a picture whose file is gone.
constexpr int32_t kMissingPreviewSide = 256;

// Shrinks width and height so that neither exceeds kMissingPreviewSide, their ratio kept (as
// nearly as whole pixels allow, and never below one pixel); sizes within it stay as they are.
void FitInPreviewSide(int32_t& width, int32_t& height)
{
    const int32_t longer = std::max(width, height);
    if (longer <= kMissingPreviewSide)
        return;
    const double scale = static_cast<double>(kMissingPreviewSide) / longer;
    width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(width * scale)));
    height = std::max<int32_t>(1, static_cast<int32_t>(std::lround(height * scale)));
}

// Gives back, as it ends, the memory of a buffer kept between previews that grew large.
struct GiveBackLarge {
    std::vector<uint8_t>& bytes;
    ~GiveBackLarge()
    {
        if (bytes.capacity() > kKeptPreviewBytes)
            std::vector<uint8_t>().swap(bytes);
    }
};

// A handle object of the plug-in's over bytes it keeps: the core's container copies the bytes
// where the object shows them, so a preview handed to it needs no handle object of the core,
// made and released for every picture asked about. It lives with the question that hands
// it, so Release does nothing.
class KeptBytesHandle final : public IOS_Handle {
public:
    explicit KeptBytesHandle(std::vector<uint8_t>& bytes) : mBytes(bytes) { mBytes.clear(); }
    KeptBytesHandle(const KeptBytesHandle&) = delete;
    KeptBytesHandle& operator=(const KeptBytesHandle&) = delete;

    void Release() override {}
    short AddBytes(void* data, long length, long offset) override
    {
        return length >= 0 && Resized(mBytes.size() + static_cast<size_t>(length), data, length, offset) ? 1 : 0;
    }
    // Null without bytes, as a handle without a block.
    char* Get_OS_Ptr() override { return mBytes.empty() ? nullptr : reinterpret_cast<char*>(mBytes.data()); }
    long GetSize() override { return static_cast<long>(mBytes.size()); }
    short Free() override
    {
        mBytes.clear();
        return 1;
    }
    short SetBytes(void* data, long length, long offset) override
    {
        if (length < 0)
            return 0;
        mBytes.clear();
        return Resized(static_cast<size_t>(length), data, length, offset) ? 1 : 0;
    }
    short SetSize(long size) override { return size >= 0 && Resized(static_cast<size_t>(size), nullptr, 0, 0) ? 1 : 0; }
    short DelBytes(long offset, long length) override
    {
        const long size = GetSize();
        if (offset < 0 || length < 0 || offset > size || length > size - offset)
            return 0;
        mBytes.erase(mBytes.begin() + offset, mBytes.begin() + offset + length);
        return 1;
    }

private:
    // The bytes made `size` long, the `length` bytes of data from `offset` written at their
    // end.
    bool Resized(size_t size, void* data, long length, long offset)
    {
        if (data == nullptr || length <= 0) {
            mBytes.resize(size);
            return true;
        }
        // Appended where they lie, without the room zeroed first; bytes of its own are
        // copied out before the bytes change.
        const uint8_t* from = static_cast<uint8_t*>(data) + offset;
        const auto at = reinterpret_cast<uintptr_t>(from);
        const auto own = reinterpret_cast<uintptr_t>(mBytes.data());
        if (at >= own && at < own + mBytes.size()) {
            const std::vector<uint8_t> copy(from, from + length);
            return Resized(size, const_cast<uint8_t*>(copy.data()), length, 0);
        }
        mBytes.resize(size - static_cast<size_t>(length));
        mBytes.insert(mBytes.end(), from, from + length);
        return true;
    }

    std::vector<uint8_t>& mBytes;
};

}  // namespace

short inSetMillimetreAnswer(IOS_CB_LLArray* tree, void* answer, long id, long resolution, long pixels)
{
    // The text inConvertPixelToMM makes, written straight into the answer's UTF-16: every
    // picture's height and width go through here, and most pictures of a document share their
    // sizes, so the last few texts made are kept (host main thread only).
    static MillimetreText recent[4];
    static size_t next = 0;
    for (MillimetreText& known : recent)
        if (known.made && known.pixels == pixels && known.resolution == resolution)
            return tree->SetWithCWString(answer, id, known.units);
    MillimetreText& slot = recent[next];
    if (WriteMillimetres(resolution, pixels, slot)) {
        next = (next + 1) % (sizeof recent / sizeof recent[0]);
        return tree->SetWithCWString(answer, id, slot.units);
    }
    slot.made = false;  // what was kept there may be overwritten
    lh::HostString text;
    inConvertPixelToMM(resolution, pixels, text);
    std::vector<unsigned short> units(text.Text().begin(), text.Text().end());
    units.push_back(0);
    return tree->SetWithCWString(answer, id, units.data());
}

long inFormatCodeOfClass(lh::ClassID formatClass)
{
    for (const ClassCode& c : kFormatCodes)
        if (c.formatClass == formatClass)
            return c.code;
    return kImageFormatOther;
}

int CInPictureInfo::FirstChild(lh::UID* picture) const
{
    if (mFrame.IsNull() || !lh::IsPageItem(*mFrame.db, mFrame.uid))
        return -1;
    const std::vector<lh::UID>& children = mFrame.db->Get(mFrame.uid)->children;
    if (children.empty())
        return 0;
    if (!mFrame.db->Exists(children.front()))
        return -1;
    *picture = children.front();
    return 1;
}

int CInPictureInfo::ImageChild(lh::UID* picture) const
{
    int found = FirstChild(picture);
    return found > 0 && mFrame.db->GetClass(*picture) != lh::kImageClass ? -1 : found;
}

short inPictureFact(const lh::ImageFacts& facts, long kind, long* value)
{
    if (value == nullptr)
        return -1;
    *value = 0;
    lh::ClassID formatClass = FormatClassOf(facts);
    if (formatClass == 0)
        return -1;
    if (kind == kInPictureInfoFormat) {
        *value = inFormatCodeOfClass(formatClass);
        return 0;
    }
    if (formatClass == lh::kEPSFormatClass || formatClass == lh::kPDFFormatClass) {
        // Vector pictures have no pixels: every kind answers 0.
        return kind == kInPictureInfoResolution || kind == kInPictureInfoColorModel ||
                       kind == kInPictureInfoPixelWidth || kind == kInPictureInfoPixelHeight
                   ? 0
                   : -1;
    }
    if (facts.attributes.empty())
        return -1;
    int32_t attribute = 0;
    switch (kind) {
    case kInPictureInfoResolution:
        if (!facts.GetAttribute(lh::kAttrXResolution, &attribute))
            return -1;
        *value = attribute >> 16;
        return 0;
    case kInPictureInfoPixelWidth:
    case kInPictureInfoPixelHeight:
        if (!facts.GetAttribute(kind == kInPictureInfoPixelWidth ? lh::kAttrPixelWidth : lh::kAttrPixelHeight, &attribute))
            return -1;
        *value = attribute;
        return 0;
    case kInPictureInfoColorModel:
        if (!facts.GetAttribute(lh::kAttrColorSpace, &attribute))
            return -1;
        *value = ColorModelOf(attribute);
        return 0;
    default:
        return 0;
    }
}

namespace {

// inAnswerPictureFacts for any callable `fact`: the box route calls it directly, without a
// function object between.
template <class Fact>
short AnswerPictureFacts(IOS_CB_LLArray* tree, void* request, void* answer, const Fact& fact)
{
    auto wanted = [&](long id) { return tree->GetValueInt32(request, id, 0) == 1; };
    long value = 0;
    short result = 0;
    // The resolution is asked once: both lengths are measured at it.
    long resolution = 0;
    bool resolutionKnown = false;
    auto resolutionFact = [&]() -> short {
        if (!resolutionKnown) {
            const short got = fact(kInPictureInfoResolution, &resolution);
            if (got != 0)
                return got;
            resolutionKnown = true;
        }
        return 0;
    };
    if (wanted(kImageInfoWantResolution)) {
        if ((result = resolutionFact()) != 0)
            return result;
        tree->SetValueInt32(answer, kImageInfoResolution, resolution);
    }
    if (wanted(kInRequestFormat)) {
        if ((result = fact(kInPictureInfoFormat, &value)) != 0)
            return result;
        tree->SetValueInt32(answer, kImageInfoFormat, value);
    }
    if (wanted(kInRequestColorModel)) {
        if ((result = fact(kInPictureInfoColorModel, &value)) != 0)
            return result;
        tree->SetValueInt32(answer, kImageInfoModel, value);
    }
    // Heights and widths as millimetres at the picture's resolution.
    const struct {
        long item;
        long pixelKind;
    } lengths[] = {{kImageInfoHeight, kInPictureInfoPixelHeight}, {kImageInfoWidth, kInPictureInfoPixelWidth}};
    for (const auto& length : lengths) {
        if (!wanted(length.item))
            continue;
        long pixels = 0;
        if ((result = fact(length.pixelKind, &pixels)) != 0 || (result = resolutionFact()) != 0)
            return result;
        inSetMillimetreAnswer(tree, answer, length.item, resolution, pixels);
    }
    return 0;
}

}  // namespace

short inAnswerPictureFacts(IOS_CB_LLArray* tree, void* request, void* answer,
                           const std::function<short(long kind, long* value)>& fact)
{
    return AnswerPictureFacts(tree, request, answer, fact);
}

short CInPictureInfo::GetPictureInfo(long kind, long* value)
{
    if (value == nullptr)
        return -1;
    *value = 0;
    lh::UID picture = lh::kInvalidUID;
    int found = ImageChild(&picture);
    if (found <= 0)
        return static_cast<short>(found);
    return inPictureFact(lh::FactsOfImage(*mFrame.db, picture), kind, value);
}

short inPreviewOfBytes(const lh::ImageFacts& facts, const std::vector<uint8_t>& bytes, IOS_Handle* handle, long& kind)
{
    int32_t width = 0, height = 0;
    if (facts.attributes.empty() || !facts.GetAttribute(lh::kAttrPixelWidth, &width) ||
        !facts.GetAttribute(lh::kAttrPixelHeight, &height))
        return -1;
    // The preview's attributes: the picture's pixel size, 8 bits, 72 dpi, 3 channels, RGB.
    // Made once and given each picture's size (host main thread only).
    static std::map<int32_t, int32_t> attributes = {
        {lh::kAttrPixelHeight, 0}, {lh::kAttrPixelWidth, 0},    {lh::kAttrBitsPerChannel, 8},
        {lh::kAttrXResolution, 0x480000}, {lh::kAttrYResolution, 0x480000}, {lh::kAttrChannels, 3},
        {lh::kAttrHasAlpha, 1},      {lh::kAttrColorSpace, lh::kColorSpaceRGB},
    };
    // A picture whose file is gone comes out flat grey: drawn at its own size it would cost a
    // bitmap of that size here and another where the preview is read, for the same grey. It
    // is drawn at preview size, its sides in their ratio.
    if (bytes.empty())
        FitInPreviewSide(width, height);
    else if (width > 0 && height > 0 && !lh::JPEGSizeTaken(width, height))
        return kInPreviewTooLarge;
    attributes.find(lh::kAttrPixelHeight)->second = height;
    attributes.find(lh::kAttrPixelWidth)->second = width;
    lh::JPEGWriteOptions options;
    options.encoding = 0;
    options.quality = 0;
    // The JPEG is written into one buffer kept for the next preview (most previews are
    // small); one grown large is given back.
    static std::vector<uint8_t> jpeg;
    GiveBackLarge giveBack{jpeg};
    if (lh::WriteBytesJPEG(bytes, attributes, options, jpeg) != lh::kSuccess || jpeg.empty())
        return -1;
    if (handle == nullptr || handle->AddBytes(jpeg.data(), static_cast<long>(jpeg.size()), 0) != 1)
        return -1;
    kind = 2;
    return 0;
}

short CInPictureInfo::ExtractPreview(IOS_Handle* handle, long& kind, const lh::ImageFacts* known,
                                     const std::vector<uint8_t>* knownBytes)
{
    lh::UID picture = lh::kInvalidUID;
    int found = ImageChild(&picture);
    if (found <= 0)
        return static_cast<short>(found);
    const short result = PreviewOfImage(picture, handle, kind, known, knownBytes);
    return result == kInPreviewTooLarge ? -1 : result;
}

short CInPictureInfo::PreviewOfImage(lh::UID picture, IOS_Handle* handle, long& kind, const lh::ImageFacts* known,
                                     const std::vector<uint8_t>* knownBytes)
{
    // The facts and the preview come from one read of the picture's bytes.
    lh::ImageFacts read;
    std::vector<uint8_t> bytes;
    if (known == nullptr || knownBytes == nullptr) {
        read = lh::FactsOfImage(*mFrame.db, picture, bytes);
        knownBytes = &bytes;
    }
    return inPreviewOfBytes(known != nullptr ? *known : read, *knownBytes, handle, kind);
}

short CInPictureInfo::GetImageBlockInfo(IOS_CB_LLArray* tree)
{
    return GetImageBlockInfo(tree, nullptr, nullptr);
}

short CInPictureInfo::GetImageBlockInfo(IOS_CB_LLArray* tree, const lh::ImageFacts* known,
                                        const std::vector<uint8_t>* knownBytes)
{
    if (tree == nullptr)
        return kNoTree;
    void* request = tree->GetArray(nullptr, kImageInfoRequest);
    void* answer = request == nullptr ? nullptr : tree->GetArray(nullptr, kImageInfoAnswer);
    if (request == nullptr || answer == nullptr)
        return kNoSubArray;
    // The preview is written into bytes kept from question to question (host main thread
    // only), which the tree copies; bytes grown large are given back.
    const bool previewWanted = tree->GetValueInt32(request, kImageInfoWantPreview, 0) == 1;
    static std::vector<uint8_t> previewBytes;
    GiveBackLarge giveBack{previewBytes};
    std::optional<KeptBytesHandle> preview;
    if (previewWanted)
        preview.emplace(previewBytes);

    // The picture's facts are read from its file once for all the kinds the request asks.
    lh::UID picture = lh::kInvalidUID;
    const bool image = FirstChild(&picture) > 0 && mFrame.db->GetClass(picture) == lh::kImageClass;
    // The bytes read for the facts are kept for a preview. Facts handed in are used where
    // they lie: a disk search hands in every candidate's.
    std::optional<lh::ImageFacts> readFacts;
    const lh::ImageFacts* facts = nullptr;
    std::vector<uint8_t> read;
    const std::vector<uint8_t>* bytes = &read;
    if (image && known != nullptr && knownBytes != nullptr) {
        facts = known;
        bytes = knownBytes;
    }
    // The box's state, when asked with the facts, comes from the same look at the file that
    // reads them: the caller needs no picture-state question of its own.
    long state = kPictureStateNone;
    const bool stateWanted = tree->GetValueInt32(request, kImageInfoWantPictureState, 0) == 1;
    if (stateWanted && image) {
        const lh::UID link = CInPictureBox::QueryLinkResourceFromImage(*mFrame.db, picture);
        int32_t linkState = -1;
        if (facts == nullptr) {
            facts = &lh::FactsAndLinkStateOfImage(*mFrame.db, picture, link, read, &linkState, readFacts.emplace(),
                                                   mFolders);
            bytes = &read;
        } else if (link != lh::kInvalidUID) {
            linkState = lh::RefreshLink(*mFrame.db, link);
        }
        state = CInPictureBox::PictureStateOfLink(*mFrame.db, link, linkState);
    }
    // Each kind from the facts read once, read when first asked for.
    short result = AnswerPictureFacts(tree, request, answer, [&](long kind, long* value) -> short {
        if (!image)
            return GetPictureInfo(kind, value);
        if (facts == nullptr)
            facts = &readFacts.emplace(lh::FactsOfImage(*mFrame.db, picture, read));
        return inPictureFact(*facts, kind, value);
    });
    // The state goes with the answer also when no facts could be read (a missing file).
    if (stateWanted)
        tree->SetValueInt32(answer, kImageInfoPictureState, state);
    // Facts that could not be answered because the document's size of the picture was not
    // taken are told apart from facts the document does not keep.
    if (result != 0 && facts != nullptr && facts->refused)
        tree->SetValueInt32(answer, kImageInfoFactsRefused, 1);
    if (result != 0)
        return result;
    if (previewWanted) {
        long kind = 0;
        const std::vector<uint8_t>* factsBytes = facts != nullptr ? bytes : nullptr;
        result = image ? PreviewOfImage(picture, &*preview, kind, facts, factsBytes)
                       : ExtractPreview(&*preview, kind, facts, factsBytes);
        if (result == 0 && tree->SetIOS_Handle(answer, kImageInfoPreview, &*preview) == 1)
            tree->SetValueInt32(answer, kInAnswerPreviewKind, kind);
        if (result == kInPreviewTooLarge) {
            // The facts stand; only the preview cannot be drawn, and the answer says so.
            tree->SetValueInt32(answer, kImageInfoPreviewTooLarge, 1);
            result = 0;
        }
    }
    return result;
}
