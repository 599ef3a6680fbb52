/*
 * Runs a screen's hot keys from an event filter on the screen's root widget. A key press that
 * reaches that widget goes to dispatch(), which gives up while the widget's route is not on top,
 * picks the bindings that match and runs copies of their actions. The result tells Qt whether the
 * press was consumed or goes on to the widget's own handling.
 */
#include "app/core/navigation/key_dispatcher.h"

#include "app/core/navigation/route.h"
#include "shared/core/detach.h"

#include <QKeyEvent>

#include <algorithm>

namespace vn {

namespace {
// Other modifier bits, such as the keypad flag, are dropped, so a keypad 5 matches a plain binding
// of Qt::Key_5.
constexpr Qt::KeyboardModifiers kHeldModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

KeyDispatcher::KeyDispatcher(QWidget *target) : QObject(target), m_target(target)
{
    target->installEventFilter(this);
}

KeyDispatcher *KeyDispatcher::of(QWidget *target)
{
    // A deeper search could return the dispatcher of a view nested inside target.
    if (auto *existing = target->findChild<KeyDispatcher *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyDispatcher(target);
}

void KeyDispatcher::bind(Qt::Key key, Action action, KeyRepeat repeat)
{
    bind(key, Qt::NoModifier, std::move(action), repeat);
}

void KeyDispatcher::bind(
    Qt::Key key, Qt::KeyboardModifiers modifiers, Action action, KeyRepeat repeat)
{
    m_bindings.append({ key, modifiers & kHeldModifiers, std::move(action), repeat });
}

void KeyDispatcher::clear()
{
    m_bindings.clear();
}

bool KeyDispatcher::isBound(Qt::Key key) const
{
    return std::any_of(
        m_bindings.cbegin(), m_bindings.cend(), [key](const Binding &b) { return b.key == key; });
}

bool KeyDispatcher::isActive() const
{
    const Route *route = Route::of(m_target);
    return !route || route->isCurrent();
}

bool KeyDispatcher::dispatch(QKeyEvent *event)
{
    if (!isActive())
        return false;
    const Qt::KeyboardModifiers held = event->modifiers() & kHeldModifiers;
    // Actions may rebind or close the route: run a copy of the matching ones.
    QList<Action> actions;
    bool bound = false;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (b.key != event->key() || b.modifiers != held)
            continue;
        // Set before the repeat check: a held key that is bound stays consumed even when no action
        // runs for its repeats.
        bound = true;
        if (!event->isAutoRepeat() || b.repeat == KeyRepeat::Run)
            actions.append(b.action);
    }
    if (!bound)
        return false;
    event->accept();
    for (const Action &action : std::as_const(actions)) {
        try {
            action();
        } catch (...) {
            // A failing action does not keep the next ones from running.
            reportDetachedFailure(std::current_exception());
        }
    }
    return true;
}

bool KeyDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::KeyPress)
        return dispatch(static_cast<QKeyEvent *>(event));
    return false;
}

} // namespace vn
