// The windows are placed wholly on the screen however large the desktop's scale makes them: run
// at a scale of 1.5 on a 1600x1000 screen (1067x667 of Qt's pixels), where the frames the
// program is built with reach past the screen's right and bottom edges.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/HApplication.h"
#include "options/HWindowControl.h"
#include "platform/storage/BFilePanel.h"
#include "platform/testing/KitTesting.h"
#include "results/HListWindow.h"
#include "tests/support/ScratchConfigHome.h"

namespace {

// Set before the GUI exists: the scale is read once, when Qt starts.
const bool scaled = setenv("QT_SCALE_FACTOR", "1.5", 1) == 0;

testing::AssertionResult WhollyOnScreen(BWindow* window)
{
    const BRect outer = kit_testing::ShownOuterFrame(window);
    const BRect screen = kit_testing::ScreenFrame(window);
    if (outer.left >= screen.left && outer.top >= screen.top && outer.right <= screen.right + 1 &&
        outer.bottom <= screen.bottom + 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << window->Title() << " at (" << outer.left << ", " << outer.top << ")-(" << outer.right
           << ", " << outer.bottom << ") on a screen of (" << screen.left << ", " << screen.top
           << ")-(" << screen.right << ", " << screen.bottom << ")";
}

TEST(PlacementTest, EveryWindowLiesWhollyOnTheScreenAtAScaleOf1_5)
{
    ASSERT_TRUE(scaled);
    ScratchConfigHome config_home;  // neither the user's options read nor ours stored
    auto* app = new HApplication;
    HWindowControl* options = app->control_window;
    kit_testing::RunOnGuiSoon([&] {
        kit_testing::FlushGui();
        EXPECT_LT(kit_testing::ScreenFrame(listwindow).right, 800)
            << "the screen is smaller than the frames";
        EXPECT_TRUE(WhollyOnScreen(listwindow));
        EXPECT_TRUE(WhollyOnScreen(options));
        // The kit's frame follows where the window went. The move reaches the window's thread as
        // input, so it is waited for rather than expected at once.
        const auto kit_frame_follows = [&] {
            if (!listwindow->Lock())
                return false;
            const BRect frame = listwindow->Frame();
            listwindow->Unlock();
            return frame == kit_testing::ShownFrame(listwindow);
        };
        EXPECT_TRUE(kit_testing::RunGuiUntil(kit_frame_follows));

        ASSERT_TRUE(kit_testing::Click(options, kDirectoryButtonName));
        BWindow* chooser = glob_filepanel->Window();
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return kit_testing::IsOnScreen(chooser); }));
        kit_testing::FlushGui();
        EXPECT_TRUE(WhollyOnScreen(chooser));
        kit_testing::RequestClose(options);
    });
    app->Run();
    delete app;
}

}  // namespace
