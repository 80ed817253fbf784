#pragma once
// The top-level Qt widget of a kit window: forwards the window manager's close request, the
// user's resizing and moving, dropped files and an unhandled Enter to its WindowMirror, which
// owns it (so the mirror outlives it).

#include <QWidget>

namespace kit_internal {

class WindowMirror;

class KitWindowWidget : public QWidget {
  public:
    KitWindowWidget(WindowMirror* mirror, Qt::WindowFlags flags);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    WindowMirror* mirror_;  // not owned; owns this widget
};

}  // namespace kit_internal
