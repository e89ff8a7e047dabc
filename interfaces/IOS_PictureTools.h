// IOS_PictureTools.h — picture conversions (object identifier 41): picture bytes held in a
// handle written out as a picture file. Core and hosts include this one header, so the 8
// slots keep one order. Never reorder.
#pragma once

class IOS_Handle;
class IOS_String;

// Export kinds of ConvertToFile.
enum : long {
    kPictureExportPICT = 1,
    kPictureExportBMP = 3,
    kPictureExportPreview = 4,  // the preview files of picture records (a PICT picture)
};

class IOS_PictureTools {
public:
    virtual void Release() = 0;                                                    // slot 0
    // Writes the picture in data to the file at path (colon form) in the export kind; the
    // length argument is not used. 0, or 29003 when no file could be written.
    virtual short ConvertToFile(IOS_Handle* data, long length, IOS_String* path, long kind) = 0;  // slot 1
    virtual short ConvertToFile(IOS_String* source, IOS_String* dest, long kind) = 0;          // slot 2
    virtual short ConvertToHandle(IOS_Handle* source, long length, IOS_Handle* dest, long kind) = 0;  // slot 3
    virtual short ConvertToHandle(IOS_String* source, IOS_Handle* dest, long kind) = 0;        // slot 4
    virtual short ExtractPictureInformation(IOS_String* path) = 0;                 // slot 5
    virtual short GetPictureInformation(IOS_String* path) = 0;                     // slot 6
    virtual short Reserved7() { return 0; }                                        // slot 7

protected:
    ~IOS_PictureTools() = default;
};
