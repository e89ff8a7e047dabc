// UInstallerPage.h — CInstallerPage, the base of the installer's wizard pages: the application
// object they work for, the binding of their items by number with the one note shown when the
// description lacks one, and the window's close box asking before the installation is
// abandoned.
#pragma once
#include <initializer_list>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"

class CInstallerMain;

class CInstallerPage : public COS_Dlog {
public:
    CInstallerPage(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);

    // The close box: the abort question; 0 (close) when confirmed, 3 (stay) when not.
    short WAPQueryCloseOW() override;

protected:
    CInstallerMain* Main();
    // The item as its kind; null when missing or of another kind.
    template <class Kind>
    Kind* ItemAs(long number)
    {
        return dynamic_cast<Kind*>(GetDlogItem(number));
    }
    // True when every numbered item is there; otherwise the note is shown once and false
    // returned.
    bool ItemsBound(std::initializer_list<COS_DlogItem_Uni*> items);
    // Shows the picture resource in the picture item (when both are there).
    void ShowPicture(long item, short resID);
    // Shows or hides, enables or disables an item that may be missing.
    static void Show(COS_DlogItem_Uni* item, bool show);
    static void Enable(COS_DlogItem_Uni* item, bool enable);
};
