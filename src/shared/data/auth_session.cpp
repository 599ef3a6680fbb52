/*
 * Keeps one process-wide record of the employee session, from None to Employee to Lost, and queues
 * the lost handler on the application's event loop.
 */
#include "shared/data/auth_session.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vn {

namespace {

struct SessionState
{
    enum { None, Employee, Lost } phase = None;
    std::function<void()> lostHandler;
};

SessionState &state()
{
    static SessionState s;
    return s;
}

} // namespace

bool AuthSession::isEmployeeSession()
{
    return state().phase != SessionState::None;
}

void AuthSession::beginEmployeeSession()
{
    state().phase = SessionState::Employee;
}

void AuthSession::endEmployeeSession()
{
    state().phase = SessionState::None;
}

void AuthSession::setSessionLostHandler(std::function<void()> handler)
{
    state().lostHandler = std::move(handler);
}

void AuthSession::loseSession()
{
    // Several requests may fail together: the first moves Employee to Lost and the rest return
    // here, so the handler is queued once.
    if (state().phase != SessionState::Employee)
        return;
    state().phase = SessionState::Lost;
    if (!state().lostHandler || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // Looked up again on delivery, so a handler replaced or cleared meanwhile counts.
            if (state().lostHandler)
                state().lostHandler();
        },
        Qt::QueuedConnection);
}

} // namespace vn
