/*
 * Keeps the automatic answer and the recorded alerts in one process-wide state, which each method
 * locks for as long as it uses it.
 */
#include "platform/interface/internal/AlertLog.h"

#include <mutex>

namespace kit_internal {
namespace {

struct LogState {
    std::mutex mutex;
    std::optional<int32> answer;       // guarded by mutex
    std::vector<AlertTexts> answered;  // guarded by mutex
};

LogState& log_state()
{
    // Never deleted, so threads still running at exit can use it.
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

void AlertLog::Record(AlertTexts info)
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.answered.push_back(std::move(info));
}

std::vector<AlertTexts> AlertLog::Take()
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    std::vector<AlertTexts> taken;
    // Swapping with an empty vector empties the log under the same lock, so each record is handed
    // out once.
    taken.swap(s.answered);
    return taken;
}

}  // namespace kit_internal
