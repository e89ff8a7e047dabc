// UInColor.cpp — CInColor: the colour names of the active workspace and a swatch by name.
#include "InColor.h"

#include <string>

#include "IOS_String.h"
#include "InWorkspace.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHSwatchList.h"

namespace {

// The swatch classes that stand for colours the user can choose.
constexpr lh::ClassID kListedSwatchClasses[] = {7941, 21763};

bool IsListedClass(lh::ClassID cls)
{
    for (lh::ClassID listed : kListedSwatchClasses)
        if (cls == listed)
            return true;
    return false;
}

// Names are held in UTF-8 while the list takes the system encoding, so each is converted before it
// is added as a row.
void AddRow(IOS_String* out, const std::string& utf8)
{
    std::string system = lh::HostString::FromUTF8(utf8).GrabCString();
    out->Add(system.data());
    out->AddRow();
}

}  // namespace

short CInColor::GetAllColorNames(IOS_String* names)
{
    if (names == nullptr)
        return 0;
    // Written before the workspace is looked up, so the list holds this row even when no workspace
    // is active.
    AddRow(names, "None");
    lh::Database* workspace = inQueryActiveWorkspace();
    if (workspace == nullptr)
        return 0;
    // A swatch must pass both tests: its class is listed and it renders a colour.
    for (const lh::SwatchEntry& swatch : lh::SwatchList(*workspace))
        if (IsListedClass(swatch.cls) && lh::SwatchRendersColor(*workspace, swatch.uid))
            AddRow(names, swatch.name);
    return 0;
}

short CInColor::FindColorByName(lh::UID& colour, char* name)
{
    // Cleared first, so every failure leaves an invalid UID and not the caller's old value.
    colour = lh::kInvalidUID;
    lh::Database* workspace = inQueryActiveWorkspace();
    if (workspace == nullptr || name == nullptr)
        return -1;
    colour = lh::FindSwatchUID(*workspace, lh::HostString::FromSystem(name).GetUTF8());
    return colour == lh::kInvalidUID ? -1 : 0;
}
