#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace vn {

// The service clock: the current local date-time at once on start() and then every period (one
// second) for the table cards. Listeners are called synchronously: connect before start().
class ServiceTimeStream : public QObject
{
    Q_OBJECT

public:
    explicit ServiceTimeStream(
        std::chrono::milliseconds period = std::chrono::seconds(1), QObject *parent = nullptr);

    // Restarts the periodic timer and emits the current time at once.
    void start();
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void stream(const QDateTime &now);

private:
    QTimer m_timer;
};

// The one clock, created on first use; it is never stopped.
ServiceTimeStream &serviceTimeStream();

class ServiceTimeHelper
{
public:
    // Whole seconds as hours and minutes, each at least two digits: 3725 gives "01h : 02m".
    static QString formatServiceTimeWithSeconds(qint64 seconds);
};

} // namespace vn
