#pragma once
// What an alert says: its title, its one line of text, its buttons' labels, left to right, and
// the kind of icon it shows.

#include <string>
#include <vector>

#include "platform/interface/InterfaceDefs.h"

namespace kit_internal {

struct AlertTexts {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    alert_type type = B_INFO_ALERT;
};

}  // namespace kit_internal
