#pragma once
// How one row of an outline list looks: the one place that draws a row's text. The view lays
// the rows out (one uniform height, an indentation per level, the disclosure control) and fills
// the selected row's background; everything inside the text rectangle is drawn here. GUI thread.

#include <QFont>
#include <QPalette>
#include <QRect>

#include <QString>
#include <string_view>
#include <vector>

#include "platform/interface/RowRewrite.h"
#include "platform/text/RowTextLayout.h"
#include "platform/text/TextArena.h"

class QPainter;

namespace kit_internal {

struct OutlineRowPaint {
    const RowText* text;  // may be null: an empty row
    int level;            // 0 for a top-level row
    bool selected;
    QRect rect;  // where the text goes, in the viewport; the row's full height
    std::string_view quiet_prefix = {};   // drawn quieter where an unmarked row starts with it
    bool unchecked = false;               // left out: drawn greyed, its mark plain, no preview
    const RowRewrite* rewrite = nullptr;  // a checked marked row's preview; null: none
};

// Rows are laid out in the columns of the font (lay_out_row_text, RowTextLayout.h): tabs at 8
// columns, escapes for what is not text, wide characters in two columns, the mark highlighted
// and kept in view, rows without a mark cut in the middle. Each piece of a run (row_run_pieces)
// is drawn in its own columns, clipped to them, and always left to right. A preview strikes the
// mark out and draws the new text after it on a fill of its own. Meant for a fixed-pitch
// font; with another, columns take the width of an average character.
class OutlineRowPainter {
  public:
    // The colours a row is drawn in under `palette`: each text reads on the row's fill.
    struct Colors {
        QColor base;    // the row's fill
        QColor text;    // its text
        QColor quiet;   // the quieter part of an unmarked row
        QColor symbol;  // escapes and other symbols
    };
    static Colors ColorsOf(const QPalette& palette, bool selected, bool unchecked);

    void Paint(QPainter& painter, const QPalette& palette, const OutlineRowPaint& row) const;
    // What Paint shows of `row` at its rectangle's width with `font`.
    static std::vector<RowRun> Layout(const QFont& font, const OutlineRowPaint& row);
};

// The tooltip of a row: its whole text in the visible form, bounded, broken into lines.
QString RowToolTip(const RowText* text);

}  // namespace kit_internal
