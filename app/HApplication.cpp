#include "app/HApplication.h"

#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "app/AppIcons.h"
#include "app/HFilePanel.h"
#include "options/HWindowControl.h"
#include "options/OptionsMessages.h"
#include "options/OptionsStore.h"
#include "options/SearchHalt.h"
#include "platform/appkit/AppDefs.h"
#include "platform/interface/BAlert.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BPath.h"
#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "results/MatchListReport.h"
#include "results/ReplaceController.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.Hoveth-SkeletonApp";

HApplication::BufferAllocator& buffer_allocator()
{
    static HApplication::BufferAllocator allocator;
    return allocator;
}

// The search's report into the match list and the result rows; lives as long as the program.
MatchListReport match_list_report;

char* allocate_buffer(size_t size)
{
    if (buffer_allocator())
        return buffer_allocator()(size);
    return new (std::nothrow) char[size];
}

}  // namespace

void HApplication::SetBufferAllocator(BufferAllocator allocator)
{
    buffer_allocator() = std::move(allocator);
}

HApplication::HApplication() : BApplication(kSignature)
{
    SetIcons(kAppIcon16, kAppIcon16Size, kAppIcon32, kAppIcon32Size);

    file_buffer = allocate_buffer(kFileBufferSize);
    filename = allocate_buffer(kFilenameSize);
    search_string = allocate_buffer(kSearchStringSize);
    file_scope_tokens = allocate_buffer(kFileScopeTokensSize);
    if (!search_buffers_ready()) {
        (new BAlert("Error", "Not enough memory", "Damn", nullptr, nullptr, B_WIDTH_AS_USUAL,
                    B_INFO_ALERT))
            ->Go();
        // Handled as soon as Run() starts; the windows below are still built so the teardown is
        // the usual one. No search can start meanwhile: Start_TVX refuses missing buffers.
        PostMessage(B_QUIT_REQUESTED);
    }

    // Every window belongs to the kit once built and is deleted by it when it quits.
    listwindow = new HListWindow(BRect(400, 100, 800, 400));  // shows itself
    listwindow->SetProgressSource(search_progress);
    control_window = new HWindowControl(kOptionsWindowFrame);
    // The options of the last run, before a folder handed to the program replaces its folder.
    const std::string store = OptionsStorePath(trovex::ignore::UserDirs::FromEnvironment());
    if (const std::optional<RememberedOptions> remembered = LoadRememberedOptions(store)) {
        control_window->Restore(*remembered);
        // The folder searched last is likely searched first: its index is read meanwhile.
        if (!remembered->folders.empty())
            preload_search_index(remembered->folders.front(), remembered->skip_filtered);
    }
    control_window->SetOptionsStorePath(store);
    search_halt_target = control_window;
    listwindow->SetCancelTarget(control_window);  // Escape in the results cancels as "Cancel" does
    search_report = &match_list_report;
    // The chooser exists before the options window is shown, so "Directory" always finds it.
    glob_filepanel = new HFilePanel();
    control_window->Show();
    // The replace journal's recovery runs once, before any replace: it removes what a batch that
    // was killed left half-written, and offers the undo of the last batch when there is one.
    listwindow->PostMessage(kMsgRecoverReplace);
}

HApplication::~HApplication()
{
    // Run() has returned: every window has quit, after the search thread (if any) had ended.
    stop_search_and_wait();
    search_halt_target = nullptr;
    search_report = nullptr;
    listwindow = nullptr;
    delete[] file_buffer;
    delete[] filename;
    delete[] search_string;
    delete[] file_scope_tokens;
    file_buffer = filename = search_string = file_scope_tokens = nullptr;
    delete_list();
    // The chooser is a kit window too, gone with the others; only its panel object is left.
    delete glob_filepanel;
    glob_filepanel = nullptr;
}

bool HApplication::QuitRequested()
{
    stop_search_and_wait();
    return BApplication::QuitRequested();
}

void HApplication::RefsReceived(BMessage* message)
{
    uint32 type = 0;
    if (message->GetInfo("refs", &type) != B_OK || type != B_REF_TYPE)
        return;
    entry_ref ref;
    if (message->FindRef("refs", 0, &ref) != B_OK)
        return;                // only the first entry counts
    BEntry entry(&ref, true);  // a link stands for what it points to
    BPath path;
    if (!entry.IsDirectory() || entry.GetPath(&path) != B_OK)
        return;  // a file handed to the program is ignored
    {
        std::lock_guard<std::mutex> guard(selected_path_lock);
        selected_path = path;
    }
    if (control_window != nullptr)
        control_window->PostMessage(kMsgDirectoryChosen);
}
