// InXP_Pictures.cpp — the layout access functions of picture boxes: state, path, loading.
#include "IOS_PictureBox.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/IMAC_FileSystem.h"
#include "tracker/InXP_Functions.h"
#include "tracker/InXP_Object.h"

namespace {

// The flags of a load: embed when asked, and the master-page bit for mode 1.
long LoadFlags(bool embed, short mode)
{
    long flags = embed ? static_cast<long>(kLoadPictureEmbed) : 0L;
    if (mode == 1)
        flags |= kLoadPictureMasterPage;
    return flags;
}

// A picture box bound to the box, or none.
class BoundPictureBox : public InXP_Object<IOS_PictureBox> {
public:
    explicit BoundPictureBox(long box) : InXP_Object<IOS_PictureBox>(kZIMObjPictureBox)
    {
        if (!Missing())
            (*this)->Initalize(box);
    }
};

// The load of a wide path through a picture box bound to the box already.
long LoadBoundWide(IOS_PictureBox* picture, CWString& path, short mode, short embedFlag, bool fromState)
{
    if (picture == nullptr)
        return kZIMErr_NotFound;
    bool embed = fromState ? picture->GetPictureState() == kPictureStateEmbedded : embedFlag == 1;
    return picture->LoadPictureW(path.GetIOS_WString(), LoadFlags(embed, mode));
}

// The wide loads. The path is looked at before anything else: where no file is (nothing, or
// a folder) the answer is kZIMErr_NotFound and the host is not asked for the box, its state
// or a load.
long LoadWide(long box, CWString& path, short mode, short embedFlag, bool fromState)
{
    if (!InXP_PictureFileThereW(path))
        return kZIMErr_NotFound;
    BoundPictureBox picture(box);
    return LoadBoundWide(picture.get(), path, mode, embedFlag, fromState);
}

long LoadWide(long box, unsigned short* path, short mode, short embedFlag, bool fromState)
{
    if (path == nullptr)
        return kZIMErr_NotFound;
    CWString wide(path);
    return LoadWide(box, wide, mode, embedFlag, fromState);
}

}  // namespace

long InXP_GetPictureState(long box, long* state)
{
    BoundPictureBox picture(box);
    long value = picture.Missing() ? 0 : picture->GetPictureState();
    if (state != nullptr)
        *state = value;
    return picture.Missing() ? kZIMErr_NotFound : 0;
}

long InXP_IsPictureEmbedded(long box)
{
    BoundPictureBox picture(box);
    if (picture.Missing())
        return 0;
    return picture->GetPictureState() == kPictureStateEmbedded ? 1 : 0;
}

long InXP_GetPicturePath(long box, CString& path)
{
    BoundPictureBox picture(box);
    if (picture.Missing())
        return kZIMErr_NotFound;
    char buffer[kPicturePathBufferSize] = {};
    short result = picture->GetPicturePath(buffer, kPicturePathBufferSize);
    if (result == 0) {
        buffer[kPicturePathBufferSize - 1] = 0;  // a host that filled the buffer to its end
        path.Set(buffer);
    }
    return result;
}

long InXP_GetPicturePathW(long box, CWString& path)
{
    BoundPictureBox picture(box);
    return InXP_GetPicturePathW(picture.get(), path);
}

long InXP_GetPicturePathW(IOS_PictureBox* bound, CWString& path)
{
    if (bound == nullptr)
        return kZIMErr_NotFound;
    // Straight into the caller's string: the host sets it only when it has a path to give.
    return bound->GetPicturePathW(path.GetIOS_WString());
}

long InXP_LoadPicture(long box, char* path, short mode)
{
    if (path == nullptr || ZIM_FileExist(path) != 1)
        return kZIMErr_NotFound;
    BoundPictureBox picture(box);
    if (picture.Missing())
        return kZIMErr_NotFound;
    bool embedded = picture->GetPictureState() == kPictureStateEmbedded;
    return picture->LoadPicture(path, LoadFlags(embedded, mode));
}

long InXP_LoadPictureW(long box, unsigned short* path, short mode)
{
    return LoadWide(box, path, mode, 0, true);
}

long InXP_LoadPictureWithEmbeddedFlagW(long box, unsigned short* path, short mode, short embed)
{
    return LoadWide(box, path, mode, embed, false);
}

long InXP_LoadPictureWithEmbeddedFlagW(long box, CWString& path, short mode, short embed)
{
    return LoadWide(box, path, mode, embed, false);
}

bool InXP_PictureFileThereW(CWString& path)
{
    // A wide path names a file to load only when something is there and it is not a folder.
    return IMAC_KindOfPath(path.GetIOS_WString()) == kIMAC_PathFile;
}

long InXP_LoadPictureWithEmbeddedFlagW(IOS_PictureBox* bound, CWString& path, short mode, short embed)
{
    return LoadBoundWide(bound, path, mode, embed, false);
}
