/*
 * Builds the texts, action buttons and scroll areas of dialogs, handing them out mostly as plain
 * QWidget pointers. Callers therefore change or read a text through setDialogTextColor() and
 * dialogTextOf(), which find the real type with a cast.
 */
#include "app/global_widgets/dialog_parts.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_palette.h"
#include "app_design_system/tokens/app_theme.h"

#include <QScrollArea>

namespace vn {

QWidget *dialogText(const QString &text, const TextStyle &style, std::optional<QColor> color,
    Qt::Alignment align, QWidget *parent)
{
    // Right is tested first, then centre, and anything else becomes left; vertical flags are
    // dropped.
    const Qt::AlignmentFlag horizontal = align & Qt::AlignRight ? Qt::AlignRight
        : align & Qt::AlignHCenter                              ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
    return new AppTextAtom(
        { .text = text, .style = style, .color = color, .textAlign = horizontal }, parent);
}

void setDialogTextColor(QWidget *text, const QColor &color)
{
    // An AppTextAtom is given its colour directly. Other widgets, such as the QLabels of the error
    // dialog, get it through their palette, with the other palette roles left as they were.
    if (auto *atom = qobject_cast<AppTextAtom *>(text)) {
        atom->setColor(color);
        return;
    }
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, color);
    text->setPalette(p);
}

QString dialogTextOf(const QWidget *text)
{
    // A widget of another type, a QLabel included, gives an empty string, the same answer as an
    // atom without text.
    const auto *atom = qobject_cast<const AppTextAtom *>(text);
    return atom ? atom->text() : QString();
}

void onThemeChange(QObject *context, std::function<void()> recompute)
{
    onThemeChanged(context, std::move(recompute));
}

QWidget *dialogActionButton(
    const QString &label, bool filled, std::function<void()> action, QWidget *parent)
{
    AppTextButtonIconAtom::Params params { .label = label, .filled = filled, .expand = true };
    if (!filled)
        params.borderColor = QColor(Qt::transparent);
    params.onTap = std::move(action);
    auto *button = new AppTextButtonIconAtom(std::move(params), parent);
    button->setAccessibleName(label);
    return button;
}

// The scroll area takes ownership of `content` and deletes it with itself, so callers must not
// delete it separately.
QScrollArea *dialogScrollArea(QWidget *content, QWidget *parent, ScrollFocus focus)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (focus == ScrollFocus::None)
        scroll->setFocusPolicy(Qt::NoFocus);
    // setWidget() makes the content fill its ground: clear that after it.
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace vn
