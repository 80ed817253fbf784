#include "platform/appkit/BClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/interface/internal/GuiQueue.h"

namespace {
const BClipboard clipboard;
}

const BClipboard* be_clipboard = &clipboard;

void BClipboard::SetText(const std::string& text) const
{
    kit_internal::PostToGui([text] {
        QClipboard* board = QGuiApplication::clipboard();
        if (board == nullptr)
            return;
        // The text as text where it is UTF-8, and the very bytes besides, so nothing is lost.
        auto* data = new QMimeData;  // owned by the clipboard from here on
        data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        data->setData(QStringLiteral("text/plain;charset=utf-8"),
                      QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        board->setMimeData(data);
    });
}
