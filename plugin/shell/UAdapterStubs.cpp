// UAdapterStubs.cpp — the host adapters the factory hands out: those built in the adapters
// library first, then the others in their first form, where each answers every operation with
// kNotBuilt (29015, "not implemented by this host") and ends itself with Release, until its
// own class replaces it.
#include "AdapterStubs.h"

#include "InAdapters.h"
#include "InTextBox.h"

#include <new>

#include "IOS_TextBox.h"
#include "InHiddenLink.h"
#include "IOS_Table.h"

namespace {

constexpr short kNotBuilt = 29015;

class CInTable final : public IOS_Table {
public:
    void Release() override { delete this; }
    short Initalize(long box) override { return kNotBuilt; }
    short SetTableFlag(long flags) override { return kNotBuilt; }
    long GetTableFlag() override { return kNotBuilt; }
    short AdjustTable(IOS_TableInfo* info) override { return kNotBuilt; }
    long GetColFlag(long column) override { return kNotBuilt; }
    short HasFirstRowMergedCells() override { return kNotBuilt; }
    short UnMergeFirstRow() override { return kNotBuilt; }
    long GetPrevTable() override { return kNotBuilt; }
    long GetNextTable() override { return kNotBuilt; }
    short LinkTableTo(long box) override { return kNotBuilt; }
    short SetTableHeight(IOS_FixedValue* height) override { return kNotBuilt; }
};

}  // namespace

void* CreateHostAdapter(long id)
{
    if (void* adapter = inCreateAdapter(id))
        return adapter;
    switch (id) {
    case 6:
        return static_cast<IOS_TextBox*>(new (std::nothrow) CInTextBox);
    case 8:
        return static_cast<IOS_HiddenLink*>(new (std::nothrow) CInHiddenLink);
    case 23:
        return static_cast<IOS_Table*>(new (std::nothrow) CInTable);
    default:
        return nullptr;
    }
}
