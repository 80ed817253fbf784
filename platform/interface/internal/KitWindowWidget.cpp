#include "platform/interface/internal/KitWindowWidget.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/interface/internal/WindowMirror.h"

namespace kit_internal {

KitWindowWidget::KitWindowWidget(WindowMirror* mirror, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), mirror_(mirror)
{
    setAcceptDrops(true);
}

void KitWindowWidget::closeEvent(QCloseEvent* event)
{
    // The window decides on its own thread; the widget goes only when the kit window does.
    event->ignore();
    mirror_->UserClose();
}

void KitWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mirror_->UserGeometry(geometry());
}

void KitWindowWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    mirror_->UserGeometry(geometry());
}

void KitWindowWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KitWindowWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KitWindowWidget::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls())
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        // The path's bytes come from its percent-encoded form: a name that is not valid UTF-8
        // would not survive the way through QString.
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                                .toStdString());
    }
    if (paths.empty())
        return;
    event->acceptProposedAction();
    mirror_->UserDrop(paths);
}

void KitWindowWidget::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mirror_->PressDefaultButton()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kit_internal
