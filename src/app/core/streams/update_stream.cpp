/*
 * Repeats a refresh event through a one-shot timer. Each event starts a coroutine that reads the
 * stored delay again before arming, so the timer is not pending while that read is under way.
 */
#include "app/core/streams/update_stream.h"

#include "app/core/storage/memory.h"
#include "shared/core/detach.h"

#include <QPointer>

#include <limits>

namespace vn {

UpdateStream::UpdateStream(std::chrono::milliseconds second, QObject *parent)
    : QObject(parent), m_second(second)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateStream::notify);
    vn::detach(_startTimer());
}

void UpdateStream::notify()
{
    emit stream();
    // Cancels a timer still pending when notify() was called directly; it could otherwise fire
    // while the delay is being read.
    m_timer.stop();
    vn::detach(_startTimer());
}

int UpdateStream::armedDelaySeconds(std::optional<qint64> stored)
{
    if (!stored || *stored < kMinimumDelaySeconds)
        return kDefaultDelaySeconds;
    return int(qMin<qint64>(*stored, std::numeric_limits<int>::max()));
}

QCoro::Task<void> UpdateStream::_startTimer()
{
    // The stream can be destroyed while the read is suspended, so this guard is checked before any
    // member is used.
    QPointer<UpdateStream> self(this);
    const vn::BoxValue stored = co_await Memory1::read(Keys::updateDelay);
    if (!self)
        co_return;
    // A value that is not an integer throws here: no timer until the next notify().
    const int seconds = armedDelaySeconds(stored.as<qint64>());
    // QTimer counts in int milliseconds.
    const qint64 ms
        = qMin<qint64>(qint64(seconds) * m_second.count(), std::numeric_limits<int>::max());
    m_timer.start(std::chrono::milliseconds(ms));
}

UpdateStream &updateStream()
{
    static UpdateStream instance;
    return instance;
}

} // namespace vn
