// InXP_Document.cpp — the layout access functions of documents, pages, boxes and libraries.
#include <cstring>

#include "IOS_Box.h"
#include "IOS_Document.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_Library.h"
#include "IOS_PictureBox.h"
#include "IOS_SpreadAndPages.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileNames.h"
#include "foundation/ZIM_globale.h"
#include "tracker/InXP_Functions.h"
#include "tracker/InXP_Object.h"

namespace {

// The size of InXP_Curdocname's buffer, terminator included.
constexpr long kDocNameBufferSize = 256;

// The pages of the current document.
class CurrentPages : public InXP_Object<IOS_SpreadAndPages> {
public:
    CurrentPages() : InXP_Object<IOS_SpreadAndPages>(kZIMObjSpreadAndPages)
    {
        if (!Missing())
            (*this)->Initalize(kNoDocument);
    }
};

// A box object bound to the box.
class BoundBox : public InXP_Object<IOS_Box> {
public:
    explicit BoundBox(long box) : InXP_Object<IOS_Box>(kZIMObjBox)
    {
        if (!Missing())
            (*this)->Initalize(box);
    }
};

}  // namespace

long X_NumPagesFromDocument()
{
    DebugCStr("Not yet Implemented");
    return 0;
}

long InXP_GetLibItems(IOS_String* names)
{
    InXP_Object<IOS_Library> library(kZIMObjLibrary);
    if (library.Missing())
        return kZIMErr_NotFound;
    return library->GetAllItemNames(names);
}

char* InXP_Curdocname()
{
    static char name[kDocNameBufferSize];
    name[0] = 0;
    InXP_Object<IOS_Document> document(kZIMObjDocument);
    if (document.Missing())
        return name;
    CString path;
    if (document->GetDocPath(kNoDocument, &path) != 0 || path.Get() == nullptr)
        return name;
    CString file;
    if (!ZIM_ExtractFileName(path, &file))
        file.Set(path);
    if (file.Get() != nullptr)
        ZIM_StrCpyMax(name, file.Get(), kDocNameBufferSize - 1);
    return name;
}

long InXP_OpenDocument(char* path, long flags)
{
    InXP_Object<IOS_Document> document(kZIMObjDocument);
    if (document.Missing())
        return kZIMErr_WrongObject;
    return document->OpenDocument(path, flags, nullptr);
}

long InXP_GoToPage(long page)
{
    CurrentPages pages;
    if (pages.Missing())
        return kZIMErr_NotFound;
    return pages->GotToPage(page);
}

long InXP_IsCurpageLeftPage()
{
    CurrentPages pages;
    if (pages.Missing())
        return 0;
    return pages->GetPageLocation(pages->GetCurrentPageNum()) == 0 ? 1 : 0;
}

long InXP_GetAllMasterPages(CString& names)
{
    CurrentPages pages;
    if (pages.Missing())
        return 0;
    pages->GetAllMasterPageNames(&names);
    return names.CountRows();
}

long InXp_GetCurPageSize(CFixedValue& width, CFixedValue& height)
{
    CurrentPages pages;
    if (pages.Missing())
        return 0;
    pages->GetPageSize(InXP_Curpage(), width.GetHostValue(), height.GetHostValue());
    width.SetDebugValues();
    height.SetDebugValues();
    return 0;
}

long InXP_RemoveMasterPageLinkFromBox(long box, long flag)
{
    BoundBox frame(box);
    if (frame.Missing())
        return 0;
    frame->DeleteMasterPageLink(flag);
    return 1;
}

long InXP_IsBoxOnMasterPage(long box)
{
    BoundBox frame(box);
    if (frame.Missing())
        return 0;
    return frame->IsBoxOnMasterPage();
}

long InXP_Gettextpict(long box, char* path)
{
    if (InXP_GetBoxType(box) != kLayoutBoxTypePicture) {
        if (InXP_IsBoxTextbox(box) != 1)
            return kZIMErr_WrongObject;
        InXP_Object<IOS_LayoutHelpers> helpers(kZIMObjLayoutHelpers);
        if (helpers.Missing())
            return kZIMErr_WrongObject;
        return helpers->ImportText(box, path, 0);
    }
    InXP_Object<IOS_PictureBox> picture(kZIMObjPictureBox);
    if (picture.Missing())
        return kZIMErr_WrongObject;
    picture->Initalize(box);
    // Linked, never embedded, and no master-page flag.
    return picture->LoadPicture(path, 0);
}
