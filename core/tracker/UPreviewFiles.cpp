// UPreviewFiles.cpp — one preview file per distinct preview: the files of the main window's
// rows, found by the preview bytes that made them.
#include "tracker/UPreviewFiles.h"

#include <cstring>

#include "IOS_Handle.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureTools.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "tracker/InXP_Owned.h"
#include "tracker/UPictureArray.h"
#include "tracker/UQuillmoorMain.h"

namespace {

uint64_t Mixed(uint64_t h, uint64_t word)
{
    h ^= word * 0xBF58476D1CE4E5B9ULL;
    return ((h << 27) | (h >> 37)) * 0x94D049BB133111EBULL;
}

uint64_t OtherMixed(uint64_t h, uint64_t word)
{
    h = (h ^ word) * 0x9FB21C651E98DF25ULL;
    return ((h << 31) | (h >> 33)) ^ (h >> 29);
}

uint64_t Finished(uint64_t h)
{
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ULL;
    return h ^ (h >> 32);
}

}  // namespace

// Two independent hashes of the bytes, taken eight at a time in one pass: a preview is hashed
// whole for every picture shown, and a byte-wise loop cost more than writing the file; the
// two together make a key that two different previews do not share.
CPreviewFiles::Key CPreviewFiles::KeyOf(const char* bytes, size_t size, long length)
{
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
    uint64_t g = 0xC2B2AE3D27D4EB4FULL + size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        memcpy(&word, bytes + i, 8);
        h = Mixed(h, word);
        g = OtherMixed(g, word);
    }
    uint64_t tail = 0;
    memcpy(&tail, bytes + i, size - i);
    h = Mixed(h, tail);
    g = OtherMixed(g, tail ^ 0xFF51AFD7ED558CCDULL);
    Key key;
    key.words = h ^ (h >> 31);
    key.other = Finished(g);
    key.size = size;
    key.length = length;
    return key;
}

ZIMErr CPreviewFiles::FileFor(CB_LLArray* answer, CString& folder, CString& path)
{
    if (answer == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    if (folder.Len() == 0) {
        path.SetNil();
        return ZIM_Fail(kZIMErr_NoPreview);
    }
    // The preview is hashed where the answer holds it: most previews are known already, and
    // a copy of each cost an allocation and the bytes once more. The blob is left locked or
    // not as it was found.
    CX_SStreamHandle* payload = answer->GetAsCStreamHandle(kImageInfoPreview);
    CStreamHandle* blob = payload != nullptr ? payload->Get() : nullptr;
    const bool hasBytes = blob != nullptr && blob->Get_OS_Handle() != nullptr && blob->GetSize() > 0;
    const bool wasLocked = hasBytes && blob->IsLocked() != 0;
    const char* data = hasBytes ? blob->Get_OS_Ptr() : nullptr;
    struct Relock {
        CStreamHandle* blob;
        bool unlock;
        ~Relock()
        {
            if (unlock)
                blob->Unlock();
        }
    } relock{blob, data != nullptr && !wasLocked};
    const long size = data != nullptr ? blob->GetSize() : 0;
    const long length = answer->GetValue<long>(kImageInfoPreviewLength, 0L);
    const Key key = KeyOf(data != nullptr ? data : "", static_cast<size_t>(size), length);
    auto known = mFiles.find(key);
    if (known != mFiles.end() && known->second.folder == folder.Get()) {
        path.Set(const_cast<char*>(known->second.path.c_str()));
        return 0;
    }

    // The picture tools are needed only to write a preview not written yet: most previews of
    // a search are those of pictures shown before.
    InXP_Owned<IOS_PictureTools> tools = InXP_Make<IOS_PictureTools>(kZIMObjPictureTools);
    InXP_Owned<IOS_Handle> handle = InXP_Make<IOS_Handle>(kZIMObjHandle);
    if (tools == nullptr || handle == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    if (ZIM_GenerateTmpFileName(folder.Get(), path, const_cast<char*>(kPicPreviewPrefix)) != 0) {
        path.SetNil();
        return ZIM_Fail(kZIMErr_NoPreview);
    }
    if (data != nullptr)
        handle->SetBytes(const_cast<char*>(data), size, 0);
    if (tools->ConvertToFile(handle.get(), length, &path, kPictureExportPreview) != 0) {
        // The name was reserved by an empty file: it goes with the failed preview.
        ZIM_FileDelete(path.Get());
        path.SetNil();
    } else {
        ++mWritten;
    }
    mFiles[key] = File{folder.Get(), path.Len() != 0 ? path.Get() : ""};
    return 0;
}

CString& CPreviewFiles::FolderIn(const char* temporary)
{
    if (temporary == nullptr)
        temporary = "";
    if (!mFolderMade || mTemporary != temporary) {
        mTemporary = temporary;
        mFolder.Set(const_cast<char*>(temporary));
        mFolder.Add(const_cast<char*>(":"));
        mFolder.Add(const_cast<char*>(kQMVPreviewFolderName));
        mFolderMade = true;
    }
    return mFolder;
}

ZIMErr QM_PreviewFileFor(CB_LLArray* answer, CString& path)
{
    CQuillmoorMain* product = QM_Product();
    CPreviewFiles* files = product != nullptr ? product->GetPreviewFiles() : nullptr;
    if (files == nullptr) {
        path.SetNil();
        return ZIM_Fail(kZIMErr_NoPreview);
    }
    return files->FileFor(answer, files->FolderIn(product->GetTemporaryFolder().Get()), path);
}

void QM_ForgetPreviewFiles()
{
    CQuillmoorMain* product = QM_Product();
    if (CPreviewFiles* files = product != nullptr ? product->GetPreviewFiles() : nullptr)
        files->Forget();
}
