#include "platform/interface/internal/StringViewMirror.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "platform/interface/internal/AccessibleEvents.h"
#include "platform/interface/internal/TextContrast.h"

namespace kit_internal {
namespace {

// Paints its text elided in the middle, vertically centred, with a little room on the left.
class ElidingLabel : public QWidget {
  public:
    explicit ElidingLabel(QWidget* parent) : QWidget(parent) {}

    void SetText(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        UpdateToolTip();
        update();
        if (AccessibilityListening()) {
            QAccessibleEvent changed(this, QAccessible::NameChanged);
            SendAccessibleEvent(changed);
        }
    }
    // Where the text may be cut: everything before `kept` (in characters) shows whole.
    void SetKept(qsizetype kept)
    {
        kept_ = kept;
        update();
    }
    const QString& Text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = rect().adjusted(kMargin, 0, -kMargin, 0);
        const QString shown = Shortened(area.width());
        // The fill is the view's colour, the text the desktop's: under a dark desktop a light
        // text on a light view would not read.
        painter.setPen(
            ReadableOn(palette().color(QPalette::WindowText), palette().color(QPalette::Window)));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        UpdateToolTip();
    }

  private:
    static constexpr int kMargin = StringViewMirror::kTextMargin;
    // The text as it fits in `width`: the kept part whole and the rest cut in its middle, or,
    // when even the kept part does not fit, the kept part cut at its end.
    QString Shortened(int width) const
    {
        const QFontMetrics& metrics = fontMetrics();
        if (metrics.horizontalAdvance(text_) <= width)
            return text_;
        const QString kept = text_.left(kept_);
        const int kept_width = metrics.horizontalAdvance(kept);
        const QString rest = text_.mid(kept_);
        const QString rest_shown = metrics.elidedText(rest, Qt::ElideMiddle, width - kept_width);
        if (kept_ == 0 || (kept_width < width && !rest_shown.isEmpty()))
            return kept + rest_shown;
        return metrics.elidedText(kept, Qt::ElideRight, width);
    }
    void UpdateToolTip()
    {
        const bool fits = fontMetrics().horizontalAdvance(text_) <= width() - 2 * kMargin;
        setToolTip(fits ? QString() : text_);
    }
    QString text_;
    qsizetype kept_ = 0;
};

// What assistive tools see of the label: static text named by what it shows.
class ElidingLabelAccessible : public QAccessibleWidget {
  public:
    explicit ElidingLabelAccessible(ElidingLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<ElidingLabel*>(widget())->Text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* ElidingLabelFactory(const QString&, QObject* object)
{
    if (auto* label = dynamic_cast<ElidingLabel*>(object))
        return new ElidingLabelAccessible(label);
    return nullptr;
}

}  // namespace

StringViewMirror::StringViewMirror(std::string text, size_t whole_prefix)
    : text_(std::move(text)), whole_prefix_(whole_prefix)
{
}

namespace {

// `bytes` of UTF-8 from the start of `text`, in QString characters.
qsizetype characters_in(const std::string& text, size_t bytes)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(bytes, text.size())))
        .size();
}

}  // namespace

QWidget* StringViewMirror::CreateWidget(QWidget* parent)
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(ElidingLabelFactory);
        return true;
    }();
    (void)factory_installed;
    auto* label = new ElidingLabel(parent);
    label->setAutoFillBackground(true);
    label->SetText(QString::fromStdString(text_));
    label->SetKept(characters_in(text_, whole_prefix_));
    return label;
}

void StringViewMirror::ApplyText(const std::string& text, size_t whole_prefix)
{
    text_ = text;
    whole_prefix_ = whole_prefix;
    if (auto* label = static_cast<ElidingLabel*>(Widget())) {
        label->SetKept(characters_in(text, whole_prefix));
        label->SetText(QString::fromStdString(text));
    }
}

void StringViewMirror::Announce()
{
    QWidget* label = Widget();
    if (label == nullptr || !AccessibilityListening())
        return;
    QAccessibleEvent alert(label, QAccessible::Alert);
    SendAccessibleEvent(alert);
}

}  // namespace kit_internal
