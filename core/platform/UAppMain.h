// UAppMain.h — CAppMain, the base of a product's main class: the framework's application
// object with the product-facing defaults (about box, language, closing through the host),
// and ZIM_CreateAppMain, through which the core makes the product's object.
#pragma once
#include "platform/UOS_ZIMMain.h"

class CAppMain : public COS_ZIMMain {
public:
    CAppMain() = default;
    CAppMain(CAppMain& other) : COS_ZIMMain(other) {}
    ~CAppMain() override = default;

    short AppTakedown(void* param) override;            // the framework's take-down, then 0
    short AppSetlanguage(long language, void* param) override;  // into the object gOS_ZIMMainPtr names
    short AppOpenAboutDlog() override;                  // dialog 30012, then 0

    // --- Slots 44 and 45.
    // AppCloseQuery's non-zero answer unchanged; else kZIMErr_NoHostApplication without a host, or the first
    // host's AppQuit(null) and 0.
    virtual short AppClose();
    virtual short AppCloseQuery();  // 0: closing allowed
};

// Supplied by the product (its main class derives from CAppMain): makes the product's
// application object, whose constructor chain stores it in gOS_ZIMMainPtr, and answers 1;
// 0 when it could not be made. The core declares it and never defines it.
short ZIM_CreateAppMain();
