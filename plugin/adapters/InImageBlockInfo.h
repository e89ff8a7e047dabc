// InImageBlockInfo.h — CInImageBlockInfo, the layout helpers' answer to the core's
// image-information request: for a box of the front document, or for a file on disk through
// the core's picture tools and else by placing the file into a frame of a scratch document
// that the user never sees. Also the test whether the host can place a file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CSFile.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHImages.h"

class IOS_ApplicationHandler;
class IOS_CB_LLArray;
class IOS_PictureTools;
class IOS_String;
class IOS_WString;
namespace lh {
struct ImageFacts;
}

// One object answers request after request (the layout helpers keep one while they live)
// and keeps between them what the next may use again: the core's objects and the last
// folder's host path, so that a disk search asking about one file after another neither
// makes objects nor converts the whole path of each.
class CInImageBlockInfo {
public:
    CInImageBlockInfo() = default;
    ~CInImageBlockInfo();
    // The object the layout helpers objects share while one of them holds it: the core makes
    // a helpers object per question and the disk search keeps one, so what one question
    // keeps serves the next. Null when none can be made; each holder hands it back with
    // Drop, and the last one's Drop deletes it.
    static CInImageBlockInfo* Acquire();
    static void Drop(CInImageBlockInfo* shared);
    struct Dropper {
        void operator()(CInImageBlockInfo* shared) const { Drop(shared); }
    };
    CInImageBlockInfo(const CInImageBlockInfo&) = delete;
    CInImageBlockInfo& operator=(const CInImageBlockInfo&) = delete;

    // Routes the request: 29002 without a tree, 29007 without a request or with neither a box
    // (item 202) nor a path (item 201); else the answering route's result. A box's link file
    // is opened through the folders kept in `folders` when given.
    short GetImageBlockInfo(IOS_CB_LLArray* tree, lh::LinkFolders* folders = nullptr);
    // The box route: the picture box adapter's answer for a box of the front document.
    static short GetImageInfoFromPictureBox(long box, IOS_CB_LLArray* tree, lh::LinkFolders* folders = nullptr);
    // The picture-tools route (core object 41): 0 when the tools answered what was asked;
    // non-zero when they could not, and nothing they gave is usable then.
    short GetImageInfoViaPictureTools(IOS_CB_LLArray* tree);
    // The import route: answered as the box route answers for the file placed into a frame;
    // the facts of a file read whole come from its bytes, and only a preview or a longer file
    // places it into a frame of a scratch document. -1 when it cannot be placed. When the
    // request wants the file's date (item 300), the answer's items 300-302 hold the date of
    // the file as it was opened for the read.
    short GetImageBlockInfoViaImport(IOS_CB_LLArray* tree);
    // 0 when a read format of the host or an EPS or PDF import provider takes the file (a
    // colon path; the second form takes the host's own path), -1 otherwise.
    static short IsImportablePictureType(IOS_WString* path);
    static short IsImportablePictureType(const std::string& path);

    // The leading bytes of a file read for a question (at most 4 MB; fewer means the whole
    // file), the picture facts they give and the file's status as it was opened. The bytes
    // and facts lie in the last read the plug-in keeps, good until the next read, or in the
    // own storage here for a file too large to keep.
    struct HeaderRead {
        const std::vector<uint8_t>* bytes = nullptr;
        const lh::ImageFacts* facts = nullptr;
        struct stat status {};
        std::vector<uint8_t> ownBytes;
        lh::ImageFacts ownFacts;
    };

private:
    // The core's string and wide string, and with withTools its picture tools, asked of the
    // bound core once and kept; false when one cannot be had.
    bool KeepCoreObjects(bool withTools);
    // GetImageBlockInfoViaImport on the tree's request, whose placeable item the caller read.
    short AnswerViaImport(IOS_CB_LLArray* tree, void* request, bool wantPlaceable);
    void ReleaseCoreObjects();
    // IsImportablePictureType of the host's path, keeping what it read in header. With
    // folder (an open folder's descriptor, else -1) the file is opened by its name relative
    // to that folder. A raster file whose data stops before its format says it ends (a copy
    // cut short: lh::PictureDataIsWhole, on the file's last bytes, read from the file when
    // the leading bytes read are not all of it) is not importable.
    static short ImportableBytes(const std::string& path, int folder, HeaderRead& header);
    // Whether a file whose bytes a read format or import provider takes is placed as a
    // picture: what a request for the colour model alone answers. Whole files are told by the
    // facts of their bytes; a longer one is placed in the scratch document and asked.
    bool PlacesAsPicture(const std::string& file, bool whole, const lh::ImageFacts& facts);

    IOS_ApplicationHandler* mCore = nullptr;  // the core the kept objects came from
    IOS_String* mText = nullptr;
    IOS_WString* mPath = nullptr;
    IOS_PictureTools* mTools = nullptr;
    // A scratch document of the host's default content with a frame placed on its first
    // page for the file, made on first use and kept: kInvalidUID when it cannot be had. The
    // frame goes again with DropScratchFrame.
    lh::UID PlaceInScratch(const std::string& file);
    void DropScratchFrame(lh::UID frame);

    CSFilePathCache mPaths;
    CSFile mPathRoom;  // the storage of the last question's host path, lent to the next
    std::unique_ptr<lh::Database> mScratch;
    lh::UID mScratchLayer = 0;
    long mScratchObjects = 0;  // the scratch document's objects between places
    lh::PMRect mScratchBounds{};
};
