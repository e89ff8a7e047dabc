// UHostAdapterFactory.cpp — the host adapter factory: it hands out the adapters of the adapters
// library first, then the two the shell itself holds (the text box and the hidden links, which
// need the shell's tagged text and hidden-text model).
#include "HostAdapterFactory.h"

#include <new>

#include "IOS_TextBox.h"
#include "InAdapters.h"
#include "InHiddenLink.h"
#include "InTextBox.h"
#include "ZIM_ObjectIds.h"

void* CreateHostAdapter(long id)
{
    if (void* adapter = inCreateAdapter(id))
        return adapter;
    switch (id) {
    case kZIMObjTextBox:
        return static_cast<IOS_TextBox*>(new (std::nothrow) CInTextBox);
    case kZIMObjHiddenLink:
        return static_cast<IOS_HiddenLink*>(new (std::nothrow) CInHiddenLink);
    default:
        return nullptr;
    }
}
