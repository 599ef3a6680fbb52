/*
 * Carries a route's result from the navigator that closes it to the coroutines awaiting it. A
 * route and its Finished objects share one State, so an awaiter can still read the result after
 * the route is deleted. complete() stores the value, emits completed() and queues the waiters;
 * later calls change nothing.
 */
#include "app/core/navigation/route.h"

#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route_views.h"
#include "shared/core/loop_waits.h"

namespace vn {

QEvent::Type CoveringPanel::coverChangedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

struct Route::Finished::State
{
    bool done = false;
    std::any value;
    std::vector<std::coroutine_handle<>> waiters;
};

bool Route::Finished::await_ready() const noexcept
{
    return m_state->done;
}

void Route::Finished::await_suspend(std::coroutine_handle<> waiter)
{
    m_state->waiters.push_back(waiter);
}

std::any Route::Finished::await_resume() const
{
    // Returns a copy, so several waiters can each read the same result.
    return m_state->value;
}

Route::Route(Navigator *navigator, Kind kind, QString name)
    : QObject(navigator),
      m_navigator(navigator),
      m_kind(kind),
      m_name(std::move(name)),
      m_state(std::make_shared<Finished::State>())
{ }

Route::~Route() = default;

KeyDispatcher *Route::keys() const
{
    return m_view ? KeyDispatcher::of(m_view) : nullptr;
}

bool Route::isActive() const
{
    return m_navigator->contains(this);
}

bool Route::isCurrent() const
{
    return m_navigator->top() == this;
}

bool Route::isClosed() const
{
    return m_state->done;
}

const std::any &Route::result() const
{
    return m_state->value;
}

Route *Route::of(const QWidget *w)
{
    // The nearest view up the parent chain wins; its route may be null.
    for (; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<const RouteView *>(w))
            return view->route();
    }
    return nullptr;
}

void Route::complete(std::any result)
{
    if (m_state->done)
        return;
    // Set before the signal, so listeners find the route closed with its result, and a nested call
    // returns at once.
    m_state->done = true;
    m_state->value = std::move(result);
    emit completed();
    // Waiters resume on the next turn of the loop, once the navigator has settled.
    for (std::coroutine_handle<> waiter : std::exchange(m_state->waiters, {}))
        resumeLater(waiter);
}

} // namespace vn
