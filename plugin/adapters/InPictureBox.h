// InPictureBox.h — CInPictureBox, the picture of one frame of the front document (object
// identifier 5): its state, its file's path, relinking, placing and embedding a file, clearing
// the frame and making an empty one. Image information, previews, fitting and placement are
// the adapter's other operations.
#pragma once
#include <cstdint>

#include "CSFile.h"
#include "IOS_PictureBox.h"

class IOS_CB_LLArray;
#include "layouthost/LHHostString.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHTypes.h"

class CInPictureBox final : public IOS_PictureBox {
public:
    CInPictureBox() = default;
    void Release() override { delete this; }
    short Initalize(long box) override;
    long GetPictureState() override;
    short GetPicturePath(char* buffer, long size) override;
    short GetPicturePathW(IOS_WString* path) override;
    short LoadPicture(char* path, long flags) override;
    short LoadPictureW(IOS_WString* path, long flags) override;
    short AdjustPicture(long mode) override;
    short ClearPicture() override;
    short GetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale) override;
    short SetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale) override;
    short GetPictureSize(IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short ExtractPreview(IOS_Handle* preview, long& kind) override;
    short GetPictureInfo(long kind, long* value, IOS_FixedValue* measure, IOS_String* text) override;
    // The adapter's own entries after the interface's: a content fit by mode through the
    // picture-fit service, and the answer to an image-information request for the box.
    virtual short AdjustPictureContent(long mode);
    virtual short GetImageBlockInfo(IOS_CB_LLArray* tree);
    // The same for a question of a run that keeps the folders of the link files it reads.
    short GetImageBlockInfo(IOS_CB_LLArray* tree, lh::LinkFolders* folders);

    // An empty rectangle frame under the front view's active layer, bounds in spread
    // coordinates; its UID, 0 on failure.
    static long CreatePictureBox(const lh::PMRect& bounds);
    // The link of a picture and its resource (the link itself holds the file and states in
    // this host); kInvalidUID when there is none.
    static lh::UID QueryLinkFromImage(const lh::Database& db, lh::UID picture);
    static lh::UID QueryLinkResourceFromImage(const lh::Database& db, lh::UID picture);
    // The picture state of a box whose picture's link has linkState (RefreshLink's answer,
    // -1 for no link): an embedded picture is embedded whatever its file.
    static long PictureStateOfLink(const lh::Database& db, lh::UID resource, int32_t linkState);

    // The steps of a load: relink the frame's picture (its picture's reference, or the null
    // reference), the replace command, the embed step (0, 1 when there is nothing to embed,
    // else the host's code), the path of the picture as a colon path, and the load itself.
    // The relink looks at the file once: that look decides whether it is there and is the
    // relink command's own.
    lh::UIDRef ReplaceLink(const lh::HostString& path);
    lh::ErrorCode CreateAndProcessReplaceCmd(lh::Database* db, lh::UID target, lh::UID source, short flag);
    lh::ErrorCode CreateAndProcessStoreInternalCmd();
    short GetPicturePathInternal(lh::HostString& path);
    short LoadPictureInternal(const lh::HostString& path, long flags);

private:
    lh::Database* Document() const;  // the document bound at Initalize while it is open
    // The host path of the file the box's picture links to; null without a picture or link.
    const std::string* LinkedFilePath() const;

    lh::UID mBox = lh::kInvalidUID;
    long mDocument = 0;  // handle of the document in front at Initalize; 0: none
    // The path of the last wide load: an object kept for a run of boxes loads each path into
    // the room the last one had.
    lh::HostString mLoadPath;
    // The host file of the last relink's path, likewise.
    CSFile mRelinkFile;
    // The folders of the link files this object's state questions looked at: the core keeps
    // one object for the boxes of a pass, so the object's life is the run.
    lh::LinkFolders mLinkFolders;
    int32_t mFitParam1 = 0, mFitParam2 = 0, mFitParam3 = 0;
    int16_t mFitParamFlag = 0;
};
