/*
 * Keeps the auto-answer and the answered alerts in one process-wide state whose single mutex each
 * access takes.
 */
#include "platform/internal/AlertLog.h"

#include <mutex>

namespace kit_internal {
namespace {

struct LogState {
    std::mutex mutex;
    std::optional<int32> answer;                  // guarded by mutex
    std::vector<kit_testing::AlertInfo> answered;  // guarded by mutex
};

LogState& log_state()
{
    // Made on first use and never freed, so it outlasts static destructors that may still reach it
    // at exit.
    static LogState* state = new LogState;
    return *state;
}

}  // namespace

void AlertLog::SetAutoAnswer(std::optional<int32> answer)
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.answer = answer;
}

std::optional<int32> AlertLog::AutoAnswer()
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.answer;
}

void AlertLog::Record(kit_testing::AlertInfo info)
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.answered.push_back(std::move(info));
}

std::vector<kit_testing::AlertInfo> AlertLog::Take()
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    std::vector<kit_testing::AlertInfo> taken;
    // Swapping under the lock reads and empties the log in one step, so each record is handed out
    // once.
    taken.swap(s.answered);
    return taken;
}

}  // namespace kit_internal
