#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace vn {
class FloatingLayer;
class Navigator;
class Route;
} // namespace vn

namespace vn::test {

// The visible widget inside `root` whose accessible name is `label` (buttons name themselves after
// their caption), or null.
QWidget *findByLabel(const QWidget *root, const QString &label);

// The accessible names of the visible named widgets (the buttons) inside `root`, left to right.
QStringList buttonLabels(const QWidget *root);

// The top route's widget (a dialog's panel) of the navigator.
QWidget *topPanel(const vn::Navigator &navigator);

// The error dialog's panel when it is the top route, or null.
QWidget *errorDialog(const vn::Navigator &navigator);

// Whether the keyboard focus is in a line edit inside `root` (a dialog's field took it).
bool lineEditFocusedIn(const QWidget *root);

// The text of the label named `name` inside `root` (empty when there is none).
QString labelText(const QWidget *root, const QString &name);

// The texts of the overlay messages shown now on the layer (snackbars left out).
QStringList overlayMessages(const vn::FloatingLayer *layer);

} // namespace vn::test
