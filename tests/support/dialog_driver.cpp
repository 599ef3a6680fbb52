/*
 * Looks into the live widget tree so that tests can find buttons, panels and messages as a user
 * would see them. Widgets are matched by accessible name or object name, and dialogs are reached
 * through the navigator's top route. A null root or layer gives an empty answer, so a lookup that
 * found no panel can be passed straight on to the next helper.
 */
#include "support/dialog_driver.h"

#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/snackbar_card.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace vn::test {

QWidget *findByLabel(const QWidget *root, const QString &label)
{
    if (!root)
        return nullptr;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    // With duplicate names the first visible one in findChildren order wins. isVisible() is also
    // false when an ancestor is hidden.
    for (QWidget *w : all) {
        if (w->accessibleName() == label && w->isVisible())
            return w;
    }
    return nullptr;
}

bool lineEditFocusedIn(const QWidget *root)
{
    const auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // isAncestorOf() is false for the widget itself, so a root that is the focused line edit does
    // not count.
    return root && field && root->isAncestorOf(field);
}

QStringList buttonLabels(const QWidget *root)
{
    QList<QWidget *> buttons;
    if (!root)
        return {};
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->accessibleName().isEmpty() && w->isVisible())
            buttons.append(w);
    }
    // Positions are mapped to root because x() is relative to each widget's own parent. A button
    // at 10 in a box at 200 counts as 210 and comes after one at 150. Only x is compared, so
    // buttons with the same x have no fixed order.
    std::sort(buttons.begin(), buttons.end(), [root](const QWidget *a, const QWidget *b) {
        return a->mapTo(root, QPoint(0, 0)).x() < b->mapTo(root, QPoint(0, 0)).x();
    });
    QStringList labels;
    for (const QWidget *w : buttons)
        labels << w->accessibleName();
    return labels;
}

QWidget *topPanel(const vn::Navigator &navigator)
{
    return navigator.top() ? navigator.top()->widget() : nullptr;
}

QWidget *errorDialog(const vn::Navigator &navigator)
{
    QWidget *panel = topPanel(navigator);
    // Only the top route is looked at: an error dialog covered by another route gives null.
    return panel && panel->objectName() == QStringLiteral("errorDialog") ? panel : nullptr;
}

QString labelText(const QWidget *root, const QString &name)
{
    const auto *label = root ? root->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

QStringList overlayMessages(const vn::FloatingLayer *layer)
{
    QStringList texts;
    if (!layer)
        return texts;
    // Each direct child of the layer is one entry, while its labels may sit at any depth, so one
    // entry can add several texts.
    for (const QWidget *entry : layer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const vn::SnackbarCard *>(entry))
            continue;
        for (const QLabel *label : entry->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

} // namespace vn::test
