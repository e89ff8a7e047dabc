// UZIMX_StdUeberVersion_Tab.cpp — the about box's version page: the version rows, the list as
// plain text, as a mail body and as XML, and the mail to the maker's support.
#include "dialog/UZIMX_StdUeberVersion_Tab.h"

#include <sys/utsname.h>

#include <new>

#include "IOS_Application.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_Shell.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/USvnXml.h"
#include "platform/ZIM_GetVersion.h"

// Fills the about box's version page with name and value rows, and turns that list into clipboard
// text, XML or a mailto URL. WAPInitOW must bind the list before WAPLoadItemDataOW fills it; a
// null mList marks a page with missing items, which the row and export methods test for. The Add
// methods collect their facts from the version record, the patch tag, the host, the system and the
// Svn record, and pass them through AddRowDataToList. The exports read the cells back from the
// list, so rows added by the application are included.
char gZIM_Patch_Version[] = "<ZIM_PATCH_VERSION_TAG>00000000</ZIM_PATCH_VERSION_TAG>";

namespace {

constexpr long kFrameworkProductNo = 2902;
constexpr long kProductNoBase = 29020000;
constexpr long kVersionTextSize = 2048;

// "%09" runs after the first column of a mail row, by the cell's length in bytes, so that
// the values line up in a mail program's proportional font as well as they can.
long FirstColumnTabs(long length)
{
    // For example, "Version" has 7 bytes and gets 5 tabs, "OS Version" has 10 and gets 4, "Svn
    // Commit Date" has 15 and gets 3. Names above 21 bytes still get 2, so a value never runs
    // straight into its name.
    if (length < 5)
        return 6;
    if (length <= 8)
        return 5;
    if (length <= 14)
        return 4;
    if (length <= 21)
        return 3;
    return 2;
}

// The first "%ProduktnameVersion%" of the string-list item replaced by product.
void SupportText(CString& out, long index, CString& product)
{
    ZIM_GetCSTRItem(out, kZIMX_AboutSupportTexts, index);
    out.Replace(0, const_cast<char*>("%ProduktnameVersion%"), product.Get(), 0);
}

}  // namespace

void CZIMX_StdUeberVersion_Tab::WAPInitOW()
{
    mList = dynamic_cast<COS_DlogItem_Uni_List*>(GetItemOfType(1, kDlogItem_List));
    auto* mail = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(2, kDlogItem_Btn));
    auto* copy = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(3, kDlogItem_Btn));
    if (mList == nullptr || mail == nullptr || copy == nullptr) {
        // Clearing the list pointer is what turns the page off. The two buttons need no members,
        // because their clicks arrive by item number.
        mList = nullptr;
        ZIM_ReportDlogItemMissing();
        return;
    }
    mail->SetPictureOW(30014);
    copy->SetPictureOW(30015);
}

void CZIMX_StdUeberVersion_Tab::WAPLoadItemDataOW()
{
    if (mList == nullptr)
        return;
    AddStdVersion();
    AddPackagesPatchID();
    AddProductNo();
    AddDebugLogEnabled();
    AddLoaderInfo();
    AddSystemInfo();
    AddSvnXmlInfo();
    // The application gets the list itself rather than AddRowDataToList, and comes last, after the
    // framework's own rows.
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->AppAddVersionInformation(mList);
}

void CZIMX_StdUeberVersion_Tab::WAPUserActionOW(long item, short)
{
    if (item == 2) {
        CString xml;
        // The XML decides whether a mail is sent at all; the mail body is built from the list
        // again, in URL form.
        if (ExportListAsXml(xml) == 0)
            SendMailToSupport(xml);
    } else if (item == 3) {
        CopyListToClipboard();
    }
}

void CZIMX_StdUeberVersion_Tab::AddRowDataToList(char* name, char* value)
{
    // The tab in the format separates the two columns. Null texts become empty ones, since a null
    // pointer must not reach %s; callers may thus pass the Get() of a string that was never
    // filled.
    if (mList != nullptr)
        mList->AddRowSprintf(const_cast<char*>("%s\t%s"), name != nullptr ? name : "", value != nullptr ? value : "");
}

void CZIMX_StdUeberVersion_Tab::AddSystemInfo()
{
    // What the running system reports, so that a copied or mailed list tells support the
    // truth; fixed texts here named a system and a processor the user may not have.
    utsname names{};
    char unknown[] = "";
    // uname answers 0 on success. On failure both rows are still added, with empty values, so the
    // list keeps its shape.
    bool known = uname(&names) == 0;
    CString system;
    if (known)
        system.Sprintf(const_cast<char*>("%s %s"), names.sysname, names.release);
    AddRowDataToList(const_cast<char*>("OS Version"), known ? system.Get() : unknown);
    AddRowDataToList(const_cast<char*>("Processor"), known ? names.machine : unknown);
}

void CZIMX_StdUeberVersion_Tab::AddStdVersion()
{
    CString version;
    ZIM_GetDetailVersionCStr(nullptr, &version, nullptr, nullptr, nullptr, nullptr);
    AddRowDataToList(const_cast<char*>("Version"), version.Get());
    // Both buffers take what the record may hold; the short text is not shown here.
    char shortText[kVersionTextSize] = {0}, longText[kVersionTextSize] = {0};
    ZIM_GetVersionCStrings(1, shortText, longText);
    AddRowDataToList(const_cast<char*>("Long Version"), longText);
}

void CZIMX_StdUeberVersion_Tab::AddPackagesPatchID()
{
    CString tag, open, close;
    tag.Set(gZIM_Patch_Version);
    ZIM_Sprintf(open, const_cast<char*>("<%s>"), "ZIM_PATCH_VERSION_TAG");
    ZIM_Sprintf(close, const_cast<char*>("</%s>"), "ZIM_PATCH_VERSION_TAG");
    // With both tags cut out, only the text between them is left: the initial buffer gives
    // "00000000". The tag name here must stay the same as the one in gZIM_Patch_Version, or the
    // markup would show up in the row.
    tag.Replace(0, open.Get(), const_cast<char*>(""), 0);
    tag.Replace(0, close.Get(), const_cast<char*>(""), 0);
    AddRowDataToList(const_cast<char*>("Patch ID"), tag.Get());
}

void CZIMX_StdUeberVersion_Tab::AddProductNo()
{
    if (gOS_ZIMMainPtr == nullptr)
        return;
    long number = gOS_ZIMMainPtr->GetProductNumber();
    // The framework's own number gets no row.
    if (number == kFrameworkProductNo)
        return;
    // Short numbers are lifted into the full range: 15 becomes 29020015, while 29020015 is already
    // at or above the base and stays unchanged.
    if (number < kProductNoBase)
        number += kProductNoBase;
    CString text;
    ZIM_Sprintf(text, const_cast<char*>("%ld"), number);
    AddRowDataToList(const_cast<char*>("Product No."), text.Get());
}

void CZIMX_StdUeberVersion_Tab::AddDebugLogEnabled()
{
    // There is no row for a closed log, so a missing "Debug Log" row means that it was not open
    // when the page was loaded.
    if (ZIM_IsDebugLogOpen())
        AddRowDataToList(const_cast<char*>("Debug Log"), const_cast<char*>("Active"));
}

void CZIMX_StdUeberVersion_Tab::AddLoaderInfo()
{
    auto* host = static_cast<IOS_Application*>(ZIM_GetApplicationObject());
    if (host == nullptr)
        return;
    long library = 0, interface = 0, type = 0;
    host->AppGetLoaderVersion(&library, &interface, &type);
    static const struct {
        long type;
        const char *sdk, *version;
    } kSdks[] = {{kZIMHostCodeQuarkXPress7, "XTension XDK", "QXP 7"},
                 {kZIMHostCodeInDesignCS3, "PlugIn SDK", "CS3"},
                 {kZIMHostCodeQuarkXPress8, "XTension XDK", "QXP 8.0"},
                 {kZIMHostCodeInDesignCS4, "PlugIn SDK", "CS4"}};
    // A host type outside this table adds no SDK row; the two rows below are added all the same.
    for (const auto& sdk : kSdks)
        if (sdk.type == type)
            AddRowDataToList(const_cast<char*>(sdk.sdk), const_cast<char*>(sdk.version));
    CString text;
    // The library version is shown in hexadecimal without a prefix, the interface version in
    // decimal: a value of 255 would read "ff" here and "255" below.
    ZIM_Sprintf(text, const_cast<char*>("%lx"), library);
    AddRowDataToList(const_cast<char*>("ZIM Header"), text.Get());
    ZIM_Sprintf(text, const_cast<char*>("%ld"), interface);
    AddRowDataToList(const_cast<char*>("Interface"), text.Get());
}

void CZIMX_StdUeberVersion_Tab::AddSvnXmlInfo()
{
    CSvnXml svn(kZIMX_AboutSvnRecord);
    static const struct {
        const char* name;
        // Pointers to the reader methods let one loop handle all the facts; a further fact with
        // the same signature needs only another table line.
        short (CSvnXml::*read)(CString&);
    } kFacts[] = {{"Svn Commit Date", &CSvnXml::GetSvnCommitDate},
                  {"Svn Revision", &CSvnXml::GetSvnRevision},
                  {"Svn Commit Author", &CSvnXml::GetSvnCommitAuthor},
                  {"Svn Url", &CSvnXml::GetSvnUrl},
                  {"Svn Local Path", &CSvnXml::GetSvnLocalPath}};
    for (const auto& fact : kFacts) {
        CString value;
        // A reader that fails or leaves an empty text costs only its own row; the loop goes on
        // with the next fact.
        if ((svn.*fact.read)(value) == 0 && value.Len() > 0)
            AddRowDataToList(const_cast<char*>(fact.name), value.Get());
    }
}

void CZIMX_StdUeberVersion_Tab::AddSvnCommitRevision(CSvnXml* svn)
{
    CString value;
    if (svn != nullptr && svn->GetSvnCommitRevision(value) == 0 && value.Len() > 0)
        AddRowDataToList(const_cast<char*>("Svn Commit Revision"), value.Get());
}

void CZIMX_StdUeberVersion_Tab::AddUpdate()
{
    const char* answer = "No Connection";
    if (gOS_ZIMMainPtr != nullptr && gOS_ZIMMainPtr->IsHttpDownloadAvailable())
        answer = gOS_ZIMMainPtr->ExistNewUpdate() ? "Yes" : "No";
    AddRowDataToList(const_cast<char*>("Update available"), const_cast<char*>(answer));
}

short CZIMX_StdUeberVersion_Tab::GetListAsCString(CString* out, short urlForm)
{
    // The text is appended to what the caller's string already holds, which SendMailToSupport
    // relies on; the string is not cleared first.
    if (out == nullptr || mList == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    long cols = mList->CountCols();
    if (cols <= 0)
        return ZIM_Fail(kZIMErr_NotSupported);
    long rows = mList->CountRows();
    for (long row = 0; row < rows; ++row) {
        for (long col = 0; col < cols; ++col) {
            CString cell;
            mList->GetColText(cell, col, row);
            char* text = cell.Get() != nullptr ? cell.Get() : const_cast<char*>("");
            if (!urlForm) {
                // The tab follows each cell, the last one included, so a plain row reads
                // "Version", tab, value, tab, carriage return.
                out->SprintfAdd(const_cast<char*>("%s\t"), text);
                continue;
            }
            // The cell goes in as an argument, never as the format, so a percent sign in it is not
            // taken for a conversion.
            out->SprintfAdd(const_cast<char*>("%s"), text);
            // Only the name column needs padding by length. A "Patch ID" cell has 8 bytes and is
            // followed by five "%09", the value after it by two.
            long tabs = col == 0 ? FirstColumnTabs(cell.Len()) : 2;
            for (long i = 0; i < tabs; ++i)
                out->Add(const_cast<char*>("%09"));
        }
        // In URL form the line end is already percent-encoded. It goes through Add, as the tabs
        // do, because SprintfAdd would read "%0d" as a conversion.
        out->Add(const_cast<char*>(urlForm ? "%0d%0a" : "\r"));
    }
    return 0;
}

short CZIMX_StdUeberVersion_Tab::CopyListToClipboard()
{
    CString text;
    short err = GetListAsCString(&text, 0);
    // A failed export returns here, so the clipboard keeps its former content.
    if (err != 0)
        return err;
    return text.SetClipboard();
}

short CZIMX_StdUeberVersion_Tab::ExportListAsXml(CString& out)
{
    if (mList == nullptr)
        return ZIM_Fail(kZIMErr_NoPreview);
    if (mList->CountCols() <= 0)
        return ZIM_Fail(kZIMErr_NotSupported);
    CB_LLArray container;
    long rows = mList->CountRows();
    for (long row = 0; row < rows; ++row) {
        // Each list row becomes one sub-array under the same number 100, holding the name as entry
        // 1 and the value as entry 2. Further columns are not exported.
        CB_LLArray* entry = container.InsArray(100, 0);
        if (entry == nullptr)
            return ZIM_Fail(kZIMErr_Missing);
        CString name, value;
        mList->GetColText(name, 0, row);
        mList->GetColText(value, 1, row);
        entry->InsCString(1, name.Get() != nullptr ? name.Get() : const_cast<char*>(""));
        entry->InsCString(2, value.Get() != nullptr ? value.Get() : const_cast<char*>(""));
    }
    return container.ExportXml(out);
}

short CZIMX_StdUeberVersion_Tab::SendMailToSupport(CString& xml)
{
    if (xml.Len() == 0)
        return ZIM_Fail(kZIMErr_NotSupported);
    CString product, version;
    product.Set(gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetApplicationName() : const_cast<char*>(""));
    ZIM_GetDetailVersionCStr(nullptr, &version, nullptr, nullptr, nullptr, nullptr);
    // The application name and version together form the text that replaces the placeholder in
    // subject and body, such as "Name 1.2".
    product.SprintfAdd(const_cast<char*>(" %s"), version.Get() != nullptr ? version.Get() : "");

    CString address, subject, body, intro, url;
    ZIM_GetCSTRItem(address, kZIMX_AboutSupportTexts, 0);
    SupportText(subject, 1, product);
    SupportText(body, 2, product);
    ZIM_GetCSTRItem(intro, kZIMX_AboutSupportTexts, 3);
    intro.ReplaceAll(0, const_cast<char*>("\r"), const_cast<char*>("%0d%0a"), 0);

    ZIM_Sprintf(url, const_cast<char*>("mailto:%s?"), address.Get());
    url.SprintfAdd(const_cast<char*>("subject=%s&"), subject.Get());
    // The encoded line ends are passed as %s arguments because their percent signs would count as
    // conversions inside the format. Four of them leave three blank lines between body and intro.
    url.SprintfAdd(const_cast<char*>("body=%s%s%s%s%s"), body.Get(), "%0d%0a", "%0d%0a", "%0d%0a", "%0d%0a");
    url.Add(intro.Get());
    // Appends the rows directly behind the intro, with tabs and line ends already encoded.
    GetListAsCString(&url, 1);
    url.Add(const_cast<char*>("\r...\r---"));
    // This runs once the URL is complete, so it also catches carriage returns from the string-list
    // texts and the closing lines: "\r...\r---" becomes "%0d%0a...%0d%0a---". Spaces follow in the
    // same way, including those in the cells.
    url.ReplaceAll(0, const_cast<char*>("\r"), const_cast<char*>("%0d%0a"), 0);
    url.ReplaceAll(0, const_cast<char*>(" "), const_cast<char*>("%20"), 0);
    return OS_ShellOpenWebpage(url.Get());
}
