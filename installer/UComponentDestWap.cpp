// UComponentDestWap.cpp — CComponentDestWap: the components and destination page.
#include "installer/UComponentDestWap.h"

#include <string>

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
    // Shifts in one byte per round, first character highest, and pads short text with spaces: "AB"
    // gives 0x41422020 and an empty text gives 0x20202020. The cast to unsigned char keeps a byte
    // above 127 from sign-extending over the bytes already shifted in.
    unsigned long code = 0;
    for (long i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<unsigned char>(i < text.Len() ? text.GetChar(i) : ' ');
    return code;
}

}  // namespace

void CComponentDestWap::WAPInitOW()
{
    // Fetched before BindPage, since the pointer's presence is one of the arguments passed there.
    mHosts = ItemAs<COS_DlogItem_Uni_Popup>(kHosts);
    BindPage({1, 3, 4, 5, 6, 7, 8, 9, 10, kPath, kBrowse, kManual, 15, kBack, kNext, kHostsLabel, kCancel, kFrame}, 1, 20003,
             mHosts != nullptr);
}

void CComponentDestWap::WAPLoadItemDataOW()
{
    CInstallerMain* main = BoundMain();
    if (main == nullptr)
        return;
    // All eight boxes are cleared as well as hidden, because WAPItemStateOW counts checked boxes
    // without asking whether they are visible.
    for (long i = 0; i < kComponentBoxes; ++i) {
        Show(kFirstComponentBox + i, false);
        SetCheckState(kFirstComponentBox + i, 0);
    }
    CB_LLArray* product = main->GetProduct(main->GetInfo().mProductIndex);
    if (product == nullptr) {
        WAPItemStateOW();
        return;
    }

    // The boxes of the components; the frame ends 10 pixels below the last one shown.
    long shown = 0;
    for (CB_LLArray* component : CInstallerMain::SubArrays(product, kInstKey_Component)) {
        if (shown >= kComponentBoxes)
            break;
        // Boxes are handed out in component order, starting at item 3. SaveInfo walks the same
        // order with the same limit of eight, so both must change together.
        long box = kFirstComponentBox + shown++;
        SetCheckTitle(box, component->GetAsChar(kComp_Name));
        Show(box, true);
        SetCheckState(box, static_cast<short>(component->GetValue<long>(kComp_Selected, 0)));
    }
    if (shown > 0) {
        Rect last, frame;
        GetDlogItem(kFirstComponentBox + shown - 1)->GetFrameOW(last);
        GetDlogItem(kFrame)->GetFrameOW(frame);
        frame.bottom = static_cast<short>(last.bottom + 10);
        GetDlogItem(kFrame)->ReSizeOW(frame, 1);
    }

    CString creator(product->GetAsChar(kProd_Creator));
    CString hostName(product->GetAsChar(kProd_HostName));
    CString lowest(product->GetAsChar(kProd_MinHostVersion));
    CString highest(product->GetAsChar(kProd_MaxHostVersion));
    unsigned long type = FourChar(creator);
    if (creator.Compare(ZIM_Lit("NOTUSED"))) {
        mHostSearch = 0;
        WAPItemStateOW();
        return;
    }

    // Manual entry is the starting state; only a version search that returns 0 switches the page
    // to the popup.
    SetCheckState(kManual, 1);
    bool searched = false;
    short lastSearch = 0;
    bool rows = false;
    // Without a host name there is nothing to fill the popup with, so the manual box stays checked
    // and cannot be switched off.
    if (hostName.Len() == 0) {
        Enable(kManual, false);
    } else {
        CWString name(hostName), found, low(lowest), high(highest);
        lastSearch = OS_FindApplicationByVersionW(name.GetIOS_WString(), type, found.GetIOS_WString(),
                                                  low.GetIOS_WString(), high.GetIOS_WString());
        searched = true;
        if (lastSearch == 0) {
            // This placeholder comes before the hosts, so in a popup that was empty the hosts
            // start at index 1, which is why WAPItemStateOW asks for an index of at least 1.
            mHosts->AddItem(ZIM_Lit("-"));
            std::string list = found.GetUTF8() != nullptr ? found.GetUTF8() : "";
            size_t start = 0;
            while (start < list.size()) {
                size_t end = list.find('\r', start);
                std::string row = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
                start = end == std::string::npos ? list.size() : end + 1;
                if (row.empty())
                    continue;
                // Rows are separated by carriage returns and their fields by tabs.
                // "a\tb\tc\rd\te\tf" becomes the entries "a;b;c" and "d;e;f"; SaveInfo later
                // splits the chosen entry at the semicolons again.
                for (char& c : row)
                    if (c == '\t')
                        c = ';';
                CWString entry;
                entry.SetUTF8(const_cast<char*>(row.c_str()));
                mHosts->AddItem(entry);
                rows = true;
            }
            // Selects the last entry added: with the placeholder and two hosts the count is 3 and
            // index 2 is chosen.
            mHosts->SetCurItem(mHosts->CountItems() - 1);
            SetCheckState(kManual, 0);
            Enable(kManual, true);
        }
    }

    CString path;
    // The search by creator code runs only when the popup received no host. Its result replaces
    // that of the version search, so the test below judges whichever search ran last.
    if (!rows && creator.Len() > 0) {
        lastSearch = OS_ShellFindApplicationByType(&path, 0, type);
        searched = true;
    }
    // If neither search ran, there is no message and the path field is left empty.
    if (searched && lastSearch != 0) {
        path.Set(product->GetAsChar(kProd_DefaultHostPath));
        main->ShowListMessage(kInstMsgInfo, kInstStrNoHostFound);
    }
    path.ReplaceAll(0, ZIM_Lit("\\\\"), ZIM_Lit("\\"), 0);
    SetEditText(kPath, path.Get());
    WAPItemStateOW();
}

// Next needs at least one checked component. With the host search on, it also needs a host: an
// existing application at the typed path in manual mode, or a real popup entry otherwise. The
// manual box also decides which of the two sets of host items is visible.
void CComponentDestWap::WAPItemStateOW()
{
    if (!mBound)
        return;
    bool any = false;
    for (long i = 0; i < kComponentBoxes; ++i)
        any = any || CheckState(kFirstComponentBox + i) != 0;
    if (mHostSearch) {
        bool manual = CheckState(kManual) != 0;
        if (any) {
            if (manual) {
                CString path;
                GetEditText(kPath, path);
                any = path.Len() > 0 && OS_ApplicationExist(path.Get());
            } else {
                any = mHosts->GetCurItem() >= 1;
            }
        }
        Enable(kNext, any);
        Show(kPath, manual);
        Show(kBrowse, manual);
        Show(kHosts, !manual);
        Show(kHostsLabel, !manual);
    } else {
        for (long item : {kHosts, kPath, kBrowse, kManual, kHostsLabel})
            Show(item, false);
        Enable(kNext, any);
    }
}

void CComponentDestWap::SaveInfo()
{
    // Reset before the early return, so a missing product cannot leave the value of an earlier
    // call behind.
    mRunExternalOnly = 0;
    CInstallerMain* main = BoundMain();
    CB_LLArray* product = main != nullptr ? main->GetProduct(main->GetInfo().mProductIndex) : nullptr;
    if (product == nullptr)
        return;
    long checked = 0;
    bool runExternal = false;
    long box = kFirstComponentBox;
    for (CB_LLArray* component : CInstallerMain::SubArrays(product, kInstKey_Component)) {
        if (box >= kFirstComponentBox + kComponentBoxes)
            break;
        // The box number advances for unchecked components too, which keeps boxes and components
        // in step.
        short state = CheckState(box++);
        component->SetWithInt32(kComp_Selected, state);
        if (state == 0)
            continue;
        ++checked;
        if (CInstallerMain::IsRunExternalComponent(component)) {
            runExternal = true;
            // When several checked components run something external, the last one's destination
            // stays in mRunPath.
            main->GetInfo().mRunPath.Set(component->GetAsChar(kComp_Destination));
        }
    }
    // One external component checked alone sets the flag, and Next then goes straight to the
    // install page. Checked together with a second component, the count is 2 and the usual page
    // follows.
    if (runExternal && checked == 1)
        mRunExternalOnly = 1;

    CString destination;
    if (CheckState(kManual) != 0) {
        GetEditText(kPath, destination);
    } else {
        CString entry;
        mHosts->GetItem(entry, -1);
        entry.SetSeperators(ZIM_Lit(";"), ZIM_Lit("\r"));
        // The host's path is the third field, column 2 counted from 0. An entry with fewer fields,
        // such as the placeholder, leaves the destination empty, and that empty text is what gets
        // stored.
        if (entry.CountCols(0) >= 3)
            entry.GetCellAsCString(destination, 2, 0, 1);
    }
    product->SetWithCString(kProd_HostPath, destination);
}

short CComponentDestWap::RemoveVORLIX()
{
    CString folder;
    GetEditText(kPath, folder);
    // Cuts the path down to its folder with the closing colon, so the relative part can be
    // appended directly: "Disk:Apps:Host" becomes "Disk:Apps:".
    ZIM_ExtractPath(folder, nullptr);
    CString old;
    old.Set(folder);
    old.Add(ZIM_Lit("XTENSION:Vorlix.xnt"));
    unsigned long kind = OS_FileFolderType(old.Get());
    if (kind == kZIMKind_None)
        return 1;
    // Any answer but yes returns 0, which keeps the user on the page with the old plug-in
    // untouched.
    if (Main()->ShowListMessage(kInstMsgYesNo, kInstStrDeleteOldPlugin) != kInstAnswerYes)
        return 0;
    CInstallerMain::DeleteFileOrBundle(old, static_cast<long>(kind));
    return 1;
}

void CComponentDestWap::BrowseForProgPath()
{
    CString chosen;
    // The path field is overwritten only when the chooser reports a selection.
    if (OS_SelectFile(&chosen, ZIM_Lit("Select Application"), ZIM_Lit("Program (*.exe)|*.exe|$APPL"), 0))
        SetEditText(kPath, chosen.Get());
}

void CComponentDestWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = BoundMain();
    if (main == nullptr)
        return;
    switch (item) {
    case kBrowse:
        BrowseForProgPath();
        break;
    case kBack:
        // Going back stores the choices as well; WAPLoadItemDataOW reads the components' selected
        // state from the product when it fills the boxes.
        SaveInfo();
        LeaveBack(kInstDlogComponents);
        break;
    case kNext:
        // SaveInfo has to come first, because it sets mRunExternalOnly, which picks the next page
        // below. The choices stay stored even if the user then declines the deletion.
        SaveInfo();
        if (!RemoveVORLIX())
            break;
        LeaveForward(mRunExternalOnly ? kInstDlogInstall : kInstDlogComponents);
        break;
    case kCancel:
        main->DialogCancelSelected();
        break;
    default:
        break;
    }
}
