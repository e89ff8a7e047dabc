// Tests of the movie items: the first start by style (play, first frame, wait), looping by
// the item's timer, play, pause and stop, the movie control following the item's bounds,
// the movie dropped in the background and loaded again, a missing file, and the movie view
// of compositing windows.
#include <gtest/gtest.h>

#include <QMExtensions.h>

#include <memory>
#include <string>

#include "HIToolbox/testing_toolkit.h"
#include "QuickTime/testing_movies.h"
#include "carbon/UOS_DlogItem_Mac_Video.h"
#include "dialog_binding_support.h"

namespace binding_test {
namespace {

class MovieItemTest : public BindingTest {
protected:
    // A movie file of one second (600 units at 600 a second), 320 by 240; its colon path.
    std::string MovieFile(const char* name = "logo.qmm", long duration = 600)
    {
        std::string posix = mFolder.Path() + "/" + name;
        EXPECT_TRUE(qm_testing::WriteMovieFile(posix, duration, 600, 320, 240));
        char colon[1024] = {0};
        EXPECT_EQ(QMPosixToColonPath(posix.c_str(), colon, sizeof colon), noErr);
        return colon;
    }
    HookDialog* OpenMovie(const std::string& path, long style)
    {
        mPath = path;
        return OpenItems({{1, kDlogItem_Video, 10, 20, 130, 180, mPath.c_str(), 0, style}});
    }
    static COS_DlogItem_Mac_Video* Video(HookDialog* dialog)
    {
        return dynamic_cast<COS_DlogItem_Mac_Video*>(dialog->Item(1));
    }
    std::string mPath;
};

// The first start by style: 8 plays at once, 16 shows the first frame and waits, 0 waits;
// PlayOW then plays, PauseOW holds, StopOW goes back to the beginning.
TEST_F(MovieItemTest, FirstStartFollowsTheStyleThenTheCallsDriveIt)
{
    std::string path = MovieFile();
    struct Case {
        long style;
        Fixed rate;
    } cases[] = {{kVideoStyleAutoPlay, 1 << 16}, {kVideoStyleFirstFrame, 0}, {0, 0}};
    for (const Case& c : cases) {
        HookDialog* dialog = OpenMovie(path, c.style);
        ASSERT_NE(dialog, nullptr);
        COS_DlogItem_Mac_Video* item = Video(dialog);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetMovie(), nullptr) << c.style;
        EXPECT_EQ(item->IsFirstStart(), 0);
        EXPECT_EQ(GetMovieRate(item->GetMovie()), c.rate) << c.style;
        qm_testing::RunFor(500);
        EXPECT_EQ(GetMovieTime(item->GetMovie(), nullptr), c.rate != 0 ? 300 : 0) << c.style;
        dialog->OS_CloseDlog();
    }

    HookDialog* dialog = OpenMovie(path, kVideoStyleFirstFrame);
    COS_DlogItem_Mac_Video* item = Video(dialog);
    Movie movie = item->GetMovie();
    item->PlayOW();
    qm_testing::RunFor(250);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 150);
    item->PauseOW();
    qm_testing::RunFor(250);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 150);
    item->StopOW();
    EXPECT_EQ(GetMovieRate(movie), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 0);
    dialog->OS_CloseDlog();
    EXPECT_EQ(qm_testing::LiveMovieCount(), 0);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().timers, 0);
}

// A looping movie starts again within a millisecond of its end; without looping it stays at
// its end.
TEST_F(MovieItemTest, LoopTimerRestartsTheMovieAtItsEnd)
{
    std::string path = MovieFile();
    HookDialog* looping = OpenMovie(path, kVideoStyleLoop | kVideoStyleAutoPlay);
    ASSERT_NE(looping, nullptr);
    Movie movie = Video(looping)->GetMovie();
    ASSERT_NE(Video(looping)->GetLoopTimer(), nullptr);
    qm_testing::RunFor(1000);
    qm_testing::RunFor(2);
    EXPECT_NE(GetMovieRate(movie), 0);
    EXPECT_LE(GetMovieTime(movie, nullptr), 2) << "back at the beginning";
    qm_testing::RunFor(500);
    EXPECT_GE(GetMovieTime(movie, nullptr), 299);
    looping->OS_CloseDlog();

    HookDialog* once = OpenMovie(path, kVideoStyleAutoPlay);
    movie = Video(once)->GetMovie();
    EXPECT_EQ(Video(once)->GetLoopTimer(), nullptr);
    qm_testing::RunFor(1500);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 600);
    EXPECT_EQ(GetMovieRate(movie), 0);
    once->OS_CloseDlog();
}

// The movie control lies inside the item (4 pixels in with the well) and follows the item's
// bounds; with the controller hidden the movie's box follows as well.
TEST_F(MovieItemTest, MovieControlFollowsTheItemBounds)
{
    HookDialog* dialog = OpenMovie(MovieFile(), kVideoStyleWell);
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Video* item = Video(dialog);
    ControlRef movieControl = item->GetMovieControl();
    ASSERT_NE(movieControl, nullptr);
    EXPECT_TRUE(qm_testing::MovieControllerHidden(movieControl));
    EXPECT_EQ(qm_testing::MovieControlMovie(movieControl), item->GetMovie());
    Rect bounds{};
    GetControlBounds(movieControl, &bounds);
    Rect inset{14, 24, 126, 176};
    EXPECT_TRUE(EqualRect(&bounds, &inset));
    ControlRef parent = nullptr;
    GetSuperControl(movieControl, &parent);
    EXPECT_EQ(parent, item->GetControl());

    Rect moved{50, 60, 250, 300};
    SetControlBounds(item->GetControl(), &moved);
    GetControlBounds(movieControl, &bounds);
    Rect expected{54, 64, 246, 296};
    EXPECT_TRUE(EqualRect(&bounds, &expected));
    Rect box{};
    GetMovieBox(item->GetMovie(), &box);
    EXPECT_TRUE(EqualRect(&box, &expected)) << "the hidden controller lets the picture scale";

    // The well is drawn inside the item.
    qm_testing::ClearDrawLog(dialog->Window());
    Draw1Control(item->GetControl());
    bool well = false;
    for (const auto& op : qm_testing::DrawLog(dialog->Window()))
        well = well || (op.kind == "well" && op.state == kThemeStatePressed && op.text.empty());
    EXPECT_TRUE(well);
    dialog->OS_CloseDlog();

    HookDialog* shown = OpenMovie(MovieFile("bar.qmm"), kVideoStyleController);
    EXPECT_FALSE(qm_testing::MovieControllerHidden(Video(shown)->GetMovieControl()));
    Rect before{};
    GetMovieBox(Video(shown)->GetMovie(), &before);
    SetControlBounds(Video(shown)->GetControl(), &moved);
    Rect after{};
    GetMovieBox(Video(shown)->GetMovie(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "with the controller the box stays";
    shown->OS_CloseDlog();
}

// In the background the movie is thrown away; back in front it is loaded again from the
// path and, the first start being over, plays at once from its beginning.
TEST_F(MovieItemTest, DeactivationDropsTheMovieAndActivationReloadsIt)
{
    HookDialog* dialog = OpenMovie(MovieFile(), 0);
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Video* item = Video(dialog);
    EXPECT_EQ(qm_testing::LiveMovieCount(), 1);
    DeactivateControl(item->GetControl());
    EXPECT_EQ(item->GetMovieControl(), nullptr);
    EXPECT_EQ(item->GetMovie(), nullptr);
    EXPECT_EQ(qm_testing::LiveMovieCount(), 0);
    item->PlayOW();   // nothing to play: nothing happens

    ActivateControl(item->GetControl());
    ASSERT_NE(item->GetMovie(), nullptr);
    EXPECT_EQ(GetMovieRate(item->GetMovie()), 1 << 16);
    EXPECT_EQ(GetMovieTime(item->GetMovie(), nullptr), 0);
    EXPECT_EQ(qm_testing::LiveMovieCount(), 1);

    // Loading another file replaces the movie.
    EXPECT_EQ(item->LoadFileOW(const_cast<char*>(MovieFile("other.qmm", 1200).c_str()), 0), 0);
    ASSERT_NE(item->GetMovie(), nullptr);
    EXPECT_EQ(GetMovieDuration(item->GetMovie()), 1200);
    EXPECT_EQ(qm_testing::LiveMovieCount(), 1);
    dialog->OS_CloseDlog();
    EXPECT_EQ(qm_testing::LiveMovieCount(), 0);
}

// A missing or unreadable file leaves the item without a movie; the item itself is made.
TEST_F(MovieItemTest, MissingOrForeignFileLeavesTheItemWithoutAMovie)
{
    std::string garbage = mFolder.Path() + "/garbage.qmm";
    {
        FILE* f = fopen(garbage.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("not a movie\n", f);
        fclose(f);
    }
    char colon[1024] = {0};
    ASSERT_EQ(QMPosixToColonPath(garbage.c_str(), colon, sizeof colon), noErr);
    for (std::string path : {MovieFile() + "x", std::string(colon)}) {
        HookDialog* dialog = OpenMovie(path, kVideoStyleLoop | kVideoStyleAutoPlay);
        ASSERT_NE(dialog, nullptr);
        COS_DlogItem_Mac_Video* item = Video(dialog);
        ASSERT_NE(item, nullptr) << path;
        EXPECT_NE(item->GetControl(), nullptr);
        EXPECT_EQ(item->GetMovie(), nullptr);
        item->PlayOW();
        item->StopOW();
        qm_testing::RunFor(5);   // the loop timer finds nothing to restart
        EXPECT_EQ(item->CreateMovieCtrl(path.c_str()) != noErr, true);
        dialog->OS_CloseDlog();
    }
}

// The movie view of compositing windows: style 8 plays at once, style 4 loops through the
// controller, the controller shows only with style 2, and the movie goes with the item.
TEST_F(MovieItemTest, CompositingMovieViewPlaysAndLoopsThroughItsController)
{
    HookDialog* dialog = OpenItems({});
    ASSERT_NE(dialog, nullptr);
    ChangeWindowAttributes(dialog->Window(), kWindowCompositingAttribute, 0);
    std::string path = MovieFile();
    auto item = std::make_unique<COS_DlogItem_Mac_VideoCompo>(dialog, 4);
    ASSERT_EQ(item->CreateOW(const_cast<char*>(path.c_str()), 0, kVideoStyleAutoPlay | kVideoStyleLoop, 10, 20, 130,
                             180),
              0);
    HIViewRef view = item->GetControl();
    Movie movie = item->GetMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(HIMovieViewGetMovie(view), movie);
    EXPECT_EQ(HIMovieViewGetAttributes(view) & kHIMovieViewControllerVisibleAttribute, 0u);
    EXPECT_TRUE(qm_testing::MovieLooping(movie));
    EXPECT_NE(GetMovieRate(movie), 0);
    qm_testing::RunFor(1250);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 150) << "looped once";
    item->StopOW();
    EXPECT_EQ(GetMovieTime(movie, nullptr), 0);
    EXPECT_EQ(GetMovieRate(movie), 0);

    auto still = std::make_unique<COS_DlogItem_Mac_VideoCompo>(dialog, 5);
    ASSERT_EQ(still->CreateOW(const_cast<char*>(path.c_str()), 0, kVideoStyleController, 140, 20, 200, 180), 0);
    EXPECT_NE(HIMovieViewGetAttributes(still->GetControl()) & kHIMovieViewControllerVisibleAttribute, 0u);
    EXPECT_EQ(GetMovieRate(still->GetMovie()), 0);
    EXPECT_FALSE(qm_testing::MovieLooping(still->GetMovie()));
    still->PlayOW();
    EXPECT_NE(GetMovieRate(still->GetMovie()), 0);
    EXPECT_EQ(qm_testing::LiveMovieCount(), 2);
    item.reset();
    still.reset();
    EXPECT_EQ(qm_testing::LiveMovieCount(), 0);
    dialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
