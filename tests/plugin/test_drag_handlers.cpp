// test_drag_handlers.cpp — the drag handlers on fake drags: a row drag is accepted only with
// its class flavour, and a drop naming a dialog never takes an address from the drag data.
#include "plugin_test_support.h"

#include <cstring>
#include <memory>

#include "DragHandlers.h"
#include "IndesignMain.h"

namespace {

struct Flavor {
    FlavorType type;
    int32_t value;
};

// A drag with one item carrying the given 4-byte flavours (and 'TEXT' when text is given).
DragRef MakeDrag(const std::vector<Flavor>& flavors, const char* text)
{
    DragRef drag = nullptr;
    EXPECT_EQ(NewDrag(&drag), noErr);
    for (const Flavor& f : flavors)
        AddDragItemFlavor(drag, 1, f.type, &f.value, sizeof f.value, 0);
    if (text != nullptr)
        AddDragItemFlavor(drag, 1, QMFourChar("TEXT"), text, static_cast<Size>(strlen(text)), 0);
    return drag;
}

class DragHandlers : public plugin_test::FreshHost {};

TEST_F(DragHandlers, TrackingAcceptsOnlyADragWithAClassFlavour)
{
    struct Case {
        std::vector<Flavor> flavors;
        const char* text;
        OSErr enter;
    };
    for (const Case& c : {Case{{{QMFourChar("clas"), 7}}, nullptr, noErr},
                          Case{{{QMFourChar("list"), 7}}, "row", dragNotAcceptedErr},
                          Case{{}, nullptr, dragNotAcceptedErr}}) {
        DragRef drag = MakeDrag(c.flavors, c.text);
        EXPECT_EQ(TolvaneDragTrackingHandler(kDragTrackingEnterHandler, nullptr, nullptr, drag), c.enter);
        for (DragTrackingMessage m : {kDragTrackingEnterWindow, kDragTrackingInWindow, kDragTrackingLeaveWindow,
                                      kDragTrackingLeaveHandler})
            EXPECT_EQ(TolvaneDragTrackingHandler(m, nullptr, nullptr, drag), noErr) << m;
        DisposeDrag(drag);
    }
}

TEST_F(DragHandlers, ADropNamingADialogIsRefusedUnlessThePlugInHostsThatDialog)
{
    CIndesignMain main;
    // The dialog flavour holds a number that would crash anyone who took it for an address.
    DragRef drop = MakeDrag({{QMFourChar("list"), 1}, {QMFourChar("dlog"), 0x41414141}}, "row text");
    EXPECT_EQ(TolvaneDragReceiveHandler(nullptr, nullptr, drop), dragNotAcceptedErr);
    DisposeDrag(drop);

    DragRef noDialog = MakeDrag({{QMFourChar("list"), 1}}, "row text");
    EXPECT_EQ(TolvaneDragReceiveHandler(nullptr, nullptr, noDialog), dragNotAcceptedErr);
    DisposeDrag(noDialog);

    DragRef picture = MakeDrag({{QMFourChar("list"), 1}, {QMFourChar("dlog"), 31500}}, nullptr);
    EXPECT_NE(TolvaneDragReceiveHandler(nullptr, nullptr, picture), noErr) << "no text: a picture drag";
    DisposeDrag(picture);
}

}  // namespace
