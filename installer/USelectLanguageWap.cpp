// USelectLanguageWap.cpp — CSelectLanguageWap: the language page.
#include "installer/USelectLanguageWap.h"

#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallerMain.h"

// Lets the user choose the interface language and passes the choice to the main object. Loading
// selects the entry whose item data equals the current language, then SetPopupLanguage renames the
// two entries in that language and selects by position. Picking an entry applies it at once and
// leaves with kInstDlogLanguageChanged, while item 6 leaves with kInstDlogLanguage and changes
// nothing.
void CSelectLanguageWap::WAPInitOW()
{
    mLanguage = ItemAs<COS_DlogItem_Uni_Popup>(5);
    BindPage({1, 6, 7}, 1, 20004, mLanguage != nullptr);
}

void CSelectLanguageWap::WAPLoadItemDataOW()
{
    if (mLanguage == nullptr || Main() == nullptr)
        return;
    short language = Main()->GetLanguage();
    for (long i = 0; i < mLanguage->CountItems(); ++i)
        if (mLanguage->GetItemData(i) == language)
            mLanguage->SetCurItem(i);
    SetPopupLanguage(language);
}

void CSelectLanguageWap::SetPopupLanguage(short language)
{
    // Both positions 0 and 1 are written below, so a shorter list is left alone.
    if (mLanguage == nullptr || mLanguage->CountItems() < 2)
        return;
    // German must stay at position 0 and English at 1; another language leaves names and selection
    // as they are.
    if (language == kInstLangGerman) {
        mLanguage->SetItem(ZIM_Lit("Deutsch"), 0);
        mLanguage->SetItem(ZIM_Lit("Englisch"), 1);
        mLanguage->SetCurItem(0);
    } else if (language == kInstLangEnglish) {
        mLanguage->SetItem(ZIM_Lit("German"), 0);
        mLanguage->SetItem(ZIM_Lit("English"), 1);
        mLanguage->SetCurItem(1);
    }
}

void CSelectLanguageWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = Main();
    if (main == nullptr)
        return;
    switch (item) {
    case 5:
        main->AppSetlanguage(mLanguage->GetItemData(mLanguage->GetCurItem()), nullptr);
        LeaveForward(kInstDlogLanguageChanged);
        break;
    case 6:
        LeaveForward(kInstDlogLanguage);
        break;
    case 7:
        main->DialogCancelSelected();
        break;
    default:
        break;
    }
}
