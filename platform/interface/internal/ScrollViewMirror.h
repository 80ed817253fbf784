#pragma once
// A BScrollView's widget: a frame (the border) whose interior its target's widget fills. The
// target, when it is a Qt scroll area (the outline list's tree view), shows its own scroll bars:
// the vertical one when asked, never a horizontal one unless asked.

#include <QFrame>
#include <QPointer>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/internal/ViewMirror.h"

namespace kit_internal {

class ScrollViewMirror : public ViewMirror {
  public:
    ScrollViewMirror(uint64 target_token, bool horizontal, bool vertical, border_style border);

    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyFrame(BRect frame) override;
    QRect ChildGeometry(const ViewMirror& child, const QRect& proposed) const override;
    void ChildBuilt(ViewMirror& child) override;

  private:
    QRect Interior() const;

    uint64 target_token_;
    bool horizontal_;
    bool vertical_;
    border_style border_;
    QPointer<QWidget> target_widget_;
};

}  // namespace kit_internal
