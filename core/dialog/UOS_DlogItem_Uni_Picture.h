// UOS_DlogItem_Uni_Picture.h — COS_DlogItem_Uni_Picture, the picture item, which owns the
// picture it shows (one at a time).
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class COS_Picture;

// How the dialog layer makes and frees pictures: installed by the layer that has the picture
// holder. Without hooks no picture is made from a path or resource, and a held picture cannot
// be freed (so none can be handed in).
struct ZIM_DlogPictureHooks {
    COS_Picture* (*fromPath)(char* path) = nullptr;      // a picture file; null when not made
    COS_Picture* (*fromResource)(short resID) = nullptr;  // a 'PICT' resource; null when not made
    void (*dispose)(COS_Picture* picture) = nullptr;
};
void ZIM_SetDlogPictureHooks(const ZIM_DlogPictureHooks& hooks);
const ZIM_DlogPictureHooks& ZIM_GetDlogPictureHooks();

class COS_DlogItem_Uni_Picture : public COS_DlogItem_Uni {
public:
    // Starts with the (empty) picture of the path "".
    COS_DlogItem_Uni_Picture(COS_Dlog* dialog, long itemNo);
    ~COS_DlogItem_Uni_Picture() override;

    virtual void SetPictureOW() {}  // shows the held picture

    // The title read as a picture name; a name the application translates into a resource
    // id is shown. The title read's code.
    short WAPLoadItemDataOW() override;

    // Marks the dialog changed, frees the held picture, holds picture, shows it and redraws.
    void SetPicture(COS_Picture* picture);
    void SetPicture(char* path);
    void SetPicture(short resID);
    COS_Picture* GetPicture() { return mPicture; }

protected:
    COS_Picture* mPicture = nullptr;
};
