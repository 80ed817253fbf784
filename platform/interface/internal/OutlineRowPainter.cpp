#include "platform/interface/internal/OutlineRowPainter.h"

#include "platform/interface/internal/TextContrast.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace kit_internal {
namespace {

// Columns of a fixed-pitch font: the advance of one character. It is kept fractional, since a
// rounded advance drifts from where the glyphs really fall by a pixel every few columns.
qreal column_width(const QFontMetricsF& metrics)
{
    return std::max<qreal>(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
}

QColor mix(const QColor& a, const QColor& b, double share_of_b)
{
    return QColor::fromRgbF(
        static_cast<float>(a.redF() * (1 - share_of_b) + b.redF() * share_of_b),
        static_cast<float>(a.greenF() * (1 - share_of_b) + b.greenF() * share_of_b),
        static_cast<float>(a.blueF() * (1 - share_of_b) + b.blueF() * share_of_b));
}

// The longest tooltip, in columns, and the width of its lines.
constexpr int kToolTipColumns = 4000;
constexpr int kToolTipLine = 120;

}  // namespace

std::vector<RowRun> OutlineRowPainter::Layout(const QFont& font, const OutlineRowPaint& row)
{
    if (row.text == nullptr || row.text->length == 0)
        return {};
    const QFontMetricsF metrics(font);
    RowLayoutInput input;
    input.text = row.text->View();
    input.mark_offset = row.text->mark_offset;
    input.mark_length = row.unchecked ? 0 : row.text->mark_length;
    std::string replacement;
    if (input.mark_length > 0 && row.rewrite != nullptr &&
        row.rewrite->Rewrite(*row.text, &replacement)) {
        input.replaced = true;
        input.replacement = replacement;
    }
    if (!row.quiet_prefix.empty() &&
        input.text.substr(0, row.quiet_prefix.size()) == row.quiet_prefix)
        input.quiet_prefix = row.quiet_prefix.size();
    input.width = std::max(1, static_cast<int>(row.rect.width() / column_width(metrics)));
    return lay_out_row_text(input);
}

OutlineRowPainter::Colors OutlineRowPainter::ColorsOf(const QPalette& palette, bool selected,
                                                      bool unchecked)
{
    Colors colors;
    colors.base = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    colors.text = ReadableOn(palette.color(selected ? QPalette::HighlightedText : QPalette::Text),
                             colors.base);
    // A left-out row reads as quieter, as a disabled control does, and so below the usual contrast.
    if (unchecked)
        colors.text = mix(colors.text, colors.base, 0.55);
    const double least = unchecked ? 1.0 : kReadableContrast;
    colors.quiet = ReadableOn(mix(colors.text, colors.base, 0.45), colors.base, least);
    colors.symbol = ReadableOn(mix(colors.text, QColor(40, 90, 200), 0.6), colors.base, least);
    return colors;
}

void OutlineRowPainter::Paint(QPainter& painter, const QPalette& palette,
                              const OutlineRowPaint& row) const
{
    const std::vector<RowRun> runs = Layout(painter.font(), row);
    if (runs.empty())
        return;
    const QFontMetricsF metrics(painter.font());
    const qreal column = column_width(metrics);
    const auto [base, text, quiet, symbol] = ColorsOf(palette, row.selected, row.unchecked);
    const QColor mark_fill(255, 214, 90);
    const QColor struck_fill(255, 190, 190);
    const QColor inserted_fill(180, 235, 180);
    // A row reads left to right whatever its text and the application's direction; the
    // characters that could reorder it are escapes already.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(Qt::LeftToRight);
    constexpr int kFlags =
        Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextForceLeftToRight;
    // Each piece starts at its own column and is clipped to its columns, so that glyphs of
    // another width (a wide character from a fallback font) stay where the layout put them, and
    // a mark's highlight lies under its own glyphs.
    int columns_before = 0;
    for (const RowRun& run : runs) {
        const std::vector<RowPiece> pieces = row_run_pieces(run.text);
        const int columns = pieces.empty() ? 0 : pieces.back().column + pieces.back().columns;
        QColor pen = text;
        switch (run.style) {
        case RowRun::Style::kText:
            break;
        case RowRun::Style::kQuiet:
            pen = quiet;
            break;
        case RowRun::Style::kMark:
            painter.fillRect(QRectF(row.rect.left() + columns_before * column, row.rect.top(),
                                    columns * column, row.rect.height())
                                 .adjusted(0, 1, 0, -1),
                             mark_fill);
            pen = QColor(0, 0, 0);
            break;
        case RowRun::Style::kSymbol:
            pen = symbol;
            break;
        case RowRun::Style::kStruck:
        case RowRun::Style::kInserted:
            painter.fillRect(QRectF(row.rect.left() + columns_before * column, row.rect.top(),
                                    columns * column, row.rect.height())
                                 .adjusted(0, 1, 0, -1),
                             run.style == RowRun::Style::kStruck ? struck_fill : inserted_fill);
            pen = QColor(0, 0, 0);
            break;
        }
        painter.setPen(pen);
        QFont font = painter.font();
        const bool struck = run.style == RowRun::Style::kStruck;
        if (font.strikeOut() != struck) {
            font.setStrikeOut(struck);
            painter.setFont(font);
        }
        for (const RowPiece& piece : pieces) {
            const QRectF cell(row.rect.left() + (columns_before + piece.column) * column,
                              row.rect.top(), piece.columns * column, row.rect.height());
            painter.drawText(
                cell, kFlags | (piece.wide ? Qt::AlignHCenter : Qt::AlignLeft),
                QString::fromUtf8(piece.text.data(), static_cast<qsizetype>(piece.text.size())));
        }
        columns_before += columns;
    }
    QFont font = painter.font();
    font.setStrikeOut(false);
    painter.setFont(font);
    painter.setLayoutDirection(direction);
}

QString RowToolTip(const RowText* text)
{
    if (text == nullptr || text->length == 0)
        return {};
    const QString whole = QString::fromStdString(
        visible_row_text(text->View(), kToolTipColumns, text->mark_length > 0));
    QString lines;
    const QList<uint> chars = whole.toUcs4();
    for (qsizetype i = 0; i < chars.size(); i += kToolTipLine) {
        if (i > 0)
            lines += QLatin1Char('\n');
        const qsizetype n = std::min<qsizetype>(kToolTipLine, chars.size() - i);
        lines += QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + i), n);
    }
    // Left to right as the row itself, whatever the text's first letters.
    return QStringLiteral("<pre dir=\"ltr\">") + lines.toHtmlEscaped() + QStringLiteral("</pre>");
}

}  // namespace kit_internal
