#include "platform/interface/BAlert.h"

#include <QEventLoop>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/appkit/internal/AppDispatch.h"
#include "platform/interface/internal/AlertDialog.h"
#include "platform/interface/internal/AlertLog.h"
#include "platform/interface/internal/GuiQueue.h"

using kit_internal::AlertDialog;
using kit_internal::AlertLog;

namespace {

// The answer a window thread waits for while the GUI shows its alert.
struct PendingAnswer {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;  // guarded by mutex
    int32 button = -1;  // guarded by mutex
};

}  // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : title_(title ? title : ""), text_(text ? text : ""), width_(width), type_(type)
{
    for (const char* label : {button0, button1, button2}) {
        if (label == nullptr)
            break;
        buttons_.emplace_back(label);
    }
}

const char* BAlert::ButtonLabel(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return nullptr;
    return buttons_[index].c_str();
}

int32 BAlert::Go()
{
    // An alert lives until its answer, whichever way Go returns.
    struct DeleteOnReturn {
        BAlert* alert;
        ~DeleteOnReturn() { delete alert; }
    } deleter{this};
    const kit_internal::AlertTexts info{title_, text_, buttons_, type_};
    const int32 last = std::max<int32>(0, CountButtons() - 1);

    if (std::optional<int32> answer = AlertLog::AutoAnswer()) {
        AlertLog::Record(info);
        return std::clamp(*answer, 0, last);
    }

    if (kit_internal::IsGuiThread()) {
        // The main thread: the GUI runs on inside Go; the application's messages wait.
        kit_internal::EnsureGuiApplication();
        int32 result = last;
        bool done = false;
        QEventLoop loop;
        auto* dialog = new AlertDialog(info, type_, width_, [&](int32 button) {
            result = button;
            done = true;
            loop.quit();
        });
        kit_internal::AppDispatch::Hold();
        dialog->show();
        if (!done)
            loop.exec();
        kit_internal::AppDispatch::Release();
        return result;
    }

    // A window's (or any other) thread waits; the GUI shows the alert after every update this
    // thread posted before.
    auto pending = std::make_shared<PendingAnswer>();
    kit_internal::PostToGui([pending, info, type = type_, width = width_] {
        auto* dialog = new AlertDialog(info, type, width, [pending](int32 button) {
            std::lock_guard<std::mutex> guard(pending->mutex);
            pending->done = true;
            pending->button = button;
            pending->answered.notify_all();
        });
        dialog->show();  // deletes itself once answered
    });
    std::unique_lock<std::mutex> guard(pending->mutex);
    pending->answered.wait(guard, [&] { return pending->done; });
    return pending->button;
}
