// test_drag_handlers.cpp — the drag handlers on fake drags: a row drag is accepted only with
// its class flavour, a drop naming a dialog never takes an address from the drag data, and a
// row of a dialog shown on a panel dropped onto the host's document window reaches its dialog
// with the copy cursor shown over the window.
#include "plugin_test_support.h"

#include <cstring>
#include <memory>

#include "DragHandlers.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/testing_appearance.h"
#include "HIToolbox/testing_toolkit.h"
#include "IOS_Dlog.h"
#include "IndesignMain.h"
#include "TolvanePanels.h"
#include "layouthost/LHPanels.h"
#include "layouthost/LHSession.h"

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

// A dialog shown on a panel that counts the infos its drops send it.
class DropTarget final : public IOS_Dlog {
public:
    explicit DropTarget(long id) : mID(id) {}
    short DlogDetach(void*) override { return 0; }
    short DlogResize(long, long, void*) override { return 0; }
    short DlogRedraw(void*) override { return 0; }
    long GetResID() override { return mID; }
    long GetDialogType() override { return 0; }
    short IsDialogResizeable() override { return 0; }
    long GetOpenFlags() override { return 0x400; }
    short WAPItemState() override { return 0; }
    short GetDlogResizeMinMax(long* minW, long* minH, long* maxW, long* maxH) override
    {
        *minW = *minH = 100, *maxW = *maxH = 400;
        return 0;
    }
    char* GetDialogResTitle() override { return mTitle.data(); }
    short WAPItemStateEx(long, long, void*) override { return 0; }
    long WAPSendInfoHelper(long a, long b, long c, long d) override
    {
        sent.push_back({a, b, c, d});
        return 0;
    }
    std::vector<std::vector<long>> sent;

private:
    long mID;
    std::string mTitle = "Links";
};

// A row drag in the form a core outline list gives it: its text, the list (twice) and the row
// as this process's pointers, and the dialog by its 4-byte resource id.
DragRef CoreRowDrag(int32_t dialogId)
{
    static int listObject = 0, rowObject = 0;
    void* list = &listObject;
    void* row = &rowObject;
    DragRef drag = nullptr;
    EXPECT_EQ(NewDrag(&drag), noErr);
    AddDragItemFlavor(drag, 1, QMFourChar("TEXT"), "DRAGTEXT", 8, 0);
    AddDragItemFlavor(drag, 1, QMFourChar("clas"), &list, sizeof list, 0);
    AddDragItemFlavor(drag, 1, QMFourChar("list"), &list, sizeof list, 0);
    AddDragItemFlavor(drag, 1, QMFourChar("dlog"), &dialogId, sizeof dialogId, 0);
    AddDragItemFlavor(drag, 1, QMFourChar("magn"), &row, sizeof row, 0);
    return drag;
}

TEST_F(DragHandlers, ARowOfAPanelsDialogDroppedOntoTheDocumentWindowReachesThatDialog)
{
    TolvanePanelManager::RegisterPanelView();
    CIndesignMain main;
    DropTarget shown(20002);
    ASSERT_NE(main.AppCreatePalette(0x400, &shown, nullptr), 0);

    // Without a document the core's request installs nothing, and there is no main window.
    EXPECT_EQ(main.AppGetMainWindow(), nullptr);
    main.AppDeveloperHelpMethode(20007, 0, 0, 0, 0);
    lh::Application::Get().NewDocument("Layout");
    auto* window = static_cast<WindowRef>(lh::Application::Get().MainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main.AppGetMainWindow(), window);
    DragRef early = CoreRowDrag(20002);
    EXPECT_EQ(qm_testing::DragOntoWindow(window, {Point{30, 40}}, early), dragNotAcceptedErr) << "no handler yet";
    DisposeDrag(early);
    EXPECT_TRUE(shown.sent.empty());

    // The core asks for the handlers when its row drag starts; the drop reaches the dialog.
    main.AppDeveloperHelpMethode(20007, 0, 0, 0, 0);
    qm_testing::ResetAppearance();
    DragRef drag = CoreRowDrag(20002);
    EXPECT_EQ(qm_testing::DragOntoWindow(window, {Point{30, 40}, Point{60, 80}}, drag), noErr);
    DisposeDrag(drag);
    ASSERT_EQ(shown.sent.size(), 1u);
    EXPECT_EQ(shown.sent[0], (std::vector<long>{1, 0, 0, 0}));
    // The copy arrow over the window, the arrow again when the drag leaves it.
    std::vector<unsigned long> cursors = qm_testing::ThemeCursorHistory();
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.front(), static_cast<unsigned long>(kThemeCopyArrowCursor));
    EXPECT_EQ(qm_testing::CurrentThemeCursor(), static_cast<unsigned long>(kThemeArrowCursor));

    // A row of a dialog no panel shows is refused.
    DragRef other = CoreRowDrag(20004);
    EXPECT_EQ(qm_testing::DragOntoWindow(window, {Point{30, 40}}, other), dragNotAcceptedErr);
    DisposeDrag(other);
    EXPECT_EQ(shown.sent.size(), 1u);
    // So is a drop that names the shown dialog but carries no list: it is no row of a list.
    const int32_t shownId = 20002;
    DragRef noList = MakeDrag({{QMFourChar("clas"), 7}, {QMFourChar("dlog"), shownId}}, "DRAGTEXT");
    EXPECT_EQ(qm_testing::DragOntoWindow(window, {Point{30, 40}}, noList), dragNotAcceptedErr);
    DisposeDrag(noList);
    EXPECT_EQ(shown.sent.size(), 1u);
    lh::PanelManager::Get().Reset();
}

}  // namespace
