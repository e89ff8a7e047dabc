// UTableTaggedText.cpp — what the table adapter takes from the shell: tagged text into table
// cells, and the text box a table threads its frame through.
#include "TableTaggedText.h"

#include <new>

#include "InTable.h"
#include "InTextBox.h"
#include "TaggedText.h"
#include "layouthost/LHHostString.h"

int32_t inImportCellTaggedText(const lh::UIDRef& story, const lh::UIDRef& frame, const std::string& text, long index,
                               short unicode)
{
    lh::HostString tagged = unicode != 0 ? lh::HostString::FromUTF8(text) : lh::HostString::FromSystem(text.c_str());
    CTaggedText bridge;
    return bridge.ImportToModel(story, frame, tagged, index, 0, unicode);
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
}

void inUnregisterTableTaggedText()
{
    CInTable::sTaggedTextImporter = nullptr;
    CInTable::sTextBoxMaker = nullptr;
}
