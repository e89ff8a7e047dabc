// UQuillmoorDialogs.cpp — the product's dialog ids and their window classes, and opening a
// dialog through the dialog manager.
#include "tracker/UQuillmoorDialogs.h"

#include "dialog/UOS_DlogMgr.h"
#include "platform/ZIM_AppHooks.h"
#include "tracker/UAutomatisationCfgTab.h"
#include "tracker/UDocCfgTab.h"
#include "tracker/UFindReplaceListWap.h"
#include "tracker/UMiscCfgTab.h"
#include "tracker/UPrefWap.h"
#include "tracker/USearchCfgTab.h"
#include "tracker/UQuillmoorDlog.h"
#include "tracker/UQuillmoorMain.h"

namespace {

// One entry per product dialog: its id and the maker of its window class (a function that
// makes it with new (std::nothrow) from id, flags, parameters and parent).
typedef COS_Dlog* (*DialogMaker)(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params);

// The maker of a window class whose constructor takes the dialog manager's arguments.
template <class Dialog>
COS_Dlog* NewDialog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params)
{
    return ZIM_MakeDlog<Dialog>(dialogId, flags, params, parent);
}

struct ProductDialog {
    long id;
    DialogMaker make;
};

const ProductDialog kProductDialogs[] = {
    {kQuillmoorDlogSettings, NewDialog<CPrefWap>},
    {kQuillmoorDlogFindReplace, NewDialog<CFindReplaceListWap>},
    {kQuillmoorDlogMain, QM_NewQuillmoorDlog},
    {kQuillmoorDlogSearchTab, NewDialog<CSearchCfgTab>},
    {kQuillmoorDlogDocTab, NewDialog<CDocCfgTab>},
    {kQuillmoorDlogAutomationTab, NewDialog<CAutomatisationCfgTab>},
    {kQuillmoorDlogMiscTab, NewDialog<CMiscCfgTab>},
};

const ProductDialog* Find(long dialogId)
{
    for (const ProductDialog& d : kProductDialogs) {
        if (d.id == dialogId)
            return &d;
    }
    return nullptr;
}

}  // namespace

short QM_IsProductDialog(long dialogId)
{
    return Find(dialogId) != nullptr ? 1 : 0;
}

COS_Dlog* QM_NewProductDialog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params)
{
    const ProductDialog* dialog = Find(dialogId);
    if (dialog == nullptr)
        return nullptr;  // the framework's own dialogs
    return dialog->make(parent, flags, dialogId, params);
}

void QM_OpenProductDialog(COS_ZIMMain* app, long dialogId)
{
    ZIM_GetAppHooks().openDialog(app, kQuillmoorOpenFlags, dialogId, nullptr);
}
