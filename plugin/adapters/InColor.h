// InColor.h — CInColor, the colours of the active workspace (object identifier 33): the list
// of its colour names for the core, and the lookup of a swatch by name for the table colours.
// Names cross as 8-bit text in the system encoding.
#pragma once
#include "IOS_Color.h"
#include "layouthost/LHTypes.h"

class CInColor final : public IOS_Color {
public:
    void Release() override { delete this; }
    // "None" and then the name of every swatch that draws with a colour, each followed by a
    // row end; always 0.
    short GetAllColorNames(IOS_String* names) override;

    // The UID of the swatch of that name in the active workspace: 0, or -1 (colour left
    // invalid) when no swatch has the name.
    short FindColorByName(lh::UID& colour, char* name);
};
