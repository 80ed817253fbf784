#pragma once
// How one row of an outline list looks: the one place that draws a row's text. The view lays
// the rows out (one uniform height, an indentation per level, the disclosure control) and fills
// the selected row's background; everything inside the text rectangle is drawn here. GUI thread.

#include <QFont>
#include <QPalette>
#include <QRect>

#include "platform/TextArena.h"

class QPainter;

namespace kit_internal {

struct OutlineRowPaint {
    const RowText* text;  // may be null: an empty row
    int level;            // 0 for a top-level row
    bool selected;
    QRect rect;  // where the text goes, in the viewport; the row's full height
};

class OutlineRowPainter {
  public:
    void Paint(QPainter& painter, const QPalette& palette, const OutlineRowPaint& row) const;
};

}  // namespace kit_internal
