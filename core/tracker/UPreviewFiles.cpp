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

// The high and low halves of a full 64 x 64-bit product folded together: one multiply mixes
// every bit of both words into every bit of the result.
uint64_t Folded(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

constexpr uint64_t kSecrets[] = {0xA0761D6478BD642FULL, 0xE7037ED1A0B428DBULL, 0x8EBC6AF09C88C6E3ULL,
                                 0x589965CC75374CC3ULL, 0x1D8E4E27C47D124FULL, 0x9E3779B97F4A7C15ULL};

}  // namespace

// Two independent hashes of the bytes, sixteen at a time in one pass, each block folded into
// each hash by one full multiply: a preview is hashed whole for every picture shown (most of
// them known already), and the two together make a key that two different previews do not
// share.
CPreviewFiles::Key CPreviewFiles::KeyOf(const char* bytes, size_t size, long length)
{
    uint64_t h = kSecrets[4] ^ size;
    uint64_t g = kSecrets[5] + size;
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        uint64_t a, b;
        memcpy(&a, bytes + i, 8);
        memcpy(&b, bytes + i + 8, 8);
        h = Folded(a ^ kSecrets[0], b ^ h);
        g = Folded(b ^ kSecrets[2], a ^ g ^ kSecrets[3]);
    }
    // The last bytes, fewer than sixteen, with their count.
    uint64_t a = 0, b = 0;
    const size_t rest = size - i;
    memcpy(&a, bytes + i, rest < 8 ? rest : 8);
    if (rest > 8)
        memcpy(&b, bytes + i + 8, rest - 8);
    h = Folded(a ^ kSecrets[0], b ^ h ^ rest);
    g = Folded(b ^ kSecrets[2], a ^ g ^ kSecrets[3] ^ rest);
    Key key;
    key.words = Folded(h ^ kSecrets[1], kSecrets[4] ^ size);
    key.other = Folded(g ^ kSecrets[3], kSecrets[5] ^ size);
    key.size = size;
    key.length = length;
    return key;
}

CPreviewFiles::Key CPreviewFiles::KeyOfNext(const char* bytes, size_t size, long length)
{
    constexpr size_t kMostKept = size_t{1} << 16;
    if (mLastKept && size == mLastBytes.size() && length == mLastKey.length &&
        (size == 0 || memcmp(bytes, mLastBytes.data(), size) == 0))
        return mLastKey;
    mLastKey = KeyOf(bytes, size, length);
    mLastKept = size <= kMostKept;
    if (mLastKept)
        mLastBytes.assign(bytes, size);
    else
        std::string().swap(mLastBytes);
    return mLastKey;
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
    const Key key = KeyOfNext(data != nullptr ? data : "", static_cast<size_t>(size), length);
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
