#pragma once
// A BStringView's widget: one line of text in the view's colour, shortened in the middle with an
// ellipsis when it does not fit (past the part kept whole); the tooltip then holds the whole
// text. The text is in a colour that reads on the view's, and is the widget's accessible name.

#include <string>

#include "platform/interface/internal/PlainViewMirror.h"

namespace kit_internal {

// A plain view that also shows a text, so it fills itself with the view's colour the same way.
class StringViewMirror : public PlainViewMirror {
  public:
    StringViewMirror(std::string text, size_t whole_prefix);

    QWidget* CreateWidget(QWidget* parent) override;

    void ApplyText(const std::string& text, size_t whole_prefix);
    void Announce();

    // The text as last applied, and the room left free on each side of it, in pixels.
    const std::string& Text() const { return text_; }
    static constexpr int kTextMargin = 4;

  private:
    std::string text_;
    size_t whole_prefix_ = 0;  // bytes
};

}  // namespace kit_internal
