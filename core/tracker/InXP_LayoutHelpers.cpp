// InXP_LayoutHelpers.cpp — the layout access functions over the layout helpers: the current
// page and box, box kinds, the selection, text selection, redraws and counts.
#include "IOS_IntArray.h"
#include "IOS_LayoutHelpers.h"
#include "ZIM_ObjectIds.h"
#include "tracker/InXP_Functions.h"
#include "tracker/InXP_Object.h"

namespace {

class Helpers : public InXP_Object<IOS_LayoutHelpers> {
public:
    Helpers() : InXP_Object<IOS_LayoutHelpers>(kZIMObjLayoutHelpers) {}
};

// One call on the helpers, or the no-object value.
template <class F>
long Ask(long noObject, F call)
{
    Helpers helpers;
    if (helpers.Missing())
        return noObject;
    return call(helpers);
}

}  // namespace

long InXP_Curpage()
{
    return Ask(0, [](Helpers& h) { return h->GetCurPage(); });
}

long InXP_Curbox()
{
    return Ask(0, [](Helpers& h) { return h->GetCurBox(); });
}

long InXP_IsBoxTextbox(long box)
{
    return Ask(0, [box](Helpers& h) { return static_cast<long>(h->IsBoxTextbox(box)); });
}

long InXP_GetBoxType(long box)
{
    return Ask(0, [box](Helpers& h) { return h->GetBoxType(box); });
}

long InXP_IsBoxPictbox(long box)
{
    return InXP_GetBoxType(box) == kLayoutBoxTypePicture ? 1 : 0;
}

long InXP_IsBoxSelection()
{
    return Ask(0, [](Helpers& h) -> long { return h->GetCurBox() != 0 || h->IsMultiSelection() ? 1 : 0; });
}

long InXP_IsTextContentMode()
{
    return Ask(0, [](Helpers& h) { return static_cast<long>(h->IsTextContentMode()); });
}

long InXP_GetTextSelectionOffset(long* start, long* end)
{
    return Ask(-1, [start, end](Helpers& h) { return h->GetTextSelectionOffset(start, end); });
}

long InXP_TextSelectionStart()
{
    return Ask(-1, [](Helpers& h) { return h->GetTextSelectionOffset(nullptr, nullptr); });
}

long InXP_TextSelectionEnd()
{
    return Ask(0, [](Helpers& h) {
        long end = 0;
        h->GetTextSelectionOffset(nullptr, &end);
        return end;
    });
}

long InXP_ExistTextSelection()
{
    return Ask(0, [](Helpers& h) -> long {
        if (h->IsTextContentMode() != 1)
            return 0;
        long start = 0;
        long end = 0;
        h->GetTextSelectionOffset(&start, &end);
        return start < end ? 1 : 0;
    });
}

long InXP_GetPagenumberFromBoxid(long box)
{
    return Ask(0, [box](Helpers& h) { return h->GetPageFromBox(box); });
}

void InXP_UpdateDocWindow()
{
    Ask(0, [](Helpers& h) { return static_cast<long>(h->RedrawScreen()); });
}

long InXP_RedrawBox(long box)
{
    return Ask(0, [box](Helpers& h) { return static_cast<long>(h->RedrawBox(box)); });
}

long InXP_ValidBox(long box)
{
    return Ask(0, [box](Helpers& h) { return static_cast<long>(h->ValidBoxid(box)); });
}

long InXP_DeleteBox(long box)
{
    return Ask(0, [box](Helpers& h) {
        h->DeleteBox(box);
        return 1L;
    });
}

void InXP_SelectBox(long box)
{
    InXP_Object<IOS_IntArray> boxes(kZIMObjIntArray);
    if (boxes.Missing())
        return;
    boxes->Add(box);
    Ask(0, [&boxes](Helpers& h) { return static_cast<long>(h->SelectItemsFromArray(boxes.operator->())); });
}

long InXP_AdjustParagraphInBox(long box)
{
    return Ask(0, [box](Helpers& h) {
        h->AdjustParagraphInBox(box);
        return 1L;
    });
}

long InXP_GetPageCount()
{
    return Ask(0, [](Helpers& h) { return h->GetPageCount(); });
}

long InXP_GetMasterPageCount()
{
    return Ask(0, [](Helpers& h) { return h->GetMasterPageCount(); });
}

long InXP_CountDocs()
{
    return Ask(0, [](Helpers& h) { return h->CountDocs(); });
}

long InXP_GetLibcount()
{
    return Ask(0, [](Helpers& h) { return h->GetLibraryCount(); });
}

long InXP_MultiSelectionCount()
{
    return Ask(0, [](Helpers& h) {
        long count = 0;
        h->SetupNextSelection();
        while (h->NextSelection() != 0)
            ++count;
        return count;
    });
}

long InXP_IsMasterPageShown()
{
    return Ask(0, [](Helpers& h) { return static_cast<long>(h->IsMasterPageShown()); });
}
