// InImageBlockInfo.h — CInImageBlockInfo, the layout helpers' answer to the core's
// image-information request: for a box of the front document, or for a file on disk through
// the core's picture tools and else by placing the file into a frame of a scratch document
// that the user never sees. Also the test whether the host can place a file, and the loading
// of a file into an empty or filled frame.
#pragma once
#include <string>

#include "layouthost/LHTypes.h"

class IOS_CB_LLArray;
class IOS_WString;

class CInImageBlockInfo {
public:
    // Routes the request: 29002 without a tree, 29007 without a request or with neither a box
    // (item 202) nor a path (item 201); else the answering route's result.
    static short GetImageBlockInfo(IOS_CB_LLArray* tree);
    // The box route: the picture box adapter's answer for a box of the front document.
    static short GetImageInfoFromPictureBox(long box, IOS_CB_LLArray* tree);
    // The picture-tools route (core object 41): 0 when the tools answered what was asked;
    // non-zero when they could not, and nothing they gave is usable then.
    static short GetImageInfoViaPictureTools(IOS_CB_LLArray* tree);
    // The import route: the file placed into a frame of a scratch document and answered by
    // the box route; -1 when it cannot be placed.
    static short GetImageBlockInfoViaImport(IOS_CB_LLArray* tree);
    // 0 when a read format of the host or an EPS or PDF import provider takes the file, -1
    // otherwise.
    static short IsImportablePictureType(IOS_WString* path);
    static short IsImportablePictureType(const std::string& path);
    // Loads the file into the frame: a frame holding a picture is relinked to it, an empty
    // frame gets it placed at its top-left. 0, or -1 with the document as it was.
    static short LoadPictureIntoFrame(const lh::UIDRef& frame, const std::string& path);
};
