// test_window_listeners.cpp — what the renderer's listeners hear: a window about to close is
// told while it is still shown and whole (hidden, disposed of while shown; not once it is
// hidden), and a window whose chasing arrows or progress bar go off is told at the end of the
// loop pass, once for each step of its work.
#include <vector>

#include "HIToolbox/testing_render.h"
#include "toolkit_test_support.h"

using qm_test::ToolkitTest;

namespace {

class WindowListeners : public ToolkitTest {
protected:
    void TearDown() override
    {
        qm_testing::SetWindowClosingListener(nullptr);
        qm_testing::SetWorkDoneListener(nullptr);
        ToolkitTest::TearDown();
    }

    WindowRef NewWindow()
    {
        Rect content{100, 100, 300, 400};
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &content, &window), noErr);
        ShowWindow(window);
        return window;
    }

    // One pass of the loop.
    static void Pass() { RunCurrentEventLoop(0); }
};

TEST_F(WindowListeners, AClosingWindowIsToldWhileItIsStillShownAndWhole)
{
    WindowRef hidden = NewWindow(), disposed = NewWindow(), quiet = NewWindow();
    struct Heard {
        WindowRef window;
        bool visible;
        bool painted;
    };
    std::vector<Heard> heard;
    qm_testing::SetWindowClosingListener([&heard](WindowRef w) {
        qm_testing::WindowImage image;
        heard.push_back({w, IsWindowVisible(w) != 0, qm_testing::RenderWindow(w, image)});
    });
    HideWindow(hidden);
    HideWindow(hidden);          // already hidden: nothing more
    DisposeWindow(disposed);
    DisposeWindow(hidden);       // hidden before: told when it was hidden, not again
    HideWindow(quiet);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].window, hidden);
    EXPECT_EQ(heard[1].window, disposed);
    EXPECT_EQ(heard[2].window, quiet);
    for (const Heard& h : heard) {
        EXPECT_TRUE(h.visible);
        EXPECT_TRUE(h.painted);
    }
    DisposeWindow(quiet);
}

TEST_F(WindowListeners, AWindowIsToldWhenTheWorkItShowsGoesOff)
{
    WindowRef window = NewWindow();
    Rect arrowsBox{10, 10, 26, 26}, barBox{40, 10, 52, 200};
    ControlRef arrows = nullptr, bar = nullptr;
    ASSERT_EQ(CreateChasingArrowsControl(window, &arrowsBox, &arrows), noErr);
    ASSERT_EQ(CreateProgressBarControl(window, &barBox, 0, 0, 10, false, &bar), noErr);
    DisableControl(bar);
    HideControl(arrows);
    long told = 0;
    qm_testing::SetWorkDoneListener([&told, window](WindowRef w) {
        EXPECT_EQ(w, window);
        ++told;
    });
    Pass();
    EXPECT_EQ(told, 0) << "nothing was under way";

    ShowControl(arrows);         // a step starts
    Pass();
    Pass();
    EXPECT_EQ(told, 0) << "still under way";
    HideControl(arrows);         // and ends
    EXPECT_EQ(told, 0) << "told at the end of the pass, not inside the change";
    Pass();
    EXPECT_EQ(told, 1);
    Pass();
    EXPECT_EQ(told, 1) << "once for each step";

    EnableControl(bar);          // a step shown by its progress
    Pass();
    SetControl32BitValue(bar, 5);
    Pass();
    EXPECT_EQ(told, 1);
    DisableControl(bar);
    Pass();
    EXPECT_EQ(told, 2);
    DisposeWindow(window);
}

}  // namespace
