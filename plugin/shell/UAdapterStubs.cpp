// UAdapterStubs.cpp — the host adapters the factory hands out: those built in the adapters
// library first, then the others in their first form, where each answers every operation with
// kNotBuilt (29015, "not implemented by this host") and ends itself with Release, until its
// own class replaces it.
#include "AdapterStubs.h"

#include "InAdapters.h"

#include <new>

#include "IOS_TextBox.h"
#include "IOS_HiddenLink.h"
#include "IOS_Library.h"
#include "IOS_PushTxtSelection.h"
#include "IOS_Styles.h"
#include "IOS_Color.h"

namespace {

// Hands out a host object for a numeric id. CreateHostAdapter asks inCreateAdapter first, and only
// when that returns null does its switch build one of the six classes here. Each of them
// implements one host interface, adds no fields, and returns the same code from every operation
// but Release, so the calls need no set-up and no order. The caller gets an untyped pointer, uses
// it through the interface that belongs to the id, and gives it up with Release.
constexpr short kNotBuilt = 29015;

// Output arguments are left untouched: ExportText returns 29015 and `text` still holds whatever
// the caller had in it. The return code must be looked at before the argument is read.
class CInTextBox final : public IOS_TextBox {
public:
    // Needs an object made with new and may run once, since the pointer is dead afterwards. `this`
    // has the concrete type here, so the delete does not depend on the interface having a virtual
    // destructor. The other classes end the same way.
    void Release() override { delete this; }
    short Initalize(long box) override { return kNotBuilt; }
    short LoadText(char* path, long flags) override { return kNotBuilt; }
    short LoadTextPart(char* path, long flags, long start, long end) override { return kNotBuilt; }
    short ExportText(IOS_String& text, long flags) override { return kNotBuilt; }
    short ExportTextPart(IOS_String& text, long flags, long start, long end) override { return kNotBuilt; }
    short AdjustText(long mode) override { return kNotBuilt; }
    short ClearText() override { return kNotBuilt; }
    short ThreadToBox(long box, long flags) override { return kNotBuilt; }
    // The return value is the only channel here, so the code arrives in place of a length, as
    // 29015. It is below 32767, so it fits the short results and widens to long unchanged.
    long Length() override { return kNotBuilt; }
    short HasOverflow() override { return kNotBuilt; }
    short GetOverflow(IOS_String* text) override { return kNotBuilt; }
    short TranslateTOLV_3_Tags() override { return kNotBuilt; }
    short AdjustAutomaticTextFrame() override { return kNotBuilt; }
    short InsertBoxAnchored(long box, long offset) override { return kNotBuilt; }
};

class CInHiddenLink final : public IOS_HiddenLink {
public:
    void Release() override { delete this; }
    short Initalize(long a, long b, long c, long d, long e) override { return kNotBuilt; }
    short SetupNextHiddenLink() override { return kNotBuilt; }
    short NextHiddenLink() override { return kNotBuilt; }
    long GetOpenParenOffset() override { return kNotBuilt; }
    long GetCloseParenOffset() override { return kNotBuilt; }
    short IsOffsetBetweenParen(long offset) override { return kNotBuilt; }
    short SelectHiddenLinkFromOffset(long offset) override { return kNotBuilt; }
    short SetHiddenLink(char* link) override { return kNotBuilt; }
    short GetHiddenLink(char* buffer, long size) override { return kNotBuilt; }
    short SetVisibleText(char* text, long length) override { return kNotBuilt; }
    short GetVisibleText(char* buffer, long size, long flags) override { return kNotBuilt; }
    long GetVisibleTextLength() override { return kNotBuilt; }
    short CreateHiddenLink(char* link, long start, long end) override { return kNotBuilt; }
    short DeleteHiddenLink() override { return kNotBuilt; }
};

class CInLibrary final : public IOS_Library {
public:
    void Release() override { delete this; }
    short GetAllItemNames(IOS_String* names) override { return kNotBuilt; }
    short CopyItem(char* name, long page, IOS_FixedValue* top, IOS_FixedValue* left) override { return kNotBuilt; }
    short SetupNextCopyBox() override { return kNotBuilt; }
    // A loop over the boxes has to stop on the result of SetupNextCopyBox, because this call
    // returns 29015 each time and does not run out.
    long NextCopyBox() override { return kNotBuilt; }
    short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override { return kNotBuilt; }
    short AddItem(char* name) override { return kNotBuilt; }
    short AddItemFromPage(char* name, long page) override { return kNotBuilt; }
    short ReplaceItem(char* name) override { return kNotBuilt; }
    short ExistItem(char* name) override { return kNotBuilt; }
    short DeleteItem(char* name) override { return kNotBuilt; }
    short CopyPageContentFromDocument(char* path, long first, long last, IOS_FixedValue* top, IOS_FixedValue* left, IOS_IntArray* boxes) override { return kNotBuilt; }
};

class CInPushTxtSelection final : public IOS_PushTxtSelection {
public:
    void Release() override { delete this; }
    short Initalize(long flags) override { return kNotBuilt; }
};

class CInStyles final : public IOS_Styles {
public:
    void Release() override { delete this; }
    short GetAllParaStyleNames(IOS_String* names) override { return kNotBuilt; }
    short GetAllCharStyleNames(IOS_String* names) override { return kNotBuilt; }
    short DeleteParaStyleName(IOS_String* name) override { return kNotBuilt; }
    short DeleteCharStyleName(IOS_String* name) override { return kNotBuilt; }
    short InterDocCopyParaStyleName(long fromDoc, long toDoc, IOS_String* name) override { return kNotBuilt; }
    short InterDocCopyCharStyleName(long fromDoc, long toDoc, IOS_String* name) override { return kNotBuilt; }
    short SetupNextParaStyleInBox(long box) override { return kNotBuilt; }
    // `start`, `end` and `name` are not written, so they keep the values they had before the call.
    short NextParaStyleInBox(long& start, long& end, IOS_WString* name) override { return kNotBuilt; }
};

class CInColor final : public IOS_Color {
public:
    void Release() override { delete this; }
    short GetAllColorNames(IOS_String* names) override { return kNotBuilt; }
};

}  // namespace

// The caller owns the result and must test it for null, which stands both for an id that neither
// source knows and for a failed allocation.
void* CreateHostAdapter(long id)
{
    // The library's adapter wins whenever there is one, so a case below takes effect only while
    // the library returns null for its id.
    if (void* adapter = inCreateAdapter(id))
        return adapter;
    switch (id) {
    case 6:
        // The cast to the interface comes before the conversion to void*, which drops the type.
        // The caller can then cast back to IOS_TextBox*, the very pointer type that went in. A new
        // case needs the same cast to its own interface.
        return static_cast<IOS_TextBox*>(new (std::nothrow) CInTextBox);
    case 8:
        return static_cast<IOS_HiddenLink*>(new (std::nothrow) CInHiddenLink);
    case 12:
        return static_cast<IOS_Library*>(new (std::nothrow) CInLibrary);
    case 22:
        return static_cast<IOS_PushTxtSelection*>(new (std::nothrow) CInPushTxtSelection);
    case 30:
        return static_cast<IOS_Styles*>(new (std::nothrow) CInStyles);
    case 33:
        return static_cast<IOS_Color*>(new (std::nothrow) CInColor);
    default:
        return nullptr;
    }
}
