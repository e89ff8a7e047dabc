// UInTextBoxLoad.cpp — CInTextBox: loading text into the frame (plain, UTF-8, tagged text, or
// a file that replaces the frame) and exporting its text.
#include "InTextBox.h"

#include <string>

#include "CSFile.h"
#include "IOS_String.h"
#include "InHelpers.h"
#include "InHiddenLink.h"
#include "InPictureBox.h"
#include "IApp_Tolvane.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextModel.h"

namespace {

// Counts one load on the shared call counter while it lives.
class CallDepth {
public:
    CallDepth() { ++inCallCountSetVisible(); }
    ~CallDepth() { --inCallCountSetVisible(); }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
};

// The error a failed step of a partial load answers.
constexpr short kPartFailed = -108;

// A host's answer as a load's result: a code that does not fit stays a failure.
short ResultCode(int32_t code)
{
    if (code == 0)
        return 0;
    return code >= INT16_MIN && code <= INT16_MAX ? static_cast<short>(code) : -1;
}

}  // namespace

int32_t& inCallCountSetVisible()
{
    return CInHiddenLink::SetVisibleDepth();
}

void inSetStringFromWText(IOS_String& out, const lh::WideString& text, long flags)
{
    std::string bytes;
    if ((flags & kTextFlagUTF8) != 0) {
        if (!inConvertWideStringToUTF8(text, bytes))
            bytes.clear();
    } else {
        // The platform bytes are Mac Roman, as the loads read them. A character without a
        // platform value (or the character 0, which would end the text) becomes '?', or the
        // character of code 1 when the caller asks for that.
        bytes.reserve(text.size());
        for (char16_t c : text) {
            std::string one = lh::HostString(lh::WideString(1, c)).GrabCString();
            bool missing = c == 0 || (one == "?" && c != u'?');
            if (missing)
                bytes.push_back((flags & kTextFlagNoZero) != 0 ? '\x01' : '?');
            else
                bytes += one;
        }
    }
    out.Set(bytes.data());
}

short CInTextBox::LoadText(char* data, long flags)
{
    return LoadTextInternal(data, flags);
}

short CInTextBox::LoadTextInternal(char* data, long flags)
{
    if (data == nullptr)
        return -1;
    CallDepth depth;
    lh::WideString wide;
    inGetWTextFromChar(data, wide, flags);
    lh::HostString text(wide);
    short unicode = (flags & kTextFlagUTF8) != 0 ? 1 : 0;
    short result = 0;

    if ((flags & kTextFlagPlain) != 0) {
        ClearText();
        result = SetText(text);
    }
    if ((flags & kTextFlagFilePath) != 0) {
        ClearText();
        lh::UIDRef frame = GetUIDRef();
        lh::BeginCommandSequence("Load File");
        CSFile file;
        if (frame.IsNull() || !AbsolutePathToSysFile(text, file)) {
            result = -1;
        } else {
            result = 0;
            if (DoesFileExist(file)) {
                lh::UID parent = frame.db->Get(frame.uid)->parent;
                lh::UID placed = lh::PlaceFileInFrame(*frame.db, file.path, parent, {0, 0, 100, 100});
                CInPictureBox replacer;
                if (placed != lh::kInvalidUID &&
                    replacer.CreateAndProcessReplaceCmd(frame.db, frame.uid, placed, 0) != lh::kSuccess)
                    result = -1;
            }
        }
        if (result != 0 && lh::GetGlobalErrorCode() == lh::kSuccess)
            lh::SetGlobalErrorCode(lh::kFailure);
        lh::EndCommandSequence();
    }
    if ((flags & kTextFlagTagged) != 0) {
        ClearText();
        CTaggedText tagged;
        bool keepTabs = (flags & kTextFlagKeepTabs) != 0;
        if (keepTabs)
            tagged.CopyTabPositionsFromDestination(GetUIDRef());  // 1: the frame has no stops to keep
        int32_t answer = tagged.Import(GetUIDRef(), text, 0, 0, unicode);
        if (answer == kTaggedTextFilterFailed)
            return kTaggedTextFilterFailed;
        result = ResultCode(answer);
        if (answer == 0) {
            result = HandleTolv3Tags();
            if (result == 0)
                result = HandleAnchBoxTags(-1, -1);
        }
        // Every imported paragraph takes the destination's tab stops again. A failed apply
        // fails the load; its success does not hide an earlier failure.
        if (keepTabs) {
            short applied = ResultCode(tagged.SetTabPositions(GetUIDRef()));
            if (result == 0)
                result = applied;
        }
    }
    // Only a load that went well continues a frame that the link service marks automatic;
    // any other frame keeps the load's own answer.
    if (inCallCountSetVisible() == 1 && result == 0 && IsAutomaticTextFrame())
        result = AdjustAutomaticTextFrame();
    return result;
}

short CInTextBox::LoadTextPart(char* data, long start, long end, long flags)
{
    lh::UIDRef story = GetTextModel();
    if (story.IsNull() || start < 0 || end < 0 || start > INT32_MAX || end > INT32_MAX)
        return -1;
    lh::WideString wide;
    inGetWTextFromChar(data, wide, flags);
    lh::HostString text(wide);
    int32_t length = lh::StoryTextLength(*story.db, story.uid);
    if (end > length)
        return -1;
    // Past the story's own model the indexes run through its tables' cells: the part goes
    // into the cell whose thread holds `start`, through a text box bound to the cell's story.
    // Anywhere else past the model there is nothing to change.
    if (start >= lh::TextModelLength(*story.db, story.uid)) {
        int32_t offset = 0;
        lh::UID cell = lh::TableCellThreadAt(*story.db, story.uid, static_cast<int32_t>(start), &offset);
        if (cell == lh::kInvalidUID)
            return 0;
        CInTextBox cellBox;
        if (cellBox.Bind({story.db, cell}) != 0)
            return kPartFailed;
        return cellBox.LoadTextPart(data, offset, offset, flags);
    }
    if (end > start && DeleteTextPart(start, end - start) != 0)
        return kPartFailed;
    if (!text.IsEmpty() && (flags & kTextFlagPlain) != 0 &&
        lh::ProcessInsertText(*story.db, story.uid, static_cast<int32_t>(start), text.Text()) != lh::kSuccess)
        return kPartFailed;
    if (!text.IsEmpty() && (flags & kTextFlagTagged) != 0) {
        CTaggedText tagged;
        if (tagged.ImportToModel(story, GetUIDRef(), text, start, 0, (flags & kTextFlagUTF8) != 0 ? 1 : 0) != 0)
            return kPartFailed;
        if ((flags & kTextFlagNoLinkTags) == 0 && HandleTolv3Tags() != 0)
            return kPartFailed;
        HandleAnchBoxTags(-1, -1);
    }
    return 0;
}

short CInTextBox::ExportText(IOS_String& out, long flags)
{
    short result = -1;
    lh::WideString text;
    if ((flags & kTextFlagTagged) != 0) {
        out.Set(const_cast<char*>(""));
        lh::HostString tagged;
        CTaggedText bridge;
        if (bridge.Export(GetUIDRef(), tagged, -1, -1, (flags & kTextFlagUTF8) != 0 ? 1 : 0) == 0) {
            text = tagged.Text();
            result = 0;
        }
    }
    if ((flags & kTextFlagPlain) != 0 && GetText(text) == 0)
        result = 0;
    if (result == 0)
        inSetStringFromWText(out, text, flags & (kTextFlagUTF8 | kTextFlagNoZero));
    return result;
}

short CInTextBox::ExportTextPart(IOS_String& out, long start, long end, long flags)
{
    lh::WideString text;
    if ((flags & kTextFlagPlain) != 0) {
        if (end < start)
            return kPartFailed;
        lh::UIDRef story = GetTextModel();
        if (story.IsNull())
            return 0;
        // Both ends are part of the text.
        if (GetText(story, text, start, end + 1) != 0)
            return kPartFailed;
    }
    if ((flags & kTextFlagTagged) != 0) {
        lh::HostString tagged;
        CTaggedText bridge;
        if (bridge.Export(GetUIDRef(), tagged, start, end - start - 1, (flags & kTextFlagUTF8) != 0 ? 1 : 0) != 0)
            return kPartFailed;
        text = tagged.Text();
    }
    inSetStringFromWText(out, text, flags & kTextFlagUTF8);
    return 0;
}
