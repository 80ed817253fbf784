// kit_testing::Inspect: what a view's widget shows, read from the widget and its mirror.
// The mirrors carry nothing for it; each kind of widget is read here.

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

#include "platform/interface/internal/ButtonMirror.h"
#include "platform/interface/internal/CheckBoxMirror.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/MenuBarMirror.h"
#include "platform/interface/internal/StringViewMirror.h"
#include "platform/interface/internal/TextControlMirror.h"
#include "platform/interface/internal/ViewMirror.h"
#include "platform/interface/internal/WindowMirror.h"
#include "platform/testing/KitTesting.h"

namespace kit_testing {

namespace {

using kit_internal::ViewMirror;

// Whether `text` shows whole in `width` x `height` pixels at `widget`'s font.
bool TextFits(const QWidget* widget, const QString& text, int width, int height)
{
    const QFontMetricsF metrics(widget->font());
    return std::ceil(metrics.horizontalAdvance(text)) <= width &&
           std::ceil(metrics.height()) <= height;
}

// The letter a label marks as its mnemonic ('&' before it, "&&" being a literal '&'), when the
// style shows it underlined; 0 otherwise.
char MarkedMnemonic(const QWidget& widget, const QString& text)
{
    if (widget.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &widget) == 0)
        return 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return static_cast<char>(text[i + 1].toLatin1());
        ++i;
    }
    return 0;
}

// What every widget has: existence, visibility, enabled state, geometry and font.
void DescribeWidget(const QWidget& widget, WidgetInfo* info)
{
    info->exists = true;
    info->font_family = widget.font().family().toStdString();
    info->visible = widget.isVisible();
    info->enabled = widget.isEnabled();
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    info->x = origin.x();
    info->y = origin.y();
    info->width = widget.width();
    info->height = widget.height();
    const QWidget* focus = widget.window()->focusWidget();
    info->focused = focus != nullptr && (focus == &widget || widget.isAncestorOf(focus));
}

// The label must fit inside the button's bevel, with the style's margins.
void DescribeButton(const kit_internal::ButtonMirror& mirror, QPushButton* button, WidgetInfo* info)
{
    info->text = mirror.Label();
    info->mnemonic = MarkedMnemonic(*button, button->text());
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    info->label_fits = TextFits(button, QString::fromStdString(mirror.Label()), contents.width(),
                                contents.height());
}

// The text goes right of the indicator and its spacing.
void DescribeCheckBox(const kit_internal::CheckBoxMirror& mirror, QCheckBox* box, WidgetInfo* info)
{
    info->text = mirror.Label();
    info->checked = box->isChecked();
    info->mnemonic = MarkedMnemonic(*box, box->text());
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    info->label_fits =
        TextFits(box, QString::fromStdString(mirror.Label()), contents.width(), contents.height());
}

// A text control fits when its field is as tall as a line and its label shows whole.
void DescribeTextControl(const kit_internal::TextControlMirror& mirror, WidgetInfo* info)
{
    QLineEdit* field = mirror.Field();
    QLabel* label = mirror.LabelWidget();
    if (field == nullptr || label == nullptr)
        return;
    info->text = field->text().toStdString();
    info->selected_text = field->selectedText().toStdString();
    info->label = mirror.Label();
    if (label->buddy() != nullptr)
        info->mnemonic = MarkedMnemonic(*label, label->text());
    info->enabled = field->isEnabled();
    const QFontMetrics metrics(field->font());
    const bool field_fits = field->height() >= metrics.height();
    const bool label_fits =
        mirror.Label().empty() ||
        (!label->isHidden() &&
         TextFits(label, QString::fromStdString(mirror.Label()), label->width(), label->height()));
    info->label_fits = field_fits && label_fits;
}

// A menu bar's text is its titles, blank-separated; a title shows whole when its cell lies
// inside the bar and holds its text.
void DescribeMenuBar(QMenuBar* bar, WidgetInfo* info)
{
    std::string titles;
    bool fits = true;
    const QRect inside = bar->rect();
    for (QAction* action : bar->actions()) {
        const QString title = action->text().replace(QLatin1String("&&"), QLatin1String("&"));
        if (!titles.empty())
            titles += ' ';
        titles += title.toStdString();
        const QRect cell = bar->actionGeometry(action);
        fits = fits && inside.contains(cell) && TextFits(bar, title, cell.width(), cell.height());
    }
    info->text = titles;
    info->label_fits = fits;
}

WidgetInfo Describe(const ViewMirror& mirror)
{
    WidgetInfo info;
    QWidget* widget = mirror.Widget();
    if (widget == nullptr)
        return info;
    DescribeWidget(*widget, &info);
    if (auto* button = dynamic_cast<const kit_internal::ButtonMirror*>(&mirror)) {
        if (auto* push = qobject_cast<QPushButton*>(widget))
            DescribeButton(*button, push, &info);
    } else if (auto* check = dynamic_cast<const kit_internal::CheckBoxMirror*>(&mirror)) {
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            DescribeCheckBox(*check, box, &info);
    } else if (auto* text = dynamic_cast<const kit_internal::TextControlMirror*>(&mirror)) {
        DescribeTextControl(*text, &info);
    } else if (auto* menu = dynamic_cast<const kit_internal::MenuBarMirror*>(&mirror)) {
        if (QMenuBar* bar = menu->Bar())
            DescribeMenuBar(bar, &info);
    } else if (auto* string_view = dynamic_cast<const kit_internal::StringViewMirror*>(&mirror)) {
        info.text = string_view->Text();
        info.label_fits = TextFits(
            widget, QString::fromStdString(info.text),
            widget->width() - 2 * kit_internal::StringViewMirror::kTextMargin, widget->height());
    } else if (dynamic_cast<const kit_internal::WindowMirror*>(&mirror) != nullptr) {
        info.text = widget->windowTitle().toStdString();
    }
    return info;
}

}  // namespace

WidgetInfo Inspect(BWindow* window, const char* view_name)
{
    kit_internal::DrainGui();
    ViewMirror* mirror = kit_internal::GuiWindows::FindView(window, view_name);
    return mirror != nullptr ? Describe(*mirror) : WidgetInfo();
}

}  // namespace kit_testing
