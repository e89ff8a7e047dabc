// InPictureInfo.h — CInPictureInfo, the image-information side of the picture box adapter for
// one frame: the picture's facts by kind, its JPEG preview and the answer to the core's
// image-information request (the request sub-array 10 and the answer sub-array 20 of the tree).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "IOS_LayoutHelpers.h"
#include "layouthost/LHTypes.h"

class IOS_CB_LLArray;
class IOS_Handle;
namespace lh {
struct ImageFacts;
class LinkFolders;
}

// Kinds of GetPictureInfo.
enum : long {
    kInPictureInfoResolution = 1,  // dots per inch, integer part
    kInPictureInfoFormat = 2,      // the core's format code (kImageFormat*)
    kInPictureInfoColorModel = 3,  // 1 RGB, 2 CMYK, 3 Gray, 4 other
    kInPictureInfoPixelWidth = 4,
    kInPictureInfoPixelHeight = 5,
};

// Request items as the host reads them (the rest are named in IOS_LayoutHelpers.h): request
// 101 asks for the format, answered under 102, and request 102 for the colour model, answered
// under 101. Answer 201 holds the kind of the preview: 2 a JPEG of the box route, 4 the
// picture tools' data.
enum : long {
    kInRequestFormat = 101,
    kInRequestColorModel = 102,
    kInAnswerPreviewKind = 201,
};

// The core's format code of a host format class.
long inFormatCodeOfClass(lh::ClassID formatClass);
// Writes the millimetre text of a pixel length at a resolution as the wide-string answer `id`.
short inSetMillimetreAnswer(IOS_CB_LLArray* tree, void* answer, long id, long resolution, long pixels);
// One fact by kind (kInPictureInfo*) of a placed picture whose image has these facts: 0, or
// -1 when the facts do not hold it (an unknown picture, a raster one without attributes).
short inPictureFact(const lh::ImageFacts& facts, long kind, long* value);
// Answers the request's items 100-104 (resolution, format, colour model, height, width) with
// the facts that `fact` gives by kind: 0, or the first failing kind's code (the items answered
// before it stay).
short inAnswerPictureFacts(IOS_CB_LLArray* tree, void* request, void* answer,
                           const std::function<short(long kind, long* value)>& fact);

// inPreviewOfBytes's answer for a picture with more pixels than a preview is drawn of.
enum : short { kInPreviewTooLarge = -2 };

// Appends to the handle a JPEG preview of the picture whose facts and bytes these are, at the
// picture's pixel size, and sets kind to 2: 0; kInPreviewTooLarge when that size has more
// pixels than the host draws whole; -1 when the facts give no pixel size (a vector or unknown
// picture) or the JPEG cannot be written or kept.
short inPreviewOfBytes(const lh::ImageFacts& facts, const std::vector<uint8_t>& bytes, IOS_Handle* handle, long& kind);

class CInPictureInfo {
public:
    explicit CInPictureInfo(const lh::UIDRef& frame) : mFrame(frame) {}
    // The same for a question of a run that keeps the folders of the link files it reads.
    CInPictureInfo(const lh::UIDRef& frame, lh::LinkFolders* folders) : mFrame(frame), mFolders(folders) {}

    // One fact of the picture into *value (0 first): 0, or -1 when the frame, its picture or
    // the fact cannot be had. An empty frame answers 0 with 0.
    short GetPictureInfo(long kind, long* value);
    // Appends a JPEG of the picture at its pixel size to the handle and sets `kind` to 2: 0;
    // -1 on failure; 0 with nothing written for an empty frame. The picture's facts and bytes
    // are read from its file unless the caller has both already.
    short ExtractPreview(IOS_Handle* handle, long& kind, const lh::ImageFacts* known = nullptr,
                         const std::vector<uint8_t>* knownBytes = nullptr);
    // Answers the request: 0, 29002 without a tree, 29007 without the sub-arrays, or the
    // failing kind's -1 (the items answered before it stay). A picture too large for a
    // preview is answered with its facts and kImageInfoPreviewTooLarge in place of one.
    short GetImageBlockInfo(IOS_CB_LLArray* tree);
    // The same for a frame whose picture was just placed from a file of these bytes with
    // these facts: they stand for the picture's own, which are not read again.
    short GetImageBlockInfo(IOS_CB_LLArray* tree, const lh::ImageFacts* known, const std::vector<uint8_t>* knownBytes);

private:
    // 1 with the first child in *picture, 0 for a frame without children, -1 otherwise.
    int FirstChild(lh::UID* picture) const;
    // FirstChild, with -1 also for a first child that is no image.
    int ImageChild(lh::UID* picture) const;
    // ExtractPreview for the frame's image `picture`, found already.
    short PreviewOfImage(lh::UID picture, IOS_Handle* handle, long& kind, const lh::ImageFacts* known,
                         const std::vector<uint8_t>* knownBytes);

    lh::UIDRef mFrame;
    lh::LinkFolders* mFolders = nullptr;  // the run's kept folders; null: files opened by path
};
