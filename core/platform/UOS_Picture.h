// UOS_Picture.h — COS_Picture: holds one picture (its recorded bytes in a handle) and
// remembers whether it owns it; reads and writes picture files.
#pragma once
#include <Carbon/Carbon.h>

#include "foundation/UZIM_Debug.h"

class COS_Picture : public virtual CZIM_Debug {
public:
    // Bytes of zeros ahead of the picture in a picture file.
    enum : long { kPictFileHeader = 512 };

    COS_Picture();
    COS_Picture(COS_Picture& other);
    explicit COS_Picture(char* path);
    explicit COS_Picture(short resourceId);
    explicit COS_Picture(PicHandle picture);
    COS_Picture(GrafPtr port, Rect& area);  // capture from a window: fails with 29015
    ~COS_Picture() override;

    COS_Picture& operator=(const COS_Picture&) = delete;

    short SetPictData(PicHandle picture, short owns);
    short SetPictDataFromQXPicture(PicHandle picture);
    short SetPictDataFromQXPicture24BIT(PicHandle picture);
    short DisposePictData();
    // The 'PICT' resource of the framework's resources, as an owned copy; 29002 when missing.
    short SetPictDataFromResource(short id);
    // A file of type 'PICT': pictFile 1, nothing read. Otherwise the first 'PICT' resource of
    // the resource fork: 0, -192 without one, -39 without a resource fork.
    short MAC_SetPictDataFromResFile(char* path, short& pictFile);
    // A picture from the resource fork, else from the data fork after the 512-byte header.
    short SetPictDataFromFile(char* path);
    // Writes a picture file ('PICT'/'ttxt'); an existing file is written over.
    short SetPictDataToFile(char* path);
    // Writes nothing and answers 0.
    short SetPictDataToJpegFile(char* path);
    void GetXRect(Rect& r);
    // Draws the held picture into r in the port: r erased first; with position non-zero the
    // picture keeps its proportions, centred in r (r becomes its frame). 0.
    short COS_DrawPicture(GrafPtr port, Rect& r, short position);
    // The held picture becomes a new picture of the area of it: drawn into an 8-bit offscreen
    // world of its frame, the area's pixels recorded with the area as the new frame. The
    // world's creation error, or -108 when the recording cannot start (the picture stays).
    short CaptureAreaFromPicture(Rect& area);
    short CaptureAreaFromWindow(GrafPtr port, Rect& area);

    PicHandle GetPictData() const { return mPicture; }
    short OwnsPictData() const { return mOwns; }

private:
    void Hold(PicHandle picture, short owns);

    short mOwns = 0;
    PicHandle mPicture = nullptr;
};
