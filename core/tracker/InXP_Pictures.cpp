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

// The flags of a load: embed when asked, and the master-page bit for mode 1. Every load has
// just found its file there, and says so: the host then does not look again before its own
// load, which refuses a file gone since.
long LoadFlags(bool embed, short mode)
{
    long flags = kLoadPictureFileThere | (embed ? static_cast<long>(kLoadPictureEmbed) : 0L);
    if (mode == 1)
        flags |= kLoadPictureMasterPage;
    return flags;
}

// A wide path names a file only when something is there and it is not a folder: one status
// call, as the relink asks this for every box it loads.
bool FileThereW(CWString& path)
{
    return IMAC_KindOfPath(path.GetIOS_WString()) == kIMAC_PathFile;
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

// The wide loads: the existence test before any host object is made, so a missing file
// costs the host nothing.
long LoadWide(long box, unsigned short* path, short mode, short embedFlag, bool fromState)
{
    CWString wide(path);
    if (!FileThereW(wide))
        return kZIMErr_NotFound;
    BoundPictureBox picture(box);
    if (picture.Missing())
        return kZIMErr_NotFound;
    bool embed = fromState ? picture->GetPictureState() == kPictureStateEmbedded : embedFlag == 1;
    return picture->LoadPictureW(wide.GetIOS_WString(), LoadFlags(embed, mode));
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
    return picture->IsPictureEmbedded() == 1 ? 1 : 0;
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
    if (picture.Missing())
        return kZIMErr_NotFound;
    CWString own;
    short result = picture->GetPicturePathW(own.GetIOS_WString());
    if (result == 0)
        path.Set(own);
    return result;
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
