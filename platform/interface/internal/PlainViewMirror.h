#pragma once
// The mirror of a plain BView: an empty widget filled with the view's colour, with the text drawn
// on it (its children's labels) in a colour that reads there.

#include "platform/interface/internal/ViewMirror.h"

namespace kit_internal {

class PlainViewMirror : public ViewMirror {
  public:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyViewColor(rgb_color color) override;
};

}  // namespace kit_internal
