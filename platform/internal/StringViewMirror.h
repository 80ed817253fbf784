#pragma once
// A BStringView's widget: one line of text in the view's colour, shortened in the middle with an
// ellipsis when it does not fit; the tooltip then holds the whole text.

#include <string>

#include "platform/internal/ViewMirror.h"

namespace kit_internal {

class StringViewMirror : public ViewMirror {
  public:
    explicit StringViewMirror(std::string text);

    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyViewColor(rgb_color color) override;
    void Describe(kit_testing::WidgetInfo* info) const override;

    void ApplyText(const std::string& text);

  private:
    std::string text_;
};

}  // namespace kit_internal
