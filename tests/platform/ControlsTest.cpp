// Controls and menus: the options-like layout shows whole, and the user's input reaches the kit
// in order, only through enabled controls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BView.h"
#include "platform/testing/KitTesting.h"
#include "tests/platform/KitWindowProbe.h"

namespace {

constexpr uint32 kCommitted = 'cmtd';
constexpr uint32 kPressed = 'prsd';
constexpr uint32 kToggled = 'tgld';
constexpr uint32 kOpen = 'open';
constexpr uint32 kOther = 'othr';
// No control sends this code; the test posts it itself to hold the window's thread inside its
// handler.
constexpr uint32 kDisableLater = 'dsbl';

// Tests build their views and set on_message before Show. Once the window is shown its own thread
// is at work, so from then on the test thread reads or changes kit views between Lock and Unlock,
// while kit_testing drives and inspects the widgets.
class ControlsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        kit_testing::EnsureGui();
        window_ = new KitWindowProbe(BRect(20, 230, 330, 420), "controls",
                                     B_NOT_ZOOMABLE | B_NOT_RESIZABLE);
    }
    void TearDown() override
    {
        window_->Release();
        // Quit is called with the window locked and no Unlock follows, because the window no
        // longer exists afterwards.
        if (window_->Lock())
            window_->Quit();
    }
    // Returns the view with its own type, so a test can go on calling BMenuBar or BTextControl
    // methods on something the window already owns.
    template <class View>
    View* Add(View* view)
    {
        window_->AddChild(view);  // owned by the window
        return view;
    }

    KitWindowProbe* window_ = nullptr;  // the kit deletes it on Quit
};

// A small form of the kind the program's windows are: a resize-to-fit menu bar first, then a
// background view over the whole window that holds the controls, each just large enough.
TEST_F(ControlsTest, ASmallFormShowsEveryLabelWhole)
{
    // The frame is only 5 units wide, on purpose: the bar has to grow until its title fits, and
    // the checks below expect its left-top corner to stay at (265, 45).
    auto* bar = Add(new BMenuBar(BRect(265, 45, 270, 65), "bar"));
    auto* menu = new BMenu("V");
    menu->AddItem(new BMenuItem("", new BMessage(kOpen)));
    bar->AddItem(menu);
    // Added after the bar and covering the bar's place, so that the hit test below can tell which
    // of the two siblings lies on top.
    auto* background =
        Add(new BView(BRect(0, 0, 280, 160), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    background->SetViewColor(255, 224, 192);
    background->AddChild(
        new BTextControl(BRect(10, 10, 210, 40), "search", "Enter Search String:", "", nullptr));
    auto* directory = new BTextControl(BRect(10, 45, 210, 75), "directory", "", "/home", nullptr);
    // With an empty label and the divider at 0, nothing is set aside for a label in front of the
    // text.
    directory->SetDivider(0);
    background->AddChild(directory);
    background->AddChild(
        new BButton(BRect(215, 45, 260, 75), "directory button", "Folder", nullptr));
    background->AddChild(
        new BCheckBox(BRect(10, 80, 140, 100), "subdirectories", "Search subdirectories", nullptr));
    background->AddChild(new BCheckBox(BRect(10, 100, 90, 120), "case", "Ignore Case", nullptr));
    background->AddChild(new BButton(BRect(200, 110, 260, 150), "begin", "Begin", nullptr));
    window_->Show();

    struct Expected {
        const char* name;
        BRect frame;
    };
    const Expected views[] = {
        {"search", BRect(10, 10, 210, 40)},
        {"directory", BRect(10, 45, 210, 75)},
        {"directory button", BRect(215, 45, 260, 75)},
        {"subdirectories", BRect(10, 80, 140, 100)},
        {"case", BRect(10, 100, 90, 120)},
        {"begin", BRect(200, 110, 260, 150)},
    };
    for (const Expected& e : views) {
        const kit_testing::WidgetInfo info = kit_testing::Inspect(window_, e.name);
        ASSERT_TRUE(info.exists) << e.name;
        EXPECT_TRUE(info.visible) << e.name;
        EXPECT_TRUE(info.label_fits) << e.name << ": '" << info.text << info.label << "' is cut";
        // 1.5 pixels a unit, rounded; both edges inclusive.
        EXPECT_EQ(info.x, std::lround(e.frame.left * 1.5)) << e.name;
        // The width is the difference of two rounded edges. For "search", left 10 gives 15 and
        // right 210 gives 211 * 1.5 = 316.5, which lround takes to 317, so the width is 302. The +
        // 1 is there because the right edge is itself part of the frame.
        EXPECT_EQ(info.width, std::lround((e.frame.right + 1) * 1.5) - info.x) << e.name;
    }
    const kit_testing::WidgetInfo shown_bar = kit_testing::Inspect(window_, "bar");
    EXPECT_TRUE(shown_bar.label_fits);
    EXPECT_EQ(shown_bar.text, "V");
    // The point is the middle of the bar as shown, where the background view lies as well. An
    // answer of "background" would mean that clicks miss the menu.
    EXPECT_EQ(kit_testing::ViewNameAt(window_, shown_bar.x + shown_bar.width / 2,
                                      shown_bar.y + shown_bar.height / 2),
              "bar")
        << "a menu bar lies over a later sibling";

    ASSERT_TRUE(window_->Lock());
    auto* search = dynamic_cast<BTextControl*>(window_->FindView("search"));
    // The test never set this divider, so a value above 0 was worked out by the control for its
    // label. The frame runs from 10 to 210, a width of 200, which makes half of it the 100 checked
    // next.
    EXPECT_GT(search->Divider(), 0.0f);
    EXPECT_LE(search->Divider(), 100.0f) << "at most half the width";
    EXPECT_EQ(bar->Frame().LeftTop(), BPoint(265, 45)) << "fitting keeps the left-top corner";
    window_->Unlock();
    EXPECT_EQ(kit_testing::Inspect(window_, "directory").label, "");
}

TEST_F(ControlsTest, TypedTextAndThenAClickArriveInThatOrder)
{
    auto* field = Add(
        new BTextControl(BRect(10, 10, 209, 39), "field", "Text:", "", new BMessage(kCommitted)));
    Add(new BButton(BRect(10, 50, 109, 79), "button", "Go", new BMessage(kPressed)));
    // Written on the window's thread and read by the test straight after Click, so the test relies
    // on Click returning only once the message has been handled.
    std::string text_at_click;
    window_->on_message = [&](BMessage* message) {
        if (message->what == kPressed)
            text_at_click = field->Text();
    };
    window_->Show();

    ASSERT_TRUE(kit_testing::TypeText(window_, "field", "abc"));
    ASSERT_TRUE(kit_testing::Click(window_, "button"));
    EXPECT_EQ(text_at_click, "abc");
    // The field had lost the focus to the button, which is what commits it, so the first code
    // comes from the field although only the button was clicked.
    EXPECT_EQ(window_->Codes(), (std::vector<uint32>{kCommitted, kPressed}))
        << "leaving the changed field commits it before the click";

    // Enter commits; text the kit sets is neither posted nor committed when the field is left.
    ASSERT_TRUE(kit_testing::TypeText(window_, "field", "d"));
    ASSERT_TRUE(kit_testing::PressKey(window_, "field", kit_testing::Key::Enter));
    ASSERT_TRUE(window_->Lock());
    // The typed letter went behind the "abc" already there; typing does not replace the old text.
    EXPECT_STREQ(field->Text(), "abcd");
    // Set after Enter has committed "abcd", so the field holds nothing from the user that still
    // waits to be committed when the click below takes the focus away.
    field->SetText("from the kit");
    window_->Unlock();
    EXPECT_EQ(kit_testing::Inspect(window_, "field").text, "from the kit");
    ASSERT_TRUE(kit_testing::Click(window_, "button"));
    // The third code is from Enter and the fourth from the click. A further kCommitted between
    // them would mean that the kit's own text was taken for a user's change.
    EXPECT_EQ(window_->Codes(), (std::vector<uint32>{kCommitted, kPressed, kCommitted, kPressed}));
}

TEST_F(ControlsTest, ACheckBoxHasItsNewValueWhenItsMessageArrives)
{
    auto* box = Add(new BCheckBox(BRect(10, 10, 159, 29), "box", "Option", new BMessage(kToggled)));
    // The value is read inside the handler, not after the click. If the message came ahead of the
    // change, the list would be OFF, ON in place of ON, OFF.
    std::vector<int32> values_seen;
    window_->on_message = [&](BMessage* message) {
        if (message->what == kToggled)
            values_seen.push_back(box->Value());
    };
    window_->Show();
    ASSERT_TRUE(kit_testing::Click(window_, "box"));
    ASSERT_TRUE(kit_testing::Click(window_, "box"));
    EXPECT_EQ(values_seen, (std::vector<int32>{B_CONTROL_ON, B_CONTROL_OFF}));
    EXPECT_FALSE(kit_testing::Inspect(window_, "box").checked);
}

TEST_F(ControlsTest, ADisabledControlPostsNothingEvenWhenItsWidgetWasStillEnabled)
{
    auto* button = Add(new BButton(BRect(10, 10, 109, 39), "button", "Go", new BMessage(kPressed)));
    auto* box = Add(new BCheckBox(BRect(10, 50, 159, 69), "box", "Option", new BMessage(kToggled)));
    Add(new BButton(BRect(120, 10, 219, 39), "other", "Other", new BMessage(kOther)));
    // These two flags form a handshake: inside tells the test that the window's thread is in the
    // handler, and go lets that thread continue.
    std::atomic<bool> inside{false};
    std::atomic<bool> go{false};
    window_->on_message = [&](BMessage* message) {
        if (message->what != kDisableLater)
            return;
        inside = true;
        // While the window's thread waits here it handles no other message, so clicks made
        // meanwhile queue up behind this handler and are looked at after both controls are
        // disabled.
        while (!go)
            std::this_thread::yield();
        button->SetEnabled(false);
        box->SetEnabled(false);
    };
    window_->Show();
    ASSERT_TRUE(kit_testing::Click(window_, "other"));  // the window is active from here on

    // The kit disables both while their clicks are on the way: the widgets were enabled when
    // clicked, the kit is not when the clicks arrive.
    ASSERT_EQ(window_->PostMessage(kDisableLater), B_OK);
    // Without this wait the handler might not have started, and the clicks could be handled ahead
    // of it, while the controls were still enabled.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return inside.load(); }));
    ASSERT_TRUE(kit_testing::Inspect(window_, "button").enabled);
    // Handed to the GUI rather than set here, so that go comes up while Click is already at work.
    // Set directly, it could let the kit disable the button before it was clicked, and Click could
    // not finish if go stayed false.
    kit_testing::RunOnGuiSoon([&] { go = true; });
    ASSERT_TRUE(kit_testing::Click(window_, "button"));
    ASSERT_TRUE(kit_testing::Click(window_, "box"));
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    // Neither kPressed nor kToggled is in the list: the clicks reached controls that were disabled
    // by then, and those dropped them.
    EXPECT_EQ(window_->Codes(), (std::vector<uint32>{kOther, kDisableLater}));
    ASSERT_TRUE(window_->Lock());
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    window_->Unlock();
    // The click had ticked the box on screen, but the kit refused the change and kept
    // B_CONTROL_OFF, so the widget has to be set back.
    const kit_testing::WidgetInfo shown = kit_testing::Inspect(window_, "box");
    EXPECT_FALSE(shown.checked) << "the widget shows the kit's value again";
    EXPECT_FALSE(shown.enabled);

    // Once the widgets know, a click does not even leave them.
    ASSERT_TRUE(kit_testing::Click(window_, "button"));
    // The count stays at the two codes seen before, so this last click added nothing.
    EXPECT_EQ(window_->Codes().size(), 2u);
}

TEST_F(ControlsTest, PickingAMenuItemPostsItsMessageUnlessDisabled)
{
    auto* bar = Add(new BMenuBar(BRect(0, 0, 10, 10), "bar"));
    auto* menu = new BMenu("File");
    auto* open = new BMenuItem("Open & Go", new BMessage(kOpen));
    auto* gone = new BMenuItem("Gone", new BMessage(kOther));
    gone->SetEnabled(false);
    menu->AddItem(open);
    menu->AddItem(gone);
    bar->AddItem(menu);
    window_->Show();

    // The '&' is an ordinary character in a label here and must be read back unchanged.
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, "bar", 0),
              (std::vector<std::string>{"Open & Go", "Gone"}));
    // The two numbers are the menu in the bar and the item in the menu, both counted from 0.
    ASSERT_TRUE(kit_testing::PickMenuItem(window_, "bar", 0, 0));
    EXPECT_EQ(window_->Codes(), std::vector<uint32>{kOpen});
    EXPECT_FALSE(kit_testing::PickMenuItem(window_, "bar", 0, 1))
        << "a disabled item cannot be picked";

    // The menu is already on screen here, so the checks that follow show that later changes in the
    // kit reach the widgets.
    ASSERT_TRUE(window_->Lock());
    open->SetLabel("Renamed");
    bar->SetEnabled(false);
    window_->Unlock();
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, "bar", 0)[0], "Renamed");
    EXPECT_FALSE(kit_testing::Inspect(window_, "bar").enabled);
    EXPECT_FALSE(kit_testing::PickMenuItem(window_, "bar", 0, 0)) << "a disabled bar does not open";
    // Still the single code from the first pick: neither of the refused picks posted anything.
    EXPECT_EQ(window_->Codes(), std::vector<uint32>{kOpen});
}

// A blank item is kept by the menu but not shown, so it is neither read out nor picked; it comes
// onto the menu, in its place, once it has a label, and leaves it again when that goes.
TEST_F(ControlsTest, AnItemWithoutALabelStaysOffTheMenuUntilItHasOne)
{
    auto* bar = Add(new BMenuBar(BRect(0, 0, 10, 10), "bar"));
    auto* menu = new BMenu("V");
    auto* first = new BMenuItem("first", new BMessage(kOpen));
    auto* blank = new BMenuItem("", new BMessage(kOther));
    menu->AddItem(first);
    menu->AddItem(blank);
    menu->AddItem(new BMenuItem("", new BMessage(kOther)));
    bar->AddItem(menu);
    window_->Show();
    // Of the three items two are blank, so one label is left.
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, "bar", 0), std::vector<std::string>{"first"});
    EXPECT_EQ(kit_testing::AccessibleMenu(window_, "bar", 0).size(), 2u) << "the title and one";

    ASSERT_TRUE(window_->Lock());
    blank->SetLabel("second");
    window_->Unlock();
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, "bar", 0),
              (std::vector<std::string>{"first", "second"}));
    // The item is picked at index 1, its place behind "first", and posts the message it was given
    // while still blank.
    ASSERT_TRUE(kit_testing::PickMenuItem(window_, "bar", 0, 1));
    EXPECT_EQ(window_->Codes(), std::vector<uint32>{kOther});

    ASSERT_TRUE(window_->Lock());
    first->SetLabel("");
    // Blanking a label takes the item off the screen and not out of the menu: the kit still counts
    // "first", "second" and the one that never had a label.
    EXPECT_EQ(menu->CountItems(), 3);
    window_->Unlock();
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, "bar", 0), std::vector<std::string>{"second"});
}

// A mnemonic is shown at the first occurrence of its letter in either case, past a literal '&';
// one the label does not hold shows nothing. Alt and the letter work the control.
TEST_F(ControlsTest, MnemonicsAreShownWhereTheLabelHoldsThemAndWorkTheControl)
{
    auto* background =
        Add(new BView(BRect(0, 0, 300, 180), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    // The field shown is the character expected to carry the mnemonic, in the case the label has
    // it, or 0 when the label does not contain the letter.
    struct Case {
        const char* label;
        char letter;
        char shown;
    };
    // "Regular expression" with 'r' gives 'R', because the capital at the start comes before the
    // small r that ends the first word. In "Salt & pepper" the first p lies behind the '&', so the
    // ampersand must not shift or swallow the mark.
    const Case cases[] = {
        {"Regular expression", 'r', 'R'}, {"Whole word", 'W', 'W'},   {"Salt & pepper", 'p', 'p'},
        {"& ampersand first", 'a', 'a'},  {"No such letter", 'z', 0},
    };
    std::vector<BCheckBox*> boxes;
    float top = 0;
    for (const Case& c : cases) {
        // The label is also passed as the view's name, which is how Inspect finds the box by
        // c.label below.
        auto* box =
            new BCheckBox(BRect(10, top, 200, top + 20), c.label, c.label, new BMessage(kToggled));
        box->SetMnemonic(c.letter);
        background->AddChild(box);
        boxes.push_back(box);
        // Boxes 20 units high are placed 25 apart, at 0, 25, 50, 75 and 100. The field follows at
        // 125 to 155, inside the background's 180.
        top += 25;
    }
    auto* field = new BTextControl(BRect(10, top, 200, top + 30), "field", "Find:", "", nullptr);
    field->SetMnemonic('f');
    background->AddChild(field);
    window_->Show();

    for (const Case& c : cases) {
        const kit_testing::WidgetInfo info = kit_testing::Inspect(window_, c.label);
        EXPECT_EQ(info.mnemonic, c.shown) << c.label;
        EXPECT_EQ(info.text, c.label) << "the kit's label stays as it was given";
    }
    EXPECT_EQ(kit_testing::Inspect(window_, "field").mnemonic, 'F');

    // The key is pressed in the text field on purpose: a plain r would be typed there, so the
    // empty text checked below shows that the shortcut took it.
    ASSERT_TRUE(kit_testing::PressShortcut(window_, "field", 'r', B_OPTION_KEY));
    ASSERT_TRUE(window_->Lock());
    EXPECT_EQ(boxes[0]->Value(), B_CONTROL_ON) << "Alt+R toggled the box from the field";
    window_->Unlock();
    EXPECT_EQ(window_->Codes(), std::vector<uint32>{kToggled});
    EXPECT_EQ(kit_testing::Inspect(window_, "field").text, "") << "and typed nothing";

    // For a text control the mnemonic moves the focus instead of posting anything, here from a
    // check box over to the field.
    ASSERT_TRUE(kit_testing::PressShortcut(window_, "Whole word", 'f', B_OPTION_KEY));
    EXPECT_EQ(kit_testing::FocusedView(window_), "field");
}

}  // namespace
