// IMAC_PictureTools.h — the picture-tools service (object identifier 41): picture bytes held
// in a handle written as a picture file through CMac_ImageHelp. The other conversions are not
// offered and say so.
#pragma once
#include "IOS_PictureTools.h"
#include "foundation/UZIM_Debug.h"

class IMAC_PictureTools : public IOS_PictureTools, public virtual CZIM_Debug {
public:
    IMAC_PictureTools() = default;
    ~IMAC_PictureTools() override = default;

    void Release() override;  // deletes the object
    // Writes all the bytes of data (the handle's own size; length is not read) as a picture
    // file of the format at path (a colon or POSIX path). 0; kZIMErr_ParamErr for a missing
    // argument; kZIMErr_NotFound when the bytes are no readable picture or the file cannot be
    // written.
    short ConvertToFile(IOS_Handle* data, long length, IOS_String* path, long format) override;
    // These do nothing here and answer 0: nothing is written or read.
    short ConvertToFile(IOS_String* source, IOS_String* dest, long format) override;
    short ConvertToHandle(IOS_Handle* source, long length, IOS_Handle* dest, long format) override;
    short ConvertToHandle(IOS_String* source, IOS_Handle* dest, long format) override;
    short ExtractPictureInformation(IOS_String* path) override;
    short GetPictureInformation(IOS_String* path) override;
};

// A new picture-tools object for the object factory; null when it cannot be made.
IOS_PictureTools* ZIM_NewPictureToolsObject();
