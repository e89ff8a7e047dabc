// UTableTaggedText.cpp — what the table adapter takes from the shell: tagged text into table
// cells, and the text box a table threads its frame through.
#include "TableTaggedText.h"

#include <new>

#include "InTable.h"
#include "InTextBox.h"
#include "TaggedText.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHStories.h"

int32_t inImportCellTaggedText(const lh::UIDRef& story, const lh::UIDRef& frame, const std::string& text, long index,
                               short unicode)
{
    lh::HostString tagged = unicode != 0 ? lh::HostString::FromUTF8(text) : lh::HostString::FromSystem(text.c_str());
    CTaggedText bridge;
    return bridge.ImportToModel(story, frame, tagged, index, 0, unicode);
}

int32_t inConvertCellTags(const lh::UIDRef& cellStory, long start, long length)
{
    CInTextBox box;
    if (cellStory.IsNull() || box.Initalize(static_cast<long>(cellStory.uid)) != 0)
        return 1;
    if (box.HandleAnchBoxTags(start, start + length) != 0)
        return 1;
    // The anchored frames took the place of their tags: the link tags are looked for in the
    // cell's text as it now stands.
    long now = lh::StoryTextLength(*cellStory.db, cellStory.uid);
    return box.HandleTolv3Tags(start, now - start) != 0 ? 1 : 0;
}

namespace {

IOS_TextBox* MakeTextBox()
{
    return new (std::nothrow) CInTextBox;
}

}  // namespace

void inRegisterTableTaggedText()
{
    CInTable::sTaggedTextImporter = &inImportCellTaggedText;
    CInTable::sTextBoxMaker = &MakeTextBox;
    CInTable::sCellTagConverter = &inConvertCellTags;
}

void inUnregisterTableTaggedText()
{
    CInTable::sTaggedTextImporter = nullptr;
    CInTable::sTextBoxMaker = nullptr;
    CInTable::sCellTagConverter = nullptr;
}
