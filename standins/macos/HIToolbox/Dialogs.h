// Dialogs.h — the Dialog Manager's standard alert: a modal alert with a kind (icon), a
// message and up to three buttons. There is no display: each alert is recorded and answered
// by the scripted user (see testing_alerts.h), the first button when nobody chose one.
#pragma once
#include "MacTypes.h"

typedef SInt16 AlertType;
enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};

typedef SInt16 DialogItemIndex;
enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

// Where an alert is placed.
enum : UInt16 {
    kWindowDefaultPosition = 0x0000,
    kWindowCenterMainScreen = 0x280A,
    kWindowAlertPositionMainScreen = 0x300A,
    kWindowStaggerMainScreen = 0x380A,
    kWindowCenterParentWindow = 0xA80A,
    kWindowAlertPositionParentWindow = 0xB00A,
    kWindowStaggerParentWindow = 0xB80A,
    kWindowCenterParentWindowScreen = 0x680A,
    kWindowAlertPositionParentWindowScreen = 0x700A,
    kWindowStaggerParentWindowScreen = 0x780A,
};

typedef struct OpaqueModalFilterUPP* ModalFilterUPP;

// Button titles are length-prefixed strings; a null title means no such button.
struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    ModalFilterUPP filterProc;
    ConstStringPtr defaultText;
    ConstStringPtr cancelText;
    ConstStringPtr otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
};

// Shows the alert and waits for a button: its number goes to outItemHit. error and
// explanation are length-prefixed strings (explanation may be null); a null inAlertParam
// gives one "OK" button. paramErr (nothing shown) when error or outItemHit is null.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit);
