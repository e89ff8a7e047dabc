// UQuillmoorDialogs.h — the product's dialog objects by id and the one door through which the
// product opens a dialog, so that both change in one place.
#pragma once

class COS_Dlog;
class COS_ZIMMain;
template <class T>
class CB_Array;

// The window object of one of the product's dialogs (20000-20006), made for the dialog
// manager (null when it cannot be made); null for every other id without recording anything.
COS_Dlog* QM_NewProductDialog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params);
// 1 for the product's own dialog ids.
short QM_IsProductDialog(long dialogId);

// Opens a dialog modelessly through the dialog manager with the product's open flags and no
// parameters.
void QM_OpenProductDialog(COS_ZIMMain* app, long dialogId);
