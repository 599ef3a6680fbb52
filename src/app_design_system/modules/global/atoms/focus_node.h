#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vn {

// A lasting handle on "the widget that takes the keys for this job" (the search field, the grid):
// code that outlives the widget asks the node for the focus instead of holding the widget. The
// widget attached last is the one the node stands for; none while it does not exist.
class FocusNode : public QObject
{
    Q_OBJECT
public:
    explicit FocusNode(QObject *parent = nullptr);

    void attach(QWidget *widget);
    QWidget *widget() const { return m_widget; }

    // The attached widget, or a widget inside it, has the application's focus.
    bool hasFocus() const;
    // Gives the focus to the attached widget; false when there is none or it cannot take it now.
    bool requestFocus();
    // Takes the focus away from the attached widget when it has it.
    void unfocus();

signals:
    void focusChanged(bool hasFocus);

private:
    void onApplicationFocusChanged(QWidget *old, QWidget *now);

    QPointer<QWidget> m_widget;
    bool m_hadFocus = false;
};

} // namespace vn
