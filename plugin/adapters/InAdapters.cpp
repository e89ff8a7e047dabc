// InAdapters.cpp — the factory of this library's adapters and the bound core.
#include "InAdapters.h"

#include <new>

#include "InBox.h"
#include "InColor.h"
#include "InDocument.h"
#include "InFixedValue.h"
#include "InLayer.h"
#include "InLayoutHelpers.h"
#include "InLibrary.h"
#include "InPictureBox.h"
#include "InPushTxtSelection.h"
#include "InSlug.h"
#include "InSpecial.h"
#include "InSpreadAndPages.h"
#include "InStyles.h"
#include "InTable.h"
#include "ZIM_ObjectIds.h"

namespace {

// These three pointers are shared by the whole library and start null. Their setters only
// overwrite them: nothing is released and no lock is taken, so whoever sets a pointer keeps its
// target alive until it is replaced or set back to null.
IOS_ApplicationHandler* gCoreHandler = nullptr;
IOS_ApplicationHandler* gRetiringCore = nullptr;
InTextBoxMaker gTextBoxMaker = nullptr;

}  // namespace

void* inCreateAdapter(long id)
{
    // Each case casts to the interface before the pointer becomes void*, because void* drops the
    // type: a caller must cast the result back to that same IOS_ interface, not to the CIn class.
    // With nothrow, a failed allocation also gives null, so null does not prove that the
    // identifier is unknown.
    switch (id) {
    case kZIMObjSpecial:
        return static_cast<IOS_Special*>(new (std::nothrow) CInSpecial);
    case kZIMObjLayoutHelpers:
        return static_cast<IOS_LayoutHelpers*>(new (std::nothrow) CInLayoutHelpers);
    case kZIMObjPictureBox:
        return static_cast<IOS_PictureBox*>(new (std::nothrow) CInPictureBox);
    case kZIMObjDocument:
        return static_cast<IOS_Document*>(new (std::nothrow) CInDocument);
    case kZIMObjFixedValue:
        return static_cast<IOS_FixedValue*>(new (std::nothrow) CInFixedValue);
    case kZIMObjLayer:
        return static_cast<IOS_Layer*>(new (std::nothrow) CInLayer);
    case kZIMObjBox:
        return static_cast<IOS_Box*>(new (std::nothrow) CInBox);
    case kZIMObjSlug:
        return static_cast<IOS_Slug*>(new (std::nothrow) CInSlug);
    case kZIMObjSpreadAndPages:
        return static_cast<IOS_SpreadAndPages*>(new (std::nothrow) CInSpreadAndPages);
    case kZIMObjLibrary:
        return static_cast<IOS_Library*>(new (std::nothrow) CInLibrary);
    case kZIMObjPushTxtSelection:
        return static_cast<IOS_PushTxtSelection*>(new (std::nothrow) CInPushTxtSelection);
    case kZIMObjStyles:
        return static_cast<IOS_Styles*>(new (std::nothrow) CInStyles);
    case kZIMObjColor:
        return static_cast<IOS_Color*>(new (std::nothrow) CInColor);
    case kZIMObjTable:
        return static_cast<IOS_Table*>(new (std::nothrow) CInTable);
    default:
        return nullptr;
    }
}

void inSetCoreHandler(IOS_ApplicationHandler* core)
{
    // Null unbinds the core: a CInCoreObject made afterwards is empty, while one made earlier
    // keeps its object and still releases it.
    gCoreHandler = core;
}

IOS_ApplicationHandler* inGetCoreHandler()
{
    return gCoreHandler;
}

void inSetRetiringCore(IOS_ApplicationHandler* core)
{
    // This leaves gCoreHandler as it is, so the caller must clear that one separately.
    // CInCoreObject asks only the bound core, so it never makes objects from the retiring one.
    gRetiringCore = core;
}

IOS_ApplicationHandler* inGetRetiringCore()
{
    return gRetiringCore;
}

void inSetTextBoxMaker(InTextBoxMaker maker)
{
    gTextBoxMaker = maker;
}

IOS_TextBox* inNewTextBox()
{
    // The maker's own result is passed on unchecked, so callers test for null even when a maker is
    // set.
    return gTextBoxMaker == nullptr ? nullptr : gTextBoxMaker();
}
