// IOS_PictureTools.h — the interface of the picture-tools service (object identifier 41):
// picture bytes or files converted into picture files or handles, and picture facts. Core,
// plug-in and installer include this one header, so the 8 slots keep one order. Never
// reorder.
//
// Format codes of every conversion: 1 and 4 a PICT file, 3 BMP, any other value JPEG.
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
    virtual void Release() = 0;                                                                   // slot 0
    virtual short ConvertToFile(IOS_Handle* data, long length, IOS_String* path, long format) = 0;  // slot 1
    virtual short ConvertToFile(IOS_String* source, IOS_String* dest, long format) = 0;            // slot 2
    virtual short ConvertToHandle(IOS_Handle* source, long length, IOS_Handle* dest, long format) = 0;  // slot 3
    virtual short ConvertToHandle(IOS_String* source, IOS_Handle* dest, long format) = 0;          // slot 4
    virtual short ExtractPictureInformation(IOS_String* path) = 0;                                // slot 5
    virtual short GetPictureInformation(IOS_String* path) = 0;                                    // slot 6
    virtual void Reserved() {}                                                                     // slot 7

protected:
    ~IOS_PictureTools() = default;
};
