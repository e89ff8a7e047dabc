// InImageBlockInfo.h — CInImageBlockInfo, the layout helpers' answer to the core's
// image-information request: for a box of the front document, or for a file on disk through
// the core's picture tools and else by placing the file into a frame of a scratch document
// that the user never sees. Also the test whether the host can place a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IOS_CB_LLArray;
class IOS_WString;
namespace lh {
struct ImageFacts;
}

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
    // The import route: answered as the box route answers for the file placed into a frame;
    // the facts of a file read whole come from its bytes, and only a preview or a longer file
    // places it into a frame of a scratch document. -1 when it cannot be placed.
    static short GetImageBlockInfoViaImport(IOS_CB_LLArray* tree);
    // 0 when a read format of the host or an EPS or PDF import provider takes the file (a
    // colon path; the second form takes the host's own path), -1 otherwise.
    static short IsImportablePictureType(IOS_WString* path);
    static short IsImportablePictureType(const std::string& path);

private:
    // IsImportablePictureType of the host's path, keeping the leading bytes it read (at most
    // 4 MB; fewer means the whole file) and the picture facts they give.
    static short ImportableBytes(const std::string& path, std::vector<uint8_t>& bytes, lh::ImageFacts& facts);
};
