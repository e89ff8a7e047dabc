// UTolvanePanelUIDList.cpp — TolvanePanelUIDList: the workspace's list of dialogs on panel
// places and its persistent form.
#include "TolvanePanels.h"

// Keeps which dialog, with which open flags, sits on which panel place, as a flat list stored in
// the workspace. FromWorkspace builds a separate copy from the stored bytes, empty when there are
// none. Lookups search that copy, and SavePanelUIDInfo changes it and writes the whole list back
// through PreDirty.
TolvanePanelUIDList TolvanePanelUIDList::FromWorkspace()
{
    TolvanePanelUIDList list;
    if (const std::vector<uint8_t>* form = lh::PanelManager::Get().GetWorkspaceData(kPanelUIDListImpl)) {
        lh::Stream in = lh::Stream::ForReading(form->data(), form->size());
        list.ReadWrite(&in);
    }
    return list;
}

void TolvanePanelUIDList::PreDirty()
{
    lh::Stream out = lh::Stream::ForWriting();
    ReadWrite(&out);
    lh::PanelManager::Get().SetWorkspaceData(kPanelUIDListImpl, out.Written());
}

void TolvanePanelUIDList::SavePanelUIDInfo(long index, long dialogId, long flags)
{
    bool found = false;
    // A place has one entry at most through this method: saving to a recorded index replaces its
    // dialog and flags.
    for (CPanelUIDItem& item : mItems)
        if (item.panelIndex == index) {
            item.dialogId = static_cast<int32_t>(dialogId);
            item.openFlags = static_cast<int32_t>(flags);
            found = true;
            break;
        }
    if (!found)
        mItems.emplace_back(static_cast<int32_t>(index), static_cast<int32_t>(dialogId), static_cast<int32_t>(flags));
    PreDirty();
}

// Leaves both outputs untouched when the place has no entry, so callers set them to 0 first.
int16_t TolvanePanelUIDList::GetPanelInfo(long index, long& dialogId, long& flags) const
{
    for (const CPanelUIDItem& item : mItems)
        if (item.panelIndex == index) {
            dialogId = item.dialogId;
            flags = item.openFlags;
            return 1;
        }
    return 0;
}

long TolvanePanelUIDList::FindPanelIndexbyDlogID(long dialogId) const
{
    for (const CPanelUIDItem& item : mItems)
        if (item.dialogId == dialogId)
            return item.panelIndex;
    return -1;
}

// Takes the lowest gap: with entries for 0, 1 and 3 the answer is 2. When every place is recorded
// it is -1.
long TolvanePanelUIDList::FindFreePanelIndex() const
{
    for (long index = 0; index < kPanelPlaces; ++index) {
        bool used = false;
        for (const CPanelUIDItem& item : mItems)
            used = used || item.panelIndex == index;
        if (!used)
            return index;
    }
    return -1;
}

void TolvanePanelUIDList::ReadWrite(lh::Stream* stream)
{
    int16_t version = 1;
    stream->XferInt16(version);
    int32_t count = static_cast<int32_t>(mItems.size());
    stream->XferInt32(count);
    if (stream->IsWriting()) {
        for (CPanelUIDItem& item : mItems) {
            stream->XferInt32(item.panelIndex);
            stream->XferInt32(item.dialogId);
            stream->XferInt32(item.openFlags);
        }
        return;
    }
    // Reading replaces whatever the list held.
    mItems.clear();
    // Entry by entry while the data lasts: a count the data cannot back ends with the data.
    for (int32_t i = 0; i < count && stream->GetState() == lh::kStreamOK; ++i) {
        int32_t index = 0, dialog = 0, flags = 0;
        stream->XferInt32(index);
        stream->XferInt32(dialog);
        stream->XferInt32(flags);
        // An entry cut short is dropped: a count of 3 with data for one and a half entries yields
        // one.
        if (stream->GetState() == lh::kStreamOK)
            mItems.emplace_back(index, dialog, flags);
    }
}
