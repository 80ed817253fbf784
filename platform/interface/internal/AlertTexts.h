#pragma once
// What an alert says: its title, its one line of text and its buttons' labels, left to right.

#include <string>
#include <vector>

namespace kit_internal {

struct AlertTexts {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
};

}  // namespace kit_internal
