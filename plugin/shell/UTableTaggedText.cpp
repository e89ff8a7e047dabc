// UTableTaggedText.cpp — tagged text into table cells: the table adapter's importer.
#include "TableTaggedText.h"

#include "InTable.h"
#include "TaggedText.h"
#include "layouthost/LHHostString.h"

int32_t inImportCellTaggedText(const lh::UIDRef& story, const lh::UIDRef& frame, const std::string& text, long index,
                               short unicode)
{
    lh::HostString tagged = unicode != 0 ? lh::HostString::FromUTF8(text) : lh::HostString::FromSystem(text.c_str());
    CTaggedText bridge;
    return bridge.ImportToModel(story, frame, tagged, index, 0, unicode);
}

void inRegisterTableTaggedText()
{
    CInTable::sTaggedTextImporter = &inImportCellTaggedText;
}

void inUnregisterTableTaggedText()
{
    CInTable::sTaggedTextImporter = nullptr;
}
