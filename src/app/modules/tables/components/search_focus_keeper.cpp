/*
 * Keeps the keyboard focus on a page's field by checking at intervals whether it was lost while
 * nothing covers the page. start() arms the timer, each firing runs runOnce() and arms it again,
 * and refocus() gives the focus back after a few waits.
 */
#include "app/modules/tables/components/search_focus_keeper.h"

#include "app/core/navigation/route.h"
#include "shared/core/loop_waits.h"

#include <QApplication>
#include <QWidget>

namespace vn {

SearchFocusKeeper::SearchFocusKeeper(
    QWidget *page, QWidget *field, std::chrono::milliseconds firstWait)
    : QObject(page), m_page(page), m_field(field), m_firstWait(firstWait)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        runOnce();
        m_timer.start(timings().check);
    });
}

SearchFocusKeeper::Timings &SearchFocusKeeper::timings()
{
    static Timings t;
    return t;
}

// Shared by all keepers and returned by reference so that it can be set from outside; while unset,
// no drawer counts as open.
std::function<bool()> &SearchFocusKeeper::drawerOpen()
{
    static std::function<bool()> blocker;
    return blocker;
}

void SearchFocusKeeper::start()
{
    m_timer.start(timings().check);
}

void SearchFocusKeeper::stop()
{
    m_timer.stop();
}

bool SearchFocusKeeper::isCovered() const
{
    if (!m_page || !m_page->isVisible())
        return true;
    const Route *route = Route::of(m_page);
    if (route && !route->isCurrent())
        return true;
    if (QApplication::activePopupWidget())
        return true;
    return drawerOpen() && drawerOpen()();
}

bool SearchFocusKeeper::needsFocus() const
{
    return m_field && !m_field->hasFocus() && !isCovered();
}

// m_running stops a later check from starting a second refocus while one is still waiting.
void SearchFocusKeeper::runOnce()
{
    if (needsFocus() && !m_running)
        refocus(QPointer<SearchFocusKeeper>(this));
}

// Static, with a QPointer, because the keeper may be destroyed during a wait; self is therefore
// tested after each one before use.
QCoro::Task<void> SearchFocusKeeper::refocus(QPointer<SearchFocusKeeper> self)
{
    self->m_running = true;
    co_await vn::sleepFor(self->m_firstWait);
    if (!self)
        co_return;
    co_await vn::sleepFor(timings().step);
    if (!self)
        co_return;
    if (self->needsFocus())
        self->m_field->clearFocus();
    co_await vn::sleepFor(timings().step);
    if (!self)
        co_return;
    self->m_running = false;
    if (self->needsFocus())
        self->m_field->setFocus(Qt::OtherFocusReason);
}

} // namespace vn
