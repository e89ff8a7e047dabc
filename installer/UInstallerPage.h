// UInstallerPage.h — CInstallerPage, the base of the installer's wizard pages: the application
// object they work for, the binding of their items by number with the one note shown when the
// description lacks one, the window's close box asking before the installation is abandoned,
// and the item operations the pages use, which reach a page's check boxes, texts, edit
// fields, progress bar and browser through the dialog layer's item kinds (the toolkit
// layer's controls derive from them).
#pragma once
#include <initializer_list>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "foundation/UString.h"

class CInstallerMain;

class CInstallerPage : public COS_Dlog {
public:
    CInstallerPage(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);

    // The close box: the abort question; 0 (close) when confirmed, 3 (stay) when not.
    short WAPQueryCloseOW() override;

    // --- Item operations; an item that is missing or of another kind is left alone (0).
    short CheckState(long item);
    void SetCheckState(long item, short state);
    void SetCheckTitle(long item, char* title);
    void SetItemTitle(long item, char* text);   // a static text
    // The text of an edit field; empty for a missing item or one of another kind.
    void GetEditText(long item, CString& text);
    void SetEditText(long item, char* text);
    void SetProgress(long item, long maximum, long value);
    // Shows the local file (a colon path) in the browser item.
    void LoadDocument(long item, char* path);

protected:
    CInstallerMain* Main();
    // The application object once the page's items are bound (mBound); null before, or when
    // there is none.
    CInstallerMain* BoundMain();
    // The item as its kind; null when missing or of another kind.
    template <class Kind>
    Kind* ItemAs(long number)
    {
        return dynamic_cast<Kind*>(GetDlogItem(number));
    }
    // True when every numbered item is there; otherwise the note is shown once and false
    // returned.
    bool ItemsBound(std::initializer_list<long> items);
    // The binding of WAPInitOW: the items must be there (and the kinds the page checked
    // itself, kindsFound); then the picture item shows its picture. Sets and answers mBound.
    bool BindPage(std::initializer_list<long> items, long pictureItem, short pictureID, bool kindsFound = true);
    // Shows the picture resource in the picture item (when both are there).
    void ShowPicture(long item, short resID);
    // Leaves the page: the application object opens the next (or the previous) page for the
    // page left, then this one closes.
    void LeaveForward(long pageLeft);
    void LeaveBack(long pageLeft);
    // Shows or hides, enables or disables an item that may be missing.
    void Show(long item, bool show);
    void Enable(long item, bool enable);

    bool mBound = false;   // every item the page needs is there

private:
};
