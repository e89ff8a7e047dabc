// UHidTxtModel.cpp — HidTxtModel, the hidden-text object on its story.
#include "HidTxtModel.h"

#include <vector>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHTextModel.h"

namespace {

// Ties a hidden-text object to a story in two places: an owned item at an anchor character, and a
// thread keyed by the object's UID that holds its characters. The story is not stored but found as
// the object's parent, and the range queries and the detaching fail when there is none.
// AttachToTextModel sets the anchor, adds the thread and inserts this one-character text;
// DetachFromTextModel removes the characters and the thread before it clears the anchor's item. A
// two-byte extension on the object records whether its content is connected.
constexpr char16_t kThreadEnd[] = u"\r";

}  // namespace

lh::UIDRef HidTxtModel::QueryTextModel() const
{
    if (mRef.IsNull())
        return {};
    const lh::Object* o = mRef.db->Get(mRef.uid);
    if (o == nullptr || o->cls != kHidTxtClass || mRef.db->GetClass(o->parent) != lh::kStoryClass)
        return {};
    return {mRef.db, o->parent};
}

short HidTxtModel::GetAnchorTextRange(int32_t& start, int32_t& length) const
{
    lh::UIDRef story = QueryTextModel();
    int32_t index = story.IsNull() ? -1 : lh::OwnedItemIndex(*story.db, story.uid, mRef.uid);
    if (index < 0)
        return 0;
    start = index;
    length = 1;
    return 1;
}

short HidTxtModel::GetHiddenTextRange(int32_t& start, int32_t& length) const
{
    // Both results are reset before the tests, so a caller sees -1 and 0 on failure;
    // GetAnchorTextRange leaves its arguments untouched instead.
    start = -1;
    length = 0;
    lh::UIDRef story = QueryTextModel();
    int32_t blockStart = 0, span = 0;
    if (story.IsNull() || !lh::HasThreadDictionary(*story.db, story.uid, mRef.uid) ||
        !lh::ThreadBlockRange(*story.db, story.uid, mRef.uid, &blockStart, &span) || span <= 0)
        return 0;
    start = blockStart;
    length = span;
    return 1;
}

lh::ErrorCode HidTxtModel::AttachToTextModel(lh::UID story, const int32_t& index)
{
    if (mRef.IsNull() || mRef.db->GetClass(story) != lh::kStoryClass)
        return lh::kFailure;
    lh::Database& db = *mRef.db;
    if (lh::SetOwnedItem(db, story, index, kHidTxtClass, mRef.uid) != lh::kSuccess)
        return lh::kFailure;
    if (lh::AddThreadDictionary(db, story, mRef.uid) != lh::kSuccess)
        return lh::kFailure;
    int32_t at = 0;
    lh::ThreadBlockRange(db, story, mRef.uid, &at, nullptr);
    lh::ErrorCode err = lh::InsertThreadText(db, story, mRef.uid, at, kThreadEnd);
    if (err == lh::kSuccess)
        SetConnectedToTextContent(1);
    return err;
}

lh::ErrorCode HidTxtModel::DetachFromTextModel()
{
    lh::UIDRef story = QueryTextModel();
    int32_t start = -1, length = 0;
    if (story.IsNull() || GetHiddenTextRange(start, length) == 0)
        return lh::kFailure;
    lh::Database& db = *story.db;
    lh::DeleteText(db, story.uid, start, length);
    lh::RemoveThreadDictionary(db, story.uid, mRef.uid);
    SetConnectedToTextContent(0);
    // The anchor's index is looked up only now, after the deletion, so it is the current one.
    int32_t anchor = 0, anchorLength = 0;
    if (GetAnchorTextRange(anchor, anchorLength) != 0)
        lh::SetOwnedItem(db, story.uid, anchor, kHidTxtClass, lh::kInvalidUID);
    return lh::kSuccess;
}

short HidTxtModel::GetConnectedToTextContent() const
{
    const std::vector<uint8_t>* data = mRef.IsNull() ? nullptr : mRef.db->GetExtension(mRef.uid, kHidTxtModelImpl);
    // A missing extension, or one that is not two bytes long, reads as not connected.
    return data != nullptr && data->size() == 2 && ((*data)[0] != 0 || (*data)[1] != 0) ? 1 : 0;
}

void HidTxtModel::SetConnectedToTextContent(short connected)
{
    short value = connected != 0 ? 1 : 0;
    // An unchanged value writes nothing, so an object without the extension stays without it when
    // 0 is set.
    if (mRef.IsNull() || value == GetConnectedToTextContent())
        return;
    // Stored big-endian, as the document keeps 16-bit values.
    mRef.db->SetExtension(mRef.uid, kHidTxtModelImpl, {0, static_cast<uint8_t>(value)});
}
