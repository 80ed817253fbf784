#pragma once
// A fixture with an options window whose searches run on a tree of its own and report into the
// real result list, as the application sets them up. Tear-down stops any search, closes the
// window and forgets the alerts it answered.

#include <gtest/gtest.h>

#include <optional>

#include "options/HWindowControl.h"
#include "platform/testing/KitTesting.h"
#include "search/state/SearchThread.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

class OptionsWindowFixture : public testing::Test {
  protected:
    // Makes the window, not shown yet, the search's halt target; alerts are answered at once.
    void MakeWindow()
    {
        kit_testing::SetAlertAutoAnswer(0);
        window_ = new HWindowControl(kOptionsWindowFrame);  // the kit owns it; Quit frees it
        search_halt_target = window_;                       // as the application sets it
    }
    // Shows the window and waits until the GUI shows it.
    void ShowWindow()
    {
        window_->Show();
        kit_testing::FlushGui();
    }
    void TearDown() override
    {
        stop_search_and_wait();
        if (window_ != nullptr && window_->Lock())
            window_->Quit();
        kit_testing::SetAlertAutoAnswer(std::nullopt);
        kit_testing::TakeAnsweredAlerts();
    }

    SearchHarness harness_;  // also puts back the halt target, the limit and the directory
    TempTree tree_;
    HWindowControl* window_ = nullptr;
};
