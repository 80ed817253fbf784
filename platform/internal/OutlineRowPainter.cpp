#include "platform/internal/OutlineRowPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace kit_internal {

void OutlineRowPainter::Paint(QPainter& painter, const QPalette& palette,
                              const OutlineRowPaint& row) const
{
    if (row.text == nullptr || row.text->length == 0)
        return;
    // Only what can be seen is converted: a row may hold tens of kilobytes of one line.
    const QFontMetrics metrics(painter.font());
    const int columns = row.rect.width() / std::max(1, metrics.averageCharWidth()) + 2;
    size_t bytes = std::min<size_t>(row.text->length, static_cast<size_t>(columns) * 4);
    const char* text = row.text->Text();
    while (bytes < row.text->length && bytes > 0 &&
           (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;  // not in the middle of a UTF-8 sequence
    QString shown = QString::fromUtf8(text, static_cast<qsizetype>(bytes));
    if (shown.size() > columns)
        shown.truncate(columns);  // laying out what is past the edge costs as much as the rest
    painter.setPen(palette.color(row.selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(row.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace kit_internal
