#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace vn {

enum class KeyRepeat { Ignore, Run };

// Hot-key bindings of one screen. Lives on the screen's root widget and sees the key presses that
// reach that widget: the focused widget inside gets each key first and passes on what it ignores.
// A key runs every binding made for it, in binding order, and then counts as handled. A binding
// matches its key with exactly its modifiers held (of Shift, Control, Alt and Meta): a plain
// binding only matches the key pressed alone; "enter" is Qt::Key_Return. An auto-repeated press
// runs only the bindings that ask for repeats. Inside a route that is not the top one nothing runs.
class KeyDispatcher : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit KeyDispatcher(QWidget *target);

    // The dispatcher of target, made on first use.
    static KeyDispatcher *of(QWidget *target);

    void bind(Qt::Key key, Action action, KeyRepeat repeat = KeyRepeat::Ignore);
    // A binding for the key with these modifiers held (Shift+F2, Ctrl+Shift+F2).
    void bind(Qt::Key key, Qt::KeyboardModifiers modifiers, Action action,
        KeyRepeat repeat = KeyRepeat::Ignore);
    void clear();
    bool isBound(Qt::Key key) const;
    QWidget *target() const { return m_target; }

    // Runs the bindings of the event's key. True when the key is bound (the event is accepted).
    bool dispatch(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Action action;
        KeyRepeat repeat;
    };

    bool isActive() const;

    QPointer<QWidget> m_target;
    QList<Binding> m_bindings;
};

} // namespace vn
