#pragma once
// The alerts' test seam: while an auto-answer is set, BAlert::Go records each alert here and
// returns the answer without showing anything. Any thread; guarded by an internal mutex.

#include <optional>
#include <vector>

#include "platform/interface/internal/AlertTexts.h"
#include "platform/support/SupportDefs.h"

namespace kit_internal {

class AlertLog {
  public:
    static void SetAutoAnswer(std::optional<int32> answer);
    static std::optional<int32> AutoAnswer();
    static void Record(AlertTexts info);
    static std::vector<AlertTexts> Take();
};

}  // namespace kit_internal
