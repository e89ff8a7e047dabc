// UOS_DlogItem_Uni_Picture.cpp — COS_DlogItem_Uni_Picture: the held picture and the hooks
// that make and free pictures.
#include "dialog/UOS_DlogItem_Uni_Picture.h"

#include "foundation/UString.h"

namespace {
// Keeps one picture per dialog item and makes, swaps and frees it through a single set of function
// pointers shared by all items. The path and resource setters turn their argument into a picture
// and hand it to the pointer setter, which takes ownership. The hooks are tested at each use, so a
// missing one yields a null picture.
ZIM_DlogPictureHooks gPictureHooks;
}

void ZIM_SetDlogPictureHooks(const ZIM_DlogPictureHooks& hooks)
{
    gPictureHooks = hooks;
}

const ZIM_DlogPictureHooks& ZIM_GetDlogPictureHooks()
{
    return gPictureHooks;
}

COS_DlogItem_Uni_Picture::COS_DlogItem_Uni_Picture(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo)
{
    if (gPictureHooks.fromPath != nullptr)
        mPicture = gPictureHooks.fromPath(const_cast<char*>(""));
}

COS_DlogItem_Uni_Picture::~COS_DlogItem_Uni_Picture()
{
    if (mPicture != nullptr && gPictureHooks.dispose != nullptr)
        gPictureHooks.dispose(mPicture);
    mPicture = nullptr;
}

short COS_DlogItem_Uni_Picture::WAPLoadItemDataOW()
{
    CString name;
    short err = ReadTitle(name);
    short resID = TranslatePictureName(name.Get());
    if (resID != 0)
        SetPicture(resID);
    return err;
}

void COS_DlogItem_Uni_Picture::SetPicture(COS_Picture* picture)
{
    Dirty();
    // Setting the picture already held must not dispose it, as it stays in use; it is still shown
    // and redrawn.
    if (picture != mPicture) {
        if (mPicture != nullptr && gPictureHooks.dispose != nullptr)
            gPictureHooks.dispose(mPicture);
        mPicture = picture;
    }
    SetPictureOW();
    InvalOW();
}

void COS_DlogItem_Uni_Picture::SetPicture(char* path)
{
    SetPicture(gPictureHooks.fromPath != nullptr ? gPictureHooks.fromPath(path) : nullptr);
}

void COS_DlogItem_Uni_Picture::SetPicture(short resID)
{
    SetPicture(gPictureHooks.fromResource != nullptr ? gPictureHooks.fromResource(resID) : nullptr);
}
