#pragma once

#include "app_design_system/tokens/app_typography.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace vn {

// Small pieces the dialogs are built from.

// A wrapping text in `style`, in `color` or the theme's text colour.
QWidget *dialogText(const QString &text, const TextStyle &style, std::optional<QColor> color,
    Qt::Alignment align, QWidget *parent);
void setDialogTextColor(QWidget *text, const QColor &color);
QString dialogTextOf(const QWidget *text);

// Runs `recompute` whenever another theme is put in force, while `context` lives.
void onThemeChange(QObject *context, std::function<void()> recompute);

// An action of a dialog's action row: filled in the theme's primary colour, or outlined with a
// transparent border. Its caption shrinks to fit the width it gets.
QWidget *dialogActionButton(
    const QString &label, bool filled, std::function<void()> action, QWidget *parent);

// A vertical scroll area for a list: no frame, no horizontal scrolling, and neither it nor
// `content` paints a ground, so the list shows on the colour beneath. A dialog's list takes no
// focus of its own; with ScrollFocus::Own the area takes the focus as a scroll area does.
enum class ScrollFocus { None, Own };
QScrollArea *dialogScrollArea(
    QWidget *content, QWidget *parent = nullptr, ScrollFocus focus = ScrollFocus::None);

} // namespace vn
