#include "platform/storage/BFilePanel.h"

#include <string>
#include <utility>

#include "platform/appkit/BMessage.h"
#include "platform/storage/BPath.h"
#include "platform/storage/internal/FilePanelWindow.h"
#include "platform/storage/internal/PanelLifeline.h"

using kit_internal::FilePanelWindow;

BFilePanel::BFilePanel(file_panel_mode /*mode*/, BLooper* target, const entry_ref* start_directory,
                       uint32 node_flavors, bool allow_multiple_selection, BMessage* message,
                       BRefFilter* /*filter*/, bool /*modal*/, bool hide_when_done)
    : window_(nullptr), lifeline_(std::make_shared<kit_internal::PanelLifeline>())
{
    std::unique_ptr<BMessage> owned_message(message);
    std::string start;
    if (start_directory != nullptr && !start_directory->IsEmpty()) {
        BPath path(start_directory);
        if (path.InitCheck() == B_OK)
            start = path.Path();
    }
    window_ =
        new FilePanelWindow(this, lifeline_, target, start, node_flavors, allow_multiple_selection,
                            std::move(owned_message), hide_when_done);
    // From here on the kit owns the window as a running looper: the owner may lock it at once,
    // and it quits with the application even if it was never shown.
    window_->Run();
}

BFilePanel::~BFilePanel()
{
    if (!lifeline_->Pin())
        return;  // the window quit with the application
    FilePanelWindow* window = window_;
    if (!window->Lock()) {
        lifeline_->Unpin();
        return;
    }
    window->DetachPanel();
    // The window cannot go while its lock is held here; the pin must be given back before Quit,
    // whose wait for the window's end includes the window's wait for every pin.
    lifeline_->Unpin();
    window->Quit();
}

bool BFilePanel::WithLockedWindow(const std::function<void(FilePanelWindow*)>& fn) const
{
    if (!lifeline_->Pin())
        return false;
    const bool locked = window_->Lock();
    if (locked) {
        fn(window_);
        window_->Unlock();
    }
    lifeline_->Unpin();
    return locked;
}

void BFilePanel::PostToWindow(const BMessage& message) const
{
    if (!lifeline_->Pin())
        return;
    window_->PostMessage(&message);
    lifeline_->Unpin();
}

void BFilePanel::Show()
{
    lifeline_->showing = true;
    PostToWindow(BMessage(FilePanelWindow::kMsgShowPanel));
}

void BFilePanel::Hide()
{
    lifeline_->showing = false;
    PostToWindow(BMessage(FilePanelWindow::kMsgHidePanel));
}

bool BFilePanel::IsShowing() const
{
    return lifeline_->showing;
}

BWindow* BFilePanel::Window() const
{
    return window_;
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    const std::string text = label != nullptr ? label : "";
    WithLockedWindow([&](FilePanelWindow* window) { window->SetButtonLabel(button, text); });
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    if (path == nullptr || *path == '\0')
        return;
    const std::string folder = path;
    WithLockedWindow([&](FilePanelWindow* window) { window->SetDirectory(folder); });
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
    if (ref == nullptr)
        return;
    WithLockedWindow([&](FilePanelWindow* window) { window->GetDirectoryRef(ref); });
}

void BFilePanel::Rewind()
{
    WithLockedWindow([](FilePanelWindow* window) { window->RewindSelection(); });
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    status_t status = B_ENTRY_NOT_FOUND;
    WithLockedWindow([&](FilePanelWindow* window) { status = window->NextSelectedRef(ref); });
    return status;
}

void BFilePanel::SelectionChanged() {}

void BFilePanel::WasHidden() {}
