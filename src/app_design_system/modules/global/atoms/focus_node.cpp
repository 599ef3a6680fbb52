/*
 * Tracks whether a replaceable widget, or a descendant of it, has the focus, and signals when that
 * changes.
 */
#include "app_design_system/modules/global/atoms/focus_node.h"

#include <QApplication>

namespace vn {

namespace {

bool holds(const QWidget *widget, const QWidget *focused)
{
    return widget && focused && (focused == widget || widget->isAncestorOf(focused));
}

} // namespace

FocusNode::FocusNode(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &FocusNode::onApplicationFocusChanged);
}

void FocusNode::attach(QWidget *widget)
{
    m_widget = widget;
    // Sets the baseline for later comparisons; attaching emits no signal itself.
    m_hadFocus = hasFocus();
}

bool FocusNode::hasFocus() const
{
    return holds(m_widget, QApplication::focusWidget());
}

bool FocusNode::requestFocus()
{
    if (!m_widget || !m_widget->isVisible() || !m_widget->isEnabled())
        return false;
    m_widget->setFocus(Qt::OtherFocusReason);
    // Setting the focus may not take effect at once, for example in an inactive window, so the
    // real state is returned.
    return hasFocus();
}

void FocusNode::unfocus()
{
    if (hasFocus())
        QApplication::focusWidget()->clearFocus();
}

void FocusNode::onApplicationFocusChanged(QWidget *, QWidget *now)
{
    const bool has = holds(m_widget, now);
    // Moves between two children of the attached widget leave the state unchanged and emit
    // nothing.
    if (has == m_hadFocus)
        return;
    m_hadFocus = has;
    emit focusChanged(has);
}

} // namespace vn
