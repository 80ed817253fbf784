#include "platform/appkit/BApplication.h"

#include <sys/stat.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <atomic>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/internal/AppDispatch.h"
#include "platform/appkit/internal/AppLink.h"
#include "platform/appkit/internal/LooperCore.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/storage/internal/PosixFiles.h"
#include "platform/support/internal/ThreadRegistry.h"

using kit_internal::AppDispatch;
using kit_internal::AppLink;
using kit_internal::LooperCore;
using kit_internal::LooperRegistry;

BApplication* be_app = nullptr;

namespace {

// A window that declined a quit the application asked for.
constexpr uint32 kQuitDeclined = '_QDC';

// The process's own arguments go to the first Run only.
std::atomic<bool> arguments_delivered{false};

std::vector<std::string> process_arguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string current;
    for (char c : all) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        args.push_back(current);
    return args;
}

// Asks (or, with `force`, tells) a window to quit on its own thread; one that was never shown gets
// its thread now, so it can answer.
void ask_window_to_quit(BWindow* window, bool force)
{
    std::shared_ptr<LooperCore> core = LooperRegistry::Find(window);
    if (!core)
        return;
    const bool posted = core->PostTask([force](BLooper* looper) {
        if (force || looper->QuitRequested()) {
            looper->Quit();
            return;
        }
        AppLink::PostToApplication(BMessage(kQuitDeclined));
    });
    if (posted && !core->HasThread())
        core->StartThread(window->Title());
}

}  // namespace

BApplication::BApplication(const char* signature)
    : BLooper(signature), signature_(signature ? signature : "")
{
    kit_internal::EnsureGuiApplication();
    be_app = this;
    core_->AdoptCallingThread();
    kit_internal::ThreadRegistry::NameCurrent(Name());
    LooperRegistry::SetThreadLooper(core_->Thread(), this);
    AppLink::SetApplicationCore(core_);
    AppDispatch::Attach(core_);
    core_->SetWakeHook([] { AppDispatch::Schedule(); });
    AppLink::SetWindowGoneHook([] { AppDispatch::RequestQuitCheck(); });
}

BApplication::~BApplication()
{
    // Windows still open are told to quit; they go on their own threads.
    if (AppLink::CountWindows() > 0) {
        for (BWindow* window : AppLink::Windows())
            ask_window_to_quit(window, true);
        kit_internal::WaitRunningGui([] { return AppLink::CountWindows() == 0; });
    }
    AppLink::SetWindowGoneHook(nullptr);
    AppLink::SetApplicationCore(nullptr);
    core_->SetWakeHook(nullptr);
    AppDispatch::Detach();
    LooperRegistry::EraseThreadLooper(core_->Thread());
    kit_internal::ThreadRegistry::UnnameCurrent();
    if (be_app == this)
        be_app = nullptr;
}

thread_id BApplication::Run()
{
    if (!arguments_delivered.exchange(true)) {
        std::vector<std::string> args = process_arguments();
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        DeliverArgumentsAsRefs(static_cast<int>(argv.size()), argv.data());
    }
    AppDispatch::Run();
    return Thread();
}

void BApplication::Quit()
{
    AppDispatch::SetQuitting(true);
    for (BWindow* window : AppLink::Windows())
        ask_window_to_quit(window, true);
    // Called locked by another thread: that thread's lock is given up, as for any looper.
    if (!core_->OnLoopThread())
        core_->UnlockAll();
}

bool BApplication::QuitRequested()
{
    for (BWindow* window : AppLink::Windows())
        ask_window_to_quit(window, false);
    return true;
}

void BApplication::RefsReceived(BMessage* /*message*/) {}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr || handler == this) {
        switch (message->what) {
        case B_QUIT_REQUESTED:
            // Quitting ends Run once every window has gone (each answers on its own thread).
            if (QuitRequested())
                AppDispatch::SetQuitting(true);
            return;
        case kQuitDeclined:
            AppDispatch::SetQuitting(false);
            return;
        case B_REFS_RECEIVED:
            RefsReceived(message);
            return;
        default:
            break;
        }
    }
    BLooper::DispatchMessage(message, handler);
}

void BApplication::SetIcons(const void* png16, size_t size16, const void* png32, size_t size32)
{
    const QByteArray small(static_cast<const char*>(png16),
                           png16 ? static_cast<qsizetype>(size16) : 0);
    const QByteArray large(static_cast<const char*>(png32),
                           png32 ? static_cast<qsizetype>(size32) : 0);
    kit_internal::PostToGui([small, large] {
        QIcon icon;
        for (const QByteArray& data : {small, large}) {
            QPixmap picture;
            if (!data.isEmpty() && picture.loadFromData(data, "PNG"))
                icon.addPixmap(picture);
        }
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
    });
}

int32 BApplication::CountWindows() const
{
    return AppLink::CountWindows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
    const std::vector<BWindow*> windows = AppLink::Windows();
    if (index < 0 || static_cast<size_t>(index) >= windows.size())
        return nullptr;
    return windows[index];
}

void BApplication::DeliverArgumentsAsRefs(int argc, const char* const* argv)
{
    BMessage refs(B_REFS_RECEIVED);
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        if (argv[i] == nullptr || argv[i][0] == '\0')
            continue;
        struct stat st {};
        if (lstat(argv[i], &st) != 0)
            continue;
        // Lexically absolute: a link named on the command line stays the link. The name is kept
        // as the bytes the system gave, whether or not they are valid UTF-8.
        std::string path;
        if (!kit_internal::MakeAbsolute(argv[i], &path) || path == "/")
            continue;  // the root directory has no leaf
        const std::string directory = kit_internal::ParentOf(path);
        const std::string leaf(kit_internal::LeafOf(path));
        entry_ref ref(directory.c_str(), leaf.c_str());
        refs.AddRef("refs", &ref);
    }
    if (refs.HasField("refs"))
        PostMessage(&refs);
}
