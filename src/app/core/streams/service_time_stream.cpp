/*
 * Emits the current time from a repeating timer, and turns a count of seconds into hour and minute
 * text.
 */
#include "app/core/streams/service_time_stream.h"

namespace vn {

ServiceTimeStream::ServiceTimeStream(std::chrono::milliseconds period, QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(period);
    connect(
        &m_timer, &QTimer::timeout, this, [this] { emit stream(QDateTime::currentDateTime()); });
}

void ServiceTimeStream::start()
{
    m_timer.start();
    // The timer first fires only after a full period, so the first value is sent by hand.
    emit stream(QDateTime::currentDateTime());
}

ServiceTimeStream &serviceTimeStream()
{
    static ServiceTimeStream instance;
    return instance;
}

QString ServiceTimeHelper::formatServiceTimeWithSeconds(qint64 seconds)
{
    const auto twoDigits = [](qint64 n) {
        return QString::number(n).rightJustified(2, u'0');
    };
    // Leftover seconds are dropped and hours do not wrap at 24: 90000 gives "25h : 00m".
    return twoDigits(seconds / 3600) + QStringLiteral("h : ") + twoDigits(seconds % 3600 / 60)
        + u'm';
}

} // namespace vn
