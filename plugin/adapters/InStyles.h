// InStyles.h — CInStyles, the styles of the host's documents (object identifier 30): the
// paragraph-style runs of the text of a box, read one at a time. Listing, deleting and
// copying styles are not answered by this host (29015).
#pragma once
#include <cstdint>
#include <vector>

#include "IOS_Styles.h"
#include "layouthost/LHHostString.h"

// One run of a paragraph style: [start, end) of the text model.
struct CInStyleItem {
    lh::HostString name;
    int32_t start = 0;
    int32_t end = 0;
};

class CInStyles final : public IOS_Styles {
public:
    static constexpr short kNotImplemented = 29015;

    void Release() override { delete this; }
    short GetAllParaStyleNames(IOS_String*) override { return kNotImplemented; }
    short GetAllCharStyleNames(IOS_String*) override { return kNotImplemented; }
    short DeleteParaStyleName(IOS_String*) override { return kNotImplemented; }
    short DeleteCharStyleName(IOS_String*) override { return kNotImplemented; }
    short InterDocCopyParaStyleName(long, long, IOS_String*) override { return kNotImplemented; }
    short InterDocCopyCharStyleName(long, long, IOS_String*) override { return kNotImplemented; }
    // Collects the runs of the box's text and starts reading them from the first. A box
    // without text changes nothing: the runs collected before stay, read from where the
    // reading stood. Always 0.
    short SetupNextParaStyleInBox(long box) override;
    // The next run: its start, end and style name, 1; 0 when no run is left.
    short NextParaStyleInBox(long& start, long& end, IOS_WString* name) override;

private:
    std::vector<CInStyleItem> mRuns;
    int32_t mPosition = 0;
};
