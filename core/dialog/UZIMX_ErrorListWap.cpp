// UZIMX_ErrorListWap.cpp — the error list: one row per log entry ("osErr TAB zimErr TAB text")
// and the copy text with every field of every entry.
#include "dialog/UZIMX_ErrorListWap.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/ZIM_Format.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// A log text as one table cell: TAB and line ends would split the row or the table.
void OneCell(CString& text)
{
    for (char* p = text.Get(); p != nullptr && *p != 0; ++p)
        if (*p == '\t' || *p == '\r' || *p == '\n')
            *p = ' ';
}

}  // namespace

void CZIMX_ErrorListWap::WAPInitOW()
{
    mList = dynamic_cast<COS_DlogItem_Uni_List*>(GetItemOfType(1, kDlogItem_List));
    COS_DlogItem_Uni* p2 = GetItemOfType(2, kDlogItem_Picture);
    COS_DlogItem_Uni* p5 = GetItemOfType(5, kDlogItem_Picture);
    if (mList == nullptr || GetItemOfType(3, kDlogItem_Btn) == nullptr || GetItemOfType(4, kDlogItem_Btn) == nullptr ||
        p2 == nullptr || p5 == nullptr) {
        mList = nullptr;
        ZIM_ReportDlogItemMissing();
        return;
    }
    static_cast<COS_DlogItem_Uni_Picture*>(p2)->SetPicture(static_cast<short>(30001));
    static_cast<COS_DlogItem_Uni_Picture*>(p5)->SetPicture(static_cast<short>(30008));
}

void CZIMX_ErrorListWap::WAPLoadItemDataOW()
{
    mCopyText.Set(const_cast<char*>("Info\tOSErr\tZIMErr\tDesc\tLine\tSource\r"));
    if (gOS_ZIMMainPtr == nullptr)
        return;
    gOS_ZIMMainPtr->SetupNextError();
    long kind = 0, line = 0, osErr = 0, zimErr = 0;
    CString source, description;
    while (gOS_ZIMMainPtr->NextError(kind, source, line, osErr, zimErr, description)) {
        OneCell(source);
        OneCell(description);
        if (mList != nullptr)
            mList->AddRowSprintf(const_cast<char*>("%ld\t%ld\t%s"), osErr, zimErr, description.Get());
        CString entry;
        ZIM_Sprintf(entry, const_cast<char*>("%ld\t%ld\t%ld\t%s\t%ld\t%s\r"), kind, osErr, zimErr,
                    description.Get(), line, source.Get());
        mCopyText.Add(entry.Get());
    }
}

void CZIMX_ErrorListWap::WAPUserActionOW(long item, short)
{
    if (item == 3)
        OS_CloseDlog();
    else if (item == 4)
        mCopyText.SetClipboard();
}
