#include "shared/core/loop_waits.h"

#include <QCoreApplication>
#include <QThread>

#include <map>

namespace vn {

namespace {

// Enough for any flow that ends; a flow that would wait on for good (a loop with its widgets
// still there) is left as it is rather than holding the application's end.
constexpr int kLastTurns = 100;

struct Parked
{
    std::map<ParkedWork::Ticket, std::function<void()>> work; // in the order parked
    ParkedWork::Ticket last = 0;
    bool armed = false; // the application's post routine is registered
    bool ending = false; // from the wake of the parked work until the application is gone
};

// Each thread parks its own work; the application's thread's is woken as the application ends.
Parked &parked()
{
    thread_local Parked p;
    return p;
}

// Wakes the thread's parked work, in turns as the loop would: what a turn's work parks is woken in
// the next one, and what it leaves to be deleted later (a finished reply, a closed route) is
// deleted at the end of its turn.
void wakeParked(Parked &p)
{
    p.ending = true;
    for (int turn = 0; turn < kLastTurns && !p.work.empty(); ++turn) {
        const ParkedWork::Ticket lastOfTurn = p.last;
        while (!p.work.empty() && p.work.begin()->first <= lastOfTurn) {
            const auto first = p.work.begin();
            std::function<void()> wake = std::move(first->second);
            p.work.erase(first);
            wake();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    p.work.clear();
}

void wakeAll()
{
    Parked &p = parked();
    wakeParked(p);
    // The next application (tests make several in one process) starts afresh.
    p.armed = false;
    // What the application's other post routines wake (the services' replies aborted as they go)
    // must not start new work either: ending lasts until the application object is gone (no
    // object outlives it to be the connection's context).
    QObject *const app = QCoreApplication::instance();
    const auto ended = [] {
        parked().ending = false;
    };
    QObject::connect(app, &QObject::destroyed, ended); // clazy:exclude=connect-3arg-lambda
}

} // namespace

ParkedWork::Ticket ParkedWork::park(std::function<void()> wake)
{
    if (!QCoreApplication::instance())
        return 0;
    Parked &p = parked();
    if (!p.armed && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        p.armed = true;
        qAddPostRoutine(wakeAll);
    }
    const Ticket ticket = ++p.last;
    p.work.emplace(ticket, std::move(wake));
    return ticket;
}

bool ParkedWork::ending()
{
    return parked().ending;
}

void ParkedWork::endThisThread()
{
    wakeParked(parked());
}

bool ParkedWork::unpark(Ticket ticket)
{
    return parked().work.erase(ticket) > 0;
}

Sleep::~Sleep()
{
    ParkedWork::unpark(m_ticket);
}

bool Sleep::await_suspend(std::coroutine_handle<> waiter)
{
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_ticket = ParkedWork::park([this, waiter] {
        m_timer->stop();
        waiter.resume(); // destroys this awaiter: nothing after it
    });
    if (!m_ticket)
        return false; // no loop to wait on
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this, waiter] {
        if (ParkedWork::unpark(m_ticket))
            waiter.resume();
    });
    m_timer->start(m_duration);
    return true;
}

void resumeLater(std::coroutine_handle<> waiter)
{
    const ParkedWork::Ticket ticket = ParkedWork::park([waiter] { waiter.resume(); });
    if (!ticket) {
        waiter.resume();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiter, ticket] {
            if (ParkedWork::unpark(ticket))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

} // namespace vn
