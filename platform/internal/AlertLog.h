#pragma once
// The alerts' test seam: while an auto-answer is set, BAlert::Go records each alert here and
// returns the answer without showing anything. Any thread; guarded by an internal mutex.

#include <optional>
#include <vector>

#include "platform/KitTesting.h"

namespace kit_internal {

class AlertLog {
  public:
    static void SetAutoAnswer(std::optional<int32> answer);
    static std::optional<int32> AutoAnswer();
    static void Record(kit_testing::AlertInfo info);
    static std::vector<kit_testing::AlertInfo> Take();
};

}  // namespace kit_internal
