/*
 * Shows one line of text through a small custom-painted widget that shortens it at paint time, so
 * the full string stays in the widget. A new text or a new width leads to the same fit check,
 * which sets or clears the tooltip. The mirror holds its own copy of the text, from which the
 * widget is first filled.
 */
#include "platform/interface/internal/StringViewMirror.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace kit_internal {
namespace {

// Paints its text elided in the middle, vertically centred, with a little room on the left.
class ElidingLabel : public QWidget {
  public:
    explicit ElidingLabel(QWidget* parent) : QWidget(parent) {}

    void SetText(const QString& text)
    {
        text_ = text;
        UpdateToolTip();
        update();
    }
    const QString& Text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = rect().adjusted(kMargin, 0, -kMargin, 0);
        const QString shown = fontMetrics().elidedText(text_, Qt::ElideMiddle, area.width());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        UpdateToolTip();
    }

  private:
    static constexpr int kMargin = StringViewMirror::kTextMargin;
    void UpdateToolTip()
    {
        // Measures against the same width the painting uses: a 100 pixel widget leaves 92 for
        // text, so 93 pixels of text get the tooltip.
        const bool fits = fontMetrics().horizontalAdvance(text_) <= width() - 2 * kMargin;
        setToolTip(fits ? QString() : text_);
    }
    QString text_;
};

}  // namespace

StringViewMirror::StringViewMirror(std::string text) : text_(std::move(text)) {}

QWidget* StringViewMirror::CreateWidget(QWidget* parent)
{
    auto* label = new ElidingLabel(parent);
    // This override replaces the plain view's widget, so filling must be turned on again for the
    // view's colour to show.
    label->setAutoFillBackground(true);
    label->SetText(QString::fromStdString(text_));
    return label;
}

void StringViewMirror::ApplyText(const std::string& text)
{
    text_ = text;
    if (auto* label = static_cast<ElidingLabel*>(Widget()))
        label->SetText(QString::fromStdString(text));
}

}  // namespace kit_internal
