// UZIMX_StdUeberVersion_Tab.h — the about box's version page (dialog 30013): a two-column list
// of version facts (name, value) that the user can mail to the maker's support or copy.
#pragma once
#include "dialog/UOS_Dlog.h"

class CString;
class CSvnXml;
class COS_DlogItem_Uni_List;

// The patch tag: a patching tool finds the tag in the built program and writes the patch's
// number between its markers.
extern char gZIM_Patch_Version[];

enum : long {
    kZIMX_AboutSupportTexts = 30005,  // 0 address, 1 subject, 2 body, 3 text before the list
    kZIMX_AboutSvnRecord = 10000,     // text record with the version-control facts
};

class CZIMX_StdUeberVersion_Tab : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPFirstVisibleOW() override {}
    void WAPMsgHandlerOW(long, long, CB_Array<long>*) override {}
    void WAPItemStateOW() override {}
    void WAPCloseOW(long) override {}
    short WAPQueryCloseOW() override { return 0; }

    // The list as text: plain (each cell and a tab, a carriage return per row) or for a mail
    // address (cells padded by "%09" runs, "%0d%0a" per row). 29002 without out or list,
    // 29007 for a list without columns.
    short GetListAsCString(CString* out, short urlForm);
    // The first two columns as a container (one sub-array 100 per row) in its XML form.
    short ExportListAsXml(CString& out);
    // Opens a mail to the support address with the version list in its body.
    short SendMailToSupport(CString& xml);
    short CopyListToClipboard();

    // Row builders; each adds "name TAB value" rows.
    void AddRowDataToList(char* name, char* value);
    void AddStdVersion();
    void AddPackagesPatchID();
    void AddProductNo();
    void AddDebugLogEnabled();
    void AddLoaderInfo();
    // "OS Version" (system name and release) and "Processor" (machine), as the system reports them.
    void AddSystemInfo();
    void AddSvnXmlInfo();
    void AddSvnCommitRevision(CSvnXml* svn);
    void AddUpdate();

private:
    COS_DlogItem_Uni_List* mList = nullptr;  // item 1
};
