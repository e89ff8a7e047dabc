// UHidTxtCommands.cpp — the hidden-text commands, their wrapper and their registration.
#include "HidTxtCommands.h"

#include <new>

#include "HidTxtAnchorTextAdornment.h"
#include "HidTxtMemento.h"
#include "InHiddenLink.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHTextModel.h"

// Changes the hidden texts of a story through host commands. HidTxtCommands and
// ProcessHidTxtModelCopyCmd use RunOn, which creates a command by class id, gives it one item and
// its data, processes it and hands back the first result. RegisterHiddenText must therefore have
// run before them. Deleting takes another way: HidTxtCommands::Delete removes the anchor from the
// text, while the delete command, which removes the object itself, is given to the host as the
// remove command of the owned item class.
int16_t gCopyToPasteboard = 0;

namespace {

constexpr char16_t kAnchor[] = {lh::kOwnedItemAnchor, 0};
// The protocol under which the hidden-text commands tell the document's observers of a change.
constexpr lh::ClassID kHidTxtProtocol = 0xA7108;

// Creating, changing and deleting a hidden text tell the observers.
class HidTxtNotifyingCmd : public lh::Command {
public:
    using Command::Command;
    // The class passed on is that of the concrete command, which lets an observer tell creating,
    // changing and deleting apart.
    void DoNotify() override { lh::NotifyObservers(*this, GetClass(), kHidTxtProtocol); }
};

// The one hidden text of the item list, or the null reference.
lh::UIDRef OneHiddenText(const lh::UIDList& items)
{
    // The database is tested for null before it is asked for the class. The commands that call
    // this treat a null answer as nothing to do and return success, so a reference to an object of
    // another class changes nothing and raises no error.
    if (items.Length() != 1 || items.GetDataBase() == nullptr || items.GetDataBase()->GetClass(items.At(0)) != kHidTxtClass)
        return {};
    return items.GetRef(0);
}

// Takes one story as its item and the position in Data().start. The anchor character goes into the
// text first, then the object is made and attached at that same index.
class HidTxtModelCreateCmd : public HidTxtNotifyingCmd {
public:
    HidTxtModelCreateCmd() : HidTxtNotifyingCmd(kHidTxtModelCreateCmdClass, "0xA7100kHidTxtModelCreateCmdStringKey") {}
    lh::ErrorCode Do() override
    {
        const lh::UIDList& items = GetItemList();
        if (items.Length() != 1 || items.GetDataBase() == nullptr)
            return lh::kSuccess;
        lh::Database& db = *items.GetDataBase();
        lh::UID story = items.At(0);
        int32_t index = Data().start;
        // -1 means no position was given: the command succeeds, inserts nothing and leaves the
        // result list empty.
        if (index == -1)
            return lh::kSuccess;
        lh::ErrorCode err = lh::ProcessInsertText(db, story, index, kAnchor);
        if (err != lh::kSuccess)
            return err;
        lh::UID uid = db.NewUID(kHidTxtClass);
        if (uid == lh::kInvalidUID)
            return lh::kFailure;
        err = HidTxtModel({&db, uid}).AttachToTextModel(story, index);
        // Filled only after the attachment succeeded; RunOn reads the new object from here for
        // Create.
        if (err == lh::kSuccess)
            ResultList() = lh::UIDList(&db, {uid});
        return err;
    }
};

class HidTxtModelModifyTextCmd : public HidTxtNotifyingCmd {
public:
    HidTxtModelModifyTextCmd() : HidTxtNotifyingCmd(kHidTxtModelModifyTextCmdClass, "0xA7100kHidTxtModelModifyTextCmdStringKey") {}
    lh::ErrorCode Do() override
    {
        lh::UIDRef ref = OneHiddenText(GetItemList());
        if (ref.IsNull())
            return lh::kSuccess;
        HidTxtModel model(ref);
        lh::UIDRef story = model.QueryTextModel();
        int32_t start = -1, length = 0;
        // A hidden text without a story or without a range cannot be changed, so this is a
        // failure, unlike the empty item list above.
        if (story.IsNull() || model.GetHiddenTextRange(start, length) == 0)
            return lh::kFailure;
        const lh::WideString& text = Data().text.Text();
        // The terminator stays: an empty hidden text takes the text in front of it.
        if (length < 2)
            return lh::InsertThreadText(*story.db, story.uid, ref.uid, start, text);
        // The range counts the terminator. With start 10 and length 4, the characters 10 to 12 are
        // replaced and the terminator at 13 is kept.
        return lh::ReplaceText(*story.db, story.uid, start, length - 1, text);
    }
};

// Deletes only the database object; the anchor in the story's text is not touched here.
class HidTxtModelDeleteCmd : public HidTxtNotifyingCmd {
public:
    HidTxtModelDeleteCmd() : HidTxtNotifyingCmd(kHidTxtModelDeleteCmdClass, "0xA7100kHidTxtModelDeleteCmdStringKey") {}
    lh::ErrorCode Do() override
    {
        lh::UIDRef ref = OneHiddenText(GetItemList());
        return ref.IsNull() ? lh::kSuccess : ref.db->Delete(ref.uid);
    }
};

// Makes an unanchored copy owned by the target story, which may be in another database. It derives
// from Command directly, so it does not send the notification that the other three send.
class HidTxtModelCopyCmd : public lh::Command {
public:
    HidTxtModelCopyCmd() : Command(kHidTxtModelCopyCmdClass, "0xA7100kHidTxtModelCopyCmdStringKey") {}
    lh::ErrorCode Do() override
    {
        lh::UIDRef source = OneHiddenText(GetItemList());
        const lh::UIDRef& target = Data().target;
        if (source.IsNull())
            return lh::kSuccess;
        // The target becomes the parent of the copy, so it has to be a story.
        if (target.IsNull() || target.db->GetClass(target.uid) != lh::kStoryClass)
            return lh::kFailure;
        lh::UID uid = target.db->NewUID(kHidTxtClass);
        if (uid == lh::kInvalidUID)
            return lh::kFailure;
        lh::Object* copy = target.db->Get(uid);
        copy->extensions = source.db->Get(source.uid)->extensions;
        copy->parent = target.uid;
        // The copy has no anchor in the target's text, so it is marked as not connected once the
        // source's extensions have been taken over.
        HidTxtModel(lh::UIDRef{target.db, uid}).SetConnectedToTextContent(0);
        ResultList() = lh::UIDList(target.db, {uid});
        return lh::kSuccess;
    }
};

template <class T>
std::unique_ptr<lh::Command> Make()
{
    // Gives null when memory runs out, in place of an exception.
    return std::unique_ptr<lh::Command>(new (std::nothrow) T);
}

std::unique_ptr<lh::OwnedItemMemento> QueryMemento(const lh::UIDRef& item)
{
    return std::unique_ptr<lh::OwnedItemMemento>(new (std::nothrow) HidTxtMemento(item));
}

// Runs a command on one item with its data set by `fill`; answers its code and, through
// `result`, the first item of its result list.
template <class Fill>
lh::ErrorCode RunOn(lh::ClassID cls, const lh::UIDRef& item, Fill fill, lh::UIDRef* result = nullptr)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(cls);
    // On this early return `result` is not written, so callers pass a reference that is null to
    // begin with.
    if (cmd == nullptr || item.IsNull())
        return lh::kFailure;
    cmd->SetItemList(lh::UIDList(item.db, {item.uid}));
    // The data must be complete before the command is processed. `fill` runs at once, so its
    // lambda may capture the caller's locals by reference.
    fill(cmd->Data());
    lh::ErrorCode err = lh::ProcessCommand(cmd.get());
    if (result != nullptr)
        *result = err == lh::kSuccess ? cmd->GetResultList().GetRef(0) : lh::UIDRef();
    return err;
}

}  // namespace

// The error code is dropped; a null result is the only sign of failure. The caller owns the
// returned model, which is a handle on the stored object.
std::unique_ptr<HidTxtModel> HidTxtCommands::Create(const lh::UIDRef& story, const int32_t& index)
{
    lh::UIDRef created;
    RunOn(kHidTxtModelCreateCmdClass, story, [&](lh::CommandData& data) {
        data.start = index;
        data.length = 1;
    }, &created);
    if (created.IsNull())
        return nullptr;
    return std::unique_ptr<HidTxtModel>(new (std::nothrow) HidTxtModel(created));
}

// A plain lookup without a command. Null means a null story or no hidden text anchored at exactly
// this index.
std::unique_ptr<HidTxtModel> HidTxtCommands::Query(const lh::UIDRef& story, const int32_t& index)
{
    if (story.IsNull())
        return nullptr;
    lh::UID uid = lh::OwnedItemAt(*story.db, story.uid, index, kHidTxtClass);
    if (uid == lh::kInvalidUID)
        return nullptr;
    return std::unique_ptr<HidTxtModel>(new (std::nothrow) HidTxtModel({story.db, uid}));
}

lh::ErrorCode HidTxtCommands::ModifyHiddenText(HidTxtModel* hiddenText, const lh::WideString& text)
{
    if (hiddenText == nullptr)
        return lh::kFailure;
    return RunOn(kHidTxtModelModifyTextCmdClass, hiddenText->GetRef(), [&](lh::CommandData& data) { data.text = lh::HostString(text); });
}

// Changes nothing in the text and ignores the style. It succeeds when the hidden text has a range
// of at least one character, and HidTxtFacade::CreateHiddenText uses that as a test before it sets
// the text.
lh::ErrorCode HidTxtCommands::ClearHiddenTextStyle(HidTxtModel* hiddenText, lh::UID)
{
    int32_t start = -1, length = 0;
    if (hiddenText == nullptr || hiddenText->GetHiddenTextRange(start, length) == 0 || start == -1 || length <= 0)
        return lh::kFailure;
    return lh::kSuccess;
}

lh::ErrorCode HidTxtCommands::ClearHiddenTextStyle(const lh::UIDRef& hiddenText, lh::UID style)
{
    HidTxtModel model(hiddenText);
    return ClearHiddenTextStyle(&model, style);
}

// Works on the anchor's range in the story, not on the hidden characters, and fails when no such
// range is found.
lh::ErrorCode HidTxtCommands::Delete(HidTxtModel* hiddenText)
{
    int32_t start = -1, length = 0;
    lh::UIDRef story = hiddenText == nullptr ? lh::UIDRef() : hiddenText->QueryTextModel();
    if (story.IsNull() || hiddenText->GetAnchorTextRange(start, length) == 0 || start == -1 || length <= 0)
        return lh::kFailure;
    return lh::ProcessDeleteText(*story.db, story.uid, start, length);
}

lh::UIDRef ProcessHidTxtModelCopyCmd(const lh::UIDRef& source, const lh::UIDRef& targetStory)
{
    lh::UIDRef copy;
    RunOn(kHidTxtModelCopyCmdClass, source, [&](lh::CommandData& data) { data.target = targetStory; }, &copy);
    return copy;
}

// Only builds the command; nothing is deleted until it is processed. The result is null when the
// command cannot be created.
std::unique_ptr<lh::Command> NewHidTxtModelDeleteCmd(const lh::UIDRef& hiddenText)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(kHidTxtModelDeleteCmdClass);
    if (cmd != nullptr)
        cmd->SetItemList(lh::UIDList(hiddenText.db, {hiddenText.uid}));
    return cmd;
}

void RegisterHiddenText()
{
    lh::RegisterCommand(kHidTxtModelCreateCmdClass, &Make<HidTxtModelCreateCmd>);
    lh::RegisterCommand(kHidTxtModelModifyTextCmdClass, &Make<HidTxtModelModifyTextCmd>);
    lh::RegisterCommand(kHidTxtModelDeleteCmdClass, &Make<HidTxtModelDeleteCmd>);
    lh::RegisterCommand(kHidTxtModelCopyCmdClass, &Make<HidTxtModelCopyCmd>);
    // The host gets two callbacks for hidden texts: one supplies the memento, the other the
    // command that removes an item. The latter creates its command by class id, so the commands
    // are registered first.
    lh::OwnedItemClass behaviour;
    behaviour.queryMemento = &QueryMemento;
    behaviour.queryRemoveCmd = &NewHidTxtModelDeleteCmd;
    lh::RegisterOwnedItemClass(kHidTxtClass, behaviour);
    RegisterVerifyHiddenLinksCmd();
    RegisterAnchorPins();
    InstallAdapterLinkHooks();
}

void UnregisterHiddenText()
{
    // The owned item class goes before the commands, so the host can no longer ask for a remove
    // command whose class is gone.
    lh::UnregisterOwnedItemClass(kHidTxtClass);
    UnregisterVerifyHiddenLinksCmd();
    UnregisterAnchorPins();
    RemoveAdapterLinkHooks();
    for (lh::ClassID cls : {kHidTxtModelCreateCmdClass, kHidTxtModelModifyTextCmdClass, kHidTxtModelDeleteCmdClass,
                            kHidTxtModelCopyCmdClass})
        lh::UnregisterCommand(cls);
}
