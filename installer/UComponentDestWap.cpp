// UComponentDestWap.cpp — CComponentDestWap: the components and destination page.
#include "installer/UComponentDestWap.h"

#include <string>

#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallerMain.h"
#include "platform/OS_Choosers.h"
#include "platform/OS_FindApplication.h"

#include <Carbon/Carbon.h>

namespace {

// The first four characters of a creator text as a four-character code.
unsigned long FourChar(CString& text)
{
    unsigned long code = 0;
    for (long i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<unsigned char>(i < text.Len() ? text.GetChar(i) : ' ');
    return code;
}

}  // namespace

void CComponentDestWap::WAPInitOW()
{
    mBoxes.clear();
    bool boxes = true;
    for (long i = 0; i < kComponentBoxes; ++i) {
        mBoxes.push_back(ItemAs<COS_DlogItem_Uni_Check>(kFirstComponentBox + i));
        boxes = boxes && mBoxes.back() != nullptr;
    }
    mHosts = ItemAs<COS_DlogItem_Uni_Popup>(11);
    mPath = ItemAs<COS_DlogItem_Uni_Edit>(12);
    mManual = ItemAs<COS_DlogItem_Uni_Check>(14);
    mFrame = GetDlogItem(20);
    if (!boxes) {
        ItemsBound({nullptr});
        return;
    }
    if (ItemsBound({GetDlogItem(1), mHosts, mPath, GetDlogItem(13), mManual, GetDlogItem(15), GetDlogItem(16),
                    GetDlogItem(17), GetDlogItem(18), GetDlogItem(19), mFrame}))
        ShowPicture(1, 20003);
}

void CComponentDestWap::WAPLoadItemDataOW()
{
    CInstallerMain* main = Main();
    if (main == nullptr || mHosts == nullptr || mPath == nullptr || mManual == nullptr || mFrame == nullptr)
        return;
    for (COS_DlogItem_Uni_Check* box : mBoxes) {
        box->VisibleOW(0);
        box->SetState(0);
    }
    CB_LLArray* product = main->GetProduct(main->GetInfo().mProductIndex);
    if (product == nullptr)
        return;

    // The boxes of the components; the frame ends 10 pixels below the last one shown.
    size_t shown = 0;
    for (CB_LLArray* component : CInstallerMain::SubArrays(product, kInstKey_Component)) {
        if (shown >= mBoxes.size())
            break;
        COS_DlogItem_Uni_Check* box = mBoxes[shown++];
        CString title(component->GetAsChar(kComp_Name));
        box->SetTitle(title);
        box->VisibleOW(1);
        box->SetState(static_cast<short>(component->GetValue<long>(kComp_Selected, 0)));
    }
    if (shown > 0) {
        Rect last, frame;
        mBoxes[shown - 1]->GetFrameOW(last);
        mFrame->GetFrameOW(frame);
        frame.bottom = static_cast<short>(last.bottom + 10);
        mFrame->ReSizeOW(frame, 1);
    }

    CString creator(product->GetAsChar(kProd_Creator));
    CString hostName(product->GetAsChar(kProd_HostName));
    CString lowest(product->GetAsChar(kProd_MinHostVersion));
    CString highest(product->GetAsChar(kProd_MaxHostVersion));
    unsigned long type = FourChar(creator);
    if (creator.Compare(ZIM_Lit("NOTUSED"))) {
        mHostSearch = 0;
        return;
    }

    mManual->SetState(1);
    bool searched = false;
    short lastSearch = 0;
    bool rows = false;
    if (hostName.Len() == 0) {
        mManual->EnableOW(0);
    } else {
        CWString name(hostName), found, low(lowest), high(highest);
        lastSearch = OS_FindApplicationByVersionW(name.GetIOS_WString(), type, found.GetIOS_WString(),
                                                  low.GetIOS_WString(), high.GetIOS_WString());
        searched = true;
        if (lastSearch == 0) {
            mHosts->AddItem(ZIM_Lit("-"));
            std::string list = found.GetUTF8() != nullptr ? found.GetUTF8() : "";
            size_t start = 0;
            while (start < list.size()) {
                size_t end = list.find('\r', start);
                std::string row = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
                start = end == std::string::npos ? list.size() : end + 1;
                if (row.empty())
                    continue;
                for (char& c : row)
                    if (c == '\t')
                        c = ';';
                CWString entry;
                entry.SetUTF8(const_cast<char*>(row.c_str()));
                mHosts->AddItem(entry);
                rows = true;
            }
            mHosts->SetCurItem(mHosts->CountItems() - 1);
            mManual->SetState(0);
            mManual->EnableOW(1);
        }
    }

    CString path;
    if (!rows && creator.Len() > 0) {
        lastSearch = OS_ShellFindApplicationByType(&path, 0, type);
        searched = true;
    }
    if (searched && lastSearch != 0) {
        path.Set(product->GetAsChar(kProd_DefaultHostPath));
        main->ShowListMessage(kInstMsgInfo, kInstStrNoHostFound);
    }
    path.ReplaceAll(0, ZIM_Lit("\\\\"), ZIM_Lit("\\"), 0);
    mPath->SetText(path);
}

void CComponentDestWap::WAPItemStateOW()
{
    if (mHosts == nullptr || mPath == nullptr || mManual == nullptr)
        return;
    bool any = false;
    for (COS_DlogItem_Uni_Check* box : mBoxes)
        any = any || box->GetStateOW() != 0;
    COS_DlogItem_Uni* next = GetDlogItem(17);
    if (mHostSearch) {
        bool manual = mManual->GetStateOW() != 0;
        if (any) {
            if (manual) {
                CString path;
                mPath->GetTextOW(path);
                any = path.Len() > 0 && OS_ApplicationExist(path.Get());
            } else {
                any = mHosts->GetCurItem() >= 1;
            }
        }
        Enable(next, any);
        Show(mPath, manual);
        Show(GetDlogItem(13), manual);
        Show(mHosts, !manual);
        Show(GetDlogItem(18), !manual);
    } else {
        for (long item : {11L, 12L, 13L, 14L, 18L})
            Show(GetDlogItem(item), false);
        Enable(next, any);
    }
}

void CComponentDestWap::SaveInfo()
{
    mRunExternalOnly = 0;
    CInstallerMain* main = Main();
    CB_LLArray* product = main != nullptr ? main->GetProduct(main->GetInfo().mProductIndex) : nullptr;
    if (product == nullptr)
        return;
    long checked = 0;
    bool runExternal = false;
    size_t i = 0;
    for (CB_LLArray* component : CInstallerMain::SubArrays(product, kInstKey_Component)) {
        if (i >= mBoxes.size())
            break;
        short state = mBoxes[i++]->GetStateOW();
        component->SetWithInt32(kComp_Selected, state);
        if (state == 0)
            continue;
        ++checked;
        if (CInstallerMain::IsRunExternalComponent(component)) {
            runExternal = true;
            main->GetInfo().mRunPath.Set(component->GetAsChar(kComp_Destination));
        }
    }
    if (runExternal && checked == 1)
        mRunExternalOnly = 1;

    CString destination;
    if (mManual->GetStateOW() != 0) {
        mPath->GetTextOW(destination);
    } else {
        CString entry;
        mHosts->GetItem(entry, -1);
        entry.SetSeperators(ZIM_Lit(";"), ZIM_Lit("\r"));
        if (entry.CountCols(0) >= 3)
            entry.GetCellAsCString(destination, 2, 0, 1);
    }
    product->SetWithCString(kProd_HostPath, destination);
}

short CComponentDestWap::RemoveVORLIX()
{
    CString folder;
    mPath->GetTextOW(folder);
    ZIM_ExtractPath(folder, nullptr);
    CString old;
    old.Set(folder);
    old.Add(ZIM_Lit("XTENSION:Vorlix.xnt"));
    unsigned long kind = OS_FileFolderType(old.Get());
    if (kind == kZIMKind_None)
        return 1;
    if (Main()->ShowListMessage(kInstMsgYesNo, kInstStrDeleteOldPlugin) != kInstAnswerYes)
        return 0;
    CInstallerMain::DeleteFileOrBundle(old, static_cast<long>(kind));
    return 1;
}

void CComponentDestWap::BrowseForProgPath()
{
    CString chosen;
    if (OS_SelectFile(&chosen, ZIM_Lit("Select Application"), ZIM_Lit("Program (*.exe)|*.exe|$APPL"), 0))
        mPath->SetText(chosen);
}

void CComponentDestWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = Main();
    if (main == nullptr || mPath == nullptr)
        return;
    switch (item) {
    case 13:
        BrowseForProgPath();
        break;
    case 16:
        SaveInfo();
        main->DialogBackSelected(kInstDlogComponents);
        OS_CloseOK();
        break;
    case 17:
        SaveInfo();
        if (!RemoveVORLIX())
            break;
        main->DialogNextSelected(mRunExternalOnly ? kInstDlogInstall : kInstDlogComponents);
        OS_CloseOK();
        break;
    case 19:
        main->DialogCancelSelected();
        break;
    default:
        break;
    }
}
