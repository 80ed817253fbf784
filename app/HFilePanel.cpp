/*
 * Adds a file button to the kit's folder chooser and keeps it in step with the selection. The
 * constructor changes the panel's window under its lock; SelectionChanged then reads the selection
 * afresh and switches the button, skipping it if it was never made.
 */
#include "app/HFilePanel.h"

#include "options/OptionsMessages.h"
#include "platform/appkit/BApplication.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "platform/storage/BNode.h"

HFilePanel::HFilePanel()
    : BFilePanel(B_OPEN_PANEL, nullptr, nullptr, B_DIRECTORY_NODE, false, nullptr, nullptr, false,
                 true)
{
    BWindow* window = Window();
    if (window != nullptr && window->Lock()) {
        BView* cancel = window->FindView("cancel button");
        BView* first = window->ChildAt(0);
        if (cancel != nullptr && first != nullptr) {
            // Level with the cancel button and as large, 10 units from the panel's left edge.
            BRect frame = cancel->Frame();
            // Moving both edges by one shift keeps the width: with the view's left at 0 and a
            // cancel button from 300 to 380, the shift is -290 and the button spans 10 to 90.
            const float shift = first->Bounds().left + 10.0f - frame.left;
            frame.left += shift;
            frame.right += shift;
            select_file_button =
                new BButton(frame, "openbutton", "Select File", new BMessage(kMsgSelectFile),
                            B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
            select_file_button->SetTarget(be_app);
            select_file_button->SetEnabled(false);
            first->AddChild(select_file_button);  // the panel's view owns the button
        }
        window->Unlock();
    }
    SetButtonLabel(B_DEFAULT_BUTTON, "Select Directory");
    if (window != nullptr)
        window->SetTitle("Select search File or a Directory");
}

HFilePanel::~HFilePanel() = default;

void HFilePanel::SelectionChanged()
{
    // Restarts the reading of the selection, so the ref fetched below is the first one and not the
    // next after an earlier call. With nothing selected the button ends up disabled.
    Rewind();
    bool enable = false;
    if (GetNextSelectedRef(&selected_ref) == B_OK) {
        BNode node(&selected_ref);
        enable = !node.IsDirectory();
    }
    if (select_file_button != nullptr)
        select_file_button->SetEnabled(enable);
}
