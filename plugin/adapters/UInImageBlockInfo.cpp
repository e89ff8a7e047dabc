// UInImageBlockInfo.cpp — CInImageBlockInfo: the routes of the image-information request and
// the importable-file test.
#include "InImageBlockInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CSFile.h"
#include "IOS_CB_LLArray.h"
#include "IOS_Handle.h"
#include "IOS_PictureTools.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "InCoreObject.h"
#include "InPictureBox.h"
#include "InPictureGeometry.h"
#include "InPictureInfo.h"
#include "QMExtensions.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"

namespace {

constexpr short kNoTree = 29002;
constexpr short kNotSupported = 29007;
// Leading bytes of a file that the read formats and import providers look at.
constexpr size_t kHeaderBytes = 4u * 1024u * 1024u;
// The picture tools' information items.
enum : long {
    kToolsPixelHeight = 101,
    kToolsPixelWidth = 102,
    kToolsResolutionText = 103,
    kToolsColorModel = 104,
    kToolsFormat = 105,
};

// The host file of the core's colon path into file.path; empty when it names none.
void PathInto(IOS_WString* path, CSFilePathCache& paths, CSFile& file)
{
    const unsigned short* units = path == nullptr ? nullptr : path->Get();
    if (units == nullptr) {
        file.path.clear();
        return;
    }
    const size_t length = static_cast<size_t>(std::max(0L, path->Len()));
    if (!paths.ToSysFile(reinterpret_cast<const char16_t*>(units), length, file))
        file.path.clear();
}

std::string PathOf(IOS_WString* path, CSFilePathCache& paths)
{
    CSFile file;
    PathInto(path, paths, file);
    return std::move(file.path);
}

// Lends a kept path's storage to a question and takes it back when the question ends, so
// that the paths of many questions are made in one block rather than one each.
class LentPath {
public:
    explicit LentPath(CSFile& kept) : mKept(kept) { mFile.path.swap(kept.path); }
    ~LentPath() { mKept.path.swap(mFile.path); }
    LentPath(const LentPath&) = delete;
    LentPath& operator=(const LentPath&) = delete;
    CSFile& File() { return mFile; }

private:
    CSFile& mKept;
    CSFile mFile;
};

// The file's name in its folder, for an open relative to the folder's descriptor.
const char* NameInFolder(const std::string& path)
{
    return path.c_str() + path.rfind('/') + 1;
}

// Reads the file's leading bytes; its status, taken when it was opened, goes to facts. With
// a folder's descriptor the file is opened by its name in that folder.
bool ReadHeader(const std::string& path, int folder, std::vector<uint8_t>& bytes, struct stat& facts)
{
    // Opened without waiting, which a regular file does not notice, and read by plain calls:
    // a search asks this of every candidate, and a stream's buffer and its read to find the
    // end cost more than the few bytes of most pictures.
    int fd = folder >= 0 ? QMOpenRegularFileAt(folder, NameInFolder(path), O_RDONLY | O_NONBLOCK, &facts)
                         : QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK, &facts);
    if (fd < 0)
        return false;
    // Sized by the file, not by the limit: most pictures are far smaller than the limit, and
    // zeroing megabytes for every candidate of a search cost more than the search itself.
    bool ok = facts.st_size >= 0;
    if (ok) {
        bytes.resize(std::min(kHeaderBytes, static_cast<size_t>(facts.st_size)));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    close(fd);
    return ok;
}

// Reads the last bytes of a file of `size` bytes (up to lh::kPictureTailBytes), opened as
// ReadHeader opens it. False when it cannot be opened or read.
bool ReadTail(const std::string& path, int folder, uint64_t size, std::vector<uint8_t>& tail)
{
    struct stat status;
    int fd = folder >= 0 ? QMOpenRegularFileAt(folder, NameInFolder(path), O_RDONLY | O_NONBLOCK, &status)
                         : QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK, &status);
    if (fd < 0)
        return false;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(size, lh::kPictureTailBytes));
    tail.resize(length);
    size_t got = 0;
    while (got < length) {
        ssize_t n = pread(fd, tail.data() + got, length - got, static_cast<off_t>(size - length + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    tail.resize(got);
    return got == length;
}

// Whether the raster picture whose leading bytes header holds has all its data: its last
// bytes, where the check needs them, are among those when they are the whole file, else
// read from it.
bool RasterDataIsWhole(const std::string& path, int folder, const CInImageBlockInfo::HeaderRead& header)
{
    const std::vector<uint8_t>& bytes = *header.bytes;
    const uint64_t size = static_cast<uint64_t>(header.status.st_size);
    if (bytes.size() == size || !lh::PictureEndIsInTail(bytes.data(), bytes.size())) {
        const size_t length = bytes.size() == size ? std::min(bytes.size(), lh::kPictureTailBytes) : 0;
        return lh::PictureDataIsWhole(bytes.data(), bytes.size(), bytes.data() + bytes.size() - length, length, size);
    }
    std::vector<uint8_t> tail;
    return ReadTail(path, folder, size, tail) && lh::PictureDataIsWhole(bytes.data(), bytes.size(), tail.data(), tail.size(), size);
}

// The last file whose leading bytes were read, with its status as it was opened. A disk
// search asks whether a file reads as a picture and then, at once, for its facts: the second
// question takes the bytes of the first while the file's status shows the same file,
// unchanged (lh::SameFileStatus).
struct LastRead {
    std::string path;
    struct stat status {};
    std::vector<uint8_t> bytes;
    lh::ImageFacts facts;  // what the bytes give
};
// Files above this are read again rather than kept.
constexpr size_t kKeptBytes = 1u << 20;

LastRead& Last()
{
    static LastRead last;
    return last;
}

// ReadHeader and the facts of the bytes, answered from the last read when it read this very
// file as it is now (its status taken relative to the folder when one is given). The bytes
// and facts are handed where they lie: in the last read, which a fresh read of a file no
// larger than it keeps goes straight into, else in the caller's own storage.
bool ReadHeaderOnce(const std::string& path, int folder, CInImageBlockInfo::HeaderRead& read)
{
    LastRead& last = Last();
    struct stat now;
    if (!last.path.empty() && last.path == path &&
        (folder >= 0 ? QMFileStatusAt(folder, NameInFolder(path), &now) : QMFileStatusAt(AT_FDCWD, path.c_str(), &now)) == 0 &&
        lh::SameFileStatus(now, last.status)) {
        read.bytes = &last.bytes;
        read.facts = &last.facts;
        read.status = now;
        return true;
    }
    last.path.clear();
    if (!ReadHeader(path, folder, last.bytes, read.status))
        return false;
    if (last.bytes.size() > kKeptBytes) {
        // Too large to keep: the caller's storage takes the bytes, and the last read gives
        // back its room.
        read.ownBytes.swap(last.bytes);
        std::vector<uint8_t>().swap(last.bytes);
        read.ownFacts = lh::ProbeImageBytes(read.ownBytes.data(), read.ownBytes.size());
        read.bytes = &read.ownBytes;
        read.facts = &read.ownFacts;
        return true;
    }
    last.facts = lh::ProbeImageBytes(last.bytes.data(), last.bytes.size());
    last.path = path;
    last.status = read.status;
    read.bytes = &last.bytes;
    read.facts = &last.facts;
    return true;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The number that the picture tools' text of item `id` holds; 0 without the item.
long NumberItem(IOS_CB_LLArray* info, long id, IOS_String* text, bool* present = nullptr)
{
    bool found = info->GetAsCString(nullptr, id, text) == 1;
    if (present != nullptr)
        *present = found;
    if (!found || text->Get() == nullptr)
        return 0;
    return static_cast<long>(lh::HostString::FromSystem(text->Get()).GetAsNumber());
}

bool InformationIsEmpty(IOS_CB_LLArray* info)
{
    for (long id = kToolsPixelHeight; id <= kToolsFormat; ++id)
        if (info->Exist(nullptr, id))
            return false;
    return true;
}

}  // namespace

namespace {
CInImageBlockInfo* gShared = nullptr;  // the object the layout helpers share
long gHolders = 0;                     // how many hold it
}  // namespace

CInImageBlockInfo::~CInImageBlockInfo()
{
    ReleaseCoreObjects();
}

bool CInImageBlockInfo::KeepCoreObjects(bool withTools)
{
    IOS_ApplicationHandler* core = inGetCoreHandler();
    if (core != mCore) {
        ReleaseCoreObjects();
        mCore = core;
    }
    if (mCore == nullptr)
        return false;
    if (mText == nullptr)
        mText = static_cast<IOS_String*>(mCore->AppCreateObject(kZIMObjString, nullptr));
    if (mPath == nullptr)
        mPath = static_cast<IOS_WString*>(mCore->AppCreateObject(kZIMObjWString, nullptr));
    if (mTools == nullptr && withTools)
        mTools = static_cast<IOS_PictureTools*>(mCore->AppCreateObject(kZIMObjPictureTools, nullptr));
    return mText != nullptr && mPath != nullptr && (mTools != nullptr || !withTools);
}

void CInImageBlockInfo::ReleaseCoreObjects()
{
    // Objects of a core that is gone went with its code: only the bound core's, or those of
    // the core whose takedown ends this object, are handed back.
    if (mCore != nullptr && (mCore == inGetCoreHandler() || mCore == inGetRetiringCore())) {
        if (mText != nullptr)
            mText->Release();
        if (mPath != nullptr)
            mPath->Release();
        if (mTools != nullptr)
            mTools->Release();
    }
    mText = nullptr;
    mPath = nullptr;
    mTools = nullptr;
    mCore = nullptr;
}

short CInImageBlockInfo::GetImageBlockInfo(IOS_CB_LLArray* tree, lh::LinkFolders* folders)
{
    if (tree == nullptr)
        return kNoTree;
    void* request = tree->GetArray(nullptr, kImageInfoRequest);
    if (request == nullptr)
        return kNotSupported;
    long box = tree->GetValueInt32(request, kImageInfoBox, 0);
    if (box != 0)
        return GetImageInfoFromPictureBox(box, tree, folders);
    if (!tree->Exist(request, kImageInfoFilePath))
        return kNotSupported;
    // Whether the host can place a file is the import's to tell, not the picture tools'.
    const bool wantPlaceable = tree->GetValueInt32(request, kImageInfoWantPlaceable, 0) == 1;
    if (wantPlaceable || GetImageInfoViaPictureTools(tree) != 0)
        return AnswerViaImport(tree, request, wantPlaceable);
    return 0;
}

short CInImageBlockInfo::GetImageInfoFromPictureBox(long box, IOS_CB_LLArray* tree, lh::LinkFolders* folders)
{
    CInPictureBox picture;
    picture.Initalize(box);
    return picture.GetImageBlockInfo(tree, folders);
}

short CInImageBlockInfo::GetImageInfoViaPictureTools(IOS_CB_LLArray* tree)
{
    void* request = tree == nullptr ? nullptr : tree->GetArray(nullptr, kImageInfoRequest);
    void* answer = request == nullptr ? nullptr : tree->GetArray(nullptr, kImageInfoAnswer);
    if (request == nullptr || answer == nullptr)
        return kNotSupported;
    if (!KeepCoreObjects(true))
        return -1;
    IOS_String* text = mText;
    IOS_WString* path = mPath;
    IOS_PictureTools* tools = mTools;
    if (tree->GetAsCWString(request, kImageInfoFilePath, path) != 1)
        return -1;
    text->Set(path->GetASCII());
    short result = tools->ExtractPictureInformation(text);
    if (result == 0) {
        text->SetNil();
        result = tools->GetPictureInformation(text);
    }
    if (result != 0)
        return result;

    auto wanted = [&](long id) { return tree->GetValueInt32(request, id, 0) == 1; };
    // Tools that wrote no information answer nothing: the import route answers then. An
    // empty text holds none, and no container is made to read it (a search asks this of
    // every candidate).
    bool factsWanted = false;
    for (long id = kImageInfoWantResolution; id <= kImageInfoWantWidth; ++id)
        factsWanted = factsWanted || wanted(id);
    if (factsWanted && (text->Get() == nullptr || text->Get()[0] == '\0'))
        return -1;
    CInCoreObject<IOS_CB_LLArray> info(kZIMObjCB_LLArray);
    if (!info)
        return -1;
    if ((result = info->ImportXml(nullptr, text)) != 0)
        return result;
    if (factsWanted && InformationIsEmpty(info.Get()))
        return -1;
    if (wanted(kImageInfoWantResolution)) {
        bool present = false;
        long resolution = NumberItem(info.Get(), kToolsResolutionText, text, &present);
        if (!present)
            return -1;
        tree->SetValueInt32(answer, kImageInfoResolution, resolution);
    }
    if (wanted(kInRequestFormat))
        tree->SetValueInt32(answer, kImageInfoFormat, info->GetValueInt32(nullptr, kToolsFormat, 0));
    if (wanted(kInRequestColorModel))
        tree->SetValueInt32(answer, kImageInfoModel, info->GetValueInt32(nullptr, kToolsColorModel, 0));
    const struct {
        long item;
        long pixels;
    } lengths[] = {{kImageInfoHeight, kToolsPixelHeight}, {kImageInfoWidth, kToolsPixelWidth}};
    for (const auto& length : lengths) {
        if (!wanted(length.item))
            continue;
        long pixels = info->GetValueInt32(nullptr, length.pixels, 0);
        long resolution = NumberItem(info.Get(), kToolsResolutionText, text);
        inSetMillimetreAnswer(tree, answer, length.item, resolution, pixels);
    }
    if (!wanted(kImageInfoWantPreview))
        return 0;
    // The preview's handle is made only when one is asked for: a search asks this of every
    // candidate without one.
    CInCoreObject<IOS_Handle> preview(kZIMObjHandle);
    if (!preview)
        return -1;
    text->Set(path->GetASCII());
    result = tools->ConvertToHandle(text, preview.Get(), 4);
    if (result != 0)
        return result;
    // An empty conversion is no preview: the import route makes one.
    if (preview->GetSize() <= 0)
        return -1;
    if (tree->SetIOS_Handle(answer, kImageInfoPreview, preview.Get()) != 1)
        return -1;
    tree->SetValueInt32(answer, kInAnswerPreviewKind, 4);
    return 0;
}

short CInImageBlockInfo::GetImageBlockInfoViaImport(IOS_CB_LLArray* tree)
{
    void* request = tree == nullptr ? nullptr : tree->GetArray(nullptr, kImageInfoRequest);
    if (request == nullptr)
        return kNotSupported;
    return AnswerViaImport(tree, request, tree->Exist(request, kImageInfoWantPlaceable) &&
                                              tree->GetValueInt32(request, kImageInfoWantPlaceable, 0) == 1);
}

short CInImageBlockInfo::AnswerViaImport(IOS_CB_LLArray* tree, void* request, bool wantPlaceable)
{
    if (!KeepCoreObjects(false) || tree->GetAsCWString(request, kImageInfoFilePath, mPath) != 1)
        return -1;
    LentPath lent(mPathRoom);
    PathInto(mPath, mPaths, lent.File());
    const std::string& file = lent.File().path;
    // What the request asks, each item read once: a search and a choice ask this of every
    // file, and most items are not there (a look for an item costs less than a read of one).
    auto wanted = [tree, request](long id) { return tree->Exist(request, id) && tree->GetValueInt32(request, id, 0) == 1; };
    const int folder = tree->Exist(request, kImageInfoFolder) ? static_cast<int>(tree->GetValueInt32(request, kImageInfoFolder, -1)) : -1;
    const bool wantPreview = wanted(kImageInfoWantPreview);
    // A file read whole has its facts kept below: where they go is asked for while it is read.
    lh::PrefetchFileFacts(file);
    HeaderRead header;
    short importable = ImportableBytes(file, folder, header);
    if (importable != 0)
        return importable;
    const std::vector<uint8_t>& bytes = *header.bytes;
    const lh::ImageFacts& facts = *header.facts;
    const struct stat& status = header.status;
    const bool whole = bytes.size() < kHeaderBytes;
    // The answer's sub-array, looked up once for the parts below that write into it.
    void* answer = nullptr;
    auto answerArray = [&]() {
        if (answer == nullptr)
            answer = tree->GetArray(nullptr, kImageInfoAnswer);
        return answer;
    };
    // Whether the file places as a picture, asked with the rest: a file that does not is
    // answered with nothing more.
    if (wantPlaceable) {
        if (answerArray() == nullptr)
            return kNotSupported;
        if (!PlacesAsPicture(file, whole, facts))
            return -1;
        tree->SetValueInt32(answer, kImageInfoPlaceable, 1);
    }
    // A picture read whole is one the user may relink a box to next (the choice reads the file it
    // takes): the relink takes these facts after one status call shows the file unchanged,
    // rather than opening and reading it again.
    if (whole && static_cast<uint64_t>(status.st_size) == bytes.size())
        lh::RememberFileFacts(file, static_cast<int64_t>(bytes.size()),
                              static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec, facts);
    // The file's date from the status its read took: the caller needs no look of its own.
    if (wanted(kImageInfoWantFileDate)) {
        if (answerArray() == nullptr)
            return kNotSupported;
        const UTCDateTime date = QMUTCDateOfPosixTime(status.st_mtim);
        tree->SetValueInt32(answer, kImageInfoFileDateHigh, date.highSeconds);
        tree->SetValueInt32(answer, kImageInfoFileDateLow, static_cast<int32_t>(date.lowSeconds));
        tree->SetValueInt32(answer, kImageInfoFileDateFraction, date.fraction);
    }
    // A question that asks only whether the file places (and its date) has its answer: no
    // frame is placed for facts nobody asked for.
    if (wantPlaceable && !wantPreview) {
        bool factsWanted = false;
        for (long id = kImageInfoWantResolution; id <= kImageInfoWantWidth && !factsWanted; ++id)
            factsWanted = wanted(id);
        if (!factsWanted)
            return 0;
    }
    // The facts of a placed picture are those its file's bytes give. With every byte of the
    // file at hand they are read here, with no frame placed for them; a preview is drawn from
    // a placed picture, and a file longer than the bytes read is left to the host's own read.
    if (whole && !wantPreview) {
        if (answerArray() == nullptr)
            return kNotSupported;
        return inAnswerPictureFacts(tree, request, answer,
                                    [&facts](long kind, long* value) { return inPictureFact(facts, kind, value); });
    }
    // A scratch document of the host's default content: the question leaves the user's
    // documents as they are and needs none to be open. The place takes the bytes just read
    // (or found unchanged) as the file's, without looking at the file again.
    lh::UID frame = lh::kInvalidUID;
    {
        lh::HandedFileBytes handed(file, status, bytes, &facts);
        frame = PlaceInScratch(file);
    }
    if (frame == lh::kInvalidUID)
        return -1;
    // The picture placed from the file has the facts of the file's bytes, and its preview is
    // drawn from them: with every byte at hand they are not read from the file again.
    CInPictureInfo picture({mScratch.get(), frame});
    short result = whole ? picture.GetImageBlockInfo(tree, &facts, &bytes) : picture.GetImageBlockInfo(tree);
    DropScratchFrame(frame);
    return result;
}

bool CInImageBlockInfo::PlacesAsPicture(const std::string& file, bool whole, const lh::ImageFacts& facts)
{
    long model = 0;
    if (whole)
        return inPictureFact(facts, kInPictureInfoColorModel, &model) == 0;
    const lh::UID frame = PlaceInScratch(file);
    if (frame == lh::kInvalidUID)
        return false;
    CInPictureInfo picture({mScratch.get(), frame});
    const bool placeable = picture.GetPictureInfo(kInPictureInfoColorModel, &model) == 0;
    DropScratchFrame(frame);
    return placeable;
}

lh::UID CInImageBlockInfo::PlaceInScratch(const std::string& file)
{
    if (mScratch == nullptr) {
        std::unique_ptr<lh::Database> scratch(new (std::nothrow) lh::Database());
        if (scratch == nullptr)
            return lh::kInvalidUID;
        lh::InitNewDocument(*scratch);
        // Each place's frame, picture and link are made and dropped again: the journals
        // record only the objects that were there before, the few a place changes.
        scratch->SetJournalsTakeNewObjectsByRange(true);
        mScratchObjects = scratch->ObjectCount();
        std::vector<lh::UID> pages = lh::AllPages(*scratch);
        if (pages.empty() || scratch->Root().layers.empty())
            return lh::kInvalidUID;
        lh::UID spread = lh::GetSpread(*scratch, pages.front());
        mScratchLayer = lh::SpreadLayerOf(*scratch, spread, scratch->Root().layers.front());
        lh::PMRect page = lh::PageBounds(*scratch, pages.front());
        mScratchBounds = lh::PMRect{page.left + 10, page.top + 10, page.left + 30, page.top + 30};
        mScratch = std::move(scratch);
    }
    // The place and whatever is asked of the frame after it are kept in a journal of the
    // scratch document's own, which the drop rolls back: nobody undoes in this document, so
    // it keeps no history, and the journal holds only the state of the few objects the place
    // changed before it (the command's own journal ends into it).
    mScratch->BeginJournal();
    const lh::UID frame = lh::PlaceFileInFrame(*mScratch, file, mScratchLayer, mScratchBounds);
    if (frame == lh::kInvalidUID)
        mScratch->RollBackJournal();
    return frame;
}

void CInImageBlockInfo::DropScratchFrame(lh::UID frame)
{
    // The journal the place began in is rolled back: the document returns to what it was
    // before, its next UID included, so that the next place's objects take the same UIDs and
    // lie where these lay. A document that still holds the frame, a journal or objects it did
    // not hold before is not used again.
    if (mScratch == nullptr)
        return;
    mScratch->RollBackJournal();
    if (mScratch->Exists(frame) || mScratch->JournalDepth() != 0 || mScratch->ObjectCount() != mScratchObjects)
        mScratch.reset();
}

CInImageBlockInfo* CInImageBlockInfo::Acquire()
{
    if (gShared == nullptr)
        gShared = new (std::nothrow) CInImageBlockInfo();
    if (gShared != nullptr)
        ++gHolders;
    return gShared;
}

void CInImageBlockInfo::Drop(CInImageBlockInfo* shared)
{
    if (shared == nullptr || shared != gShared || --gHolders > 0)
        return;
    gShared = nullptr;
    delete shared;
}

short CInImageBlockInfo::IsImportablePictureType(IOS_WString* path)
{
    CSFilePathCache paths;
    return IsImportablePictureType(PathOf(path, paths));
}

short CInImageBlockInfo::IsImportablePictureType(const std::string& path)
{
    HeaderRead header;
    return ImportableBytes(path, -1, header);
}

short CInImageBlockInfo::ImportableBytes(const std::string& path, int folder, HeaderRead& header)
{
    if (path.empty() || !ReadHeaderOnce(path, folder, header))
        return -1;
    const std::vector<uint8_t>& bytes = *header.bytes;
    const lh::ImageFacts& facts = *header.facts;
    // A read format takes the bytes when they read as a raster picture of a known format,
    // and its data is all there.
    if (facts.known && facts.formatClass != 0)
        return RasterDataIsWhole(path, folder, header) ? 0 : -1;
    for (const lh::ImportProvider* provider : lh::ImportProviders()) {
        if (provider == nullptr)
            return -1;
        bool vector = false;
        for (const std::string& format : provider->FormatNames()) {
            std::string upper = Upper(format);
            vector = vector || upper.find("EPS") != std::string::npos || upper.find("PDF") != std::string::npos;
        }
        if (vector && provider->CanImportThisStream(bytes.data(), bytes.size()) == lh::kImportCan)
            return 0;
    }
    return -1;
}
