#pragma once

#include "app/core/storage/unset_settings.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace vn {

// The refresh stream of the tables and cards grids: an event at every notify() and whenever a
// one-shot timer of Keys.updateDelay seconds expires; each event re-arms the timer.
class UpdateStream : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultDelaySeconds = unset::kUpdateDelaySeconds;
    // A shorter stored delay (the settings store 0 for an empty field) arms the default instead.
    static constexpr int kMinimumDelaySeconds = 5;

    // Arms the first timer. `second` is the length of one second of delay (shorter in tests).
    explicit UpdateStream(
        std::chrono::milliseconds second = std::chrono::seconds(1), QObject *parent = nullptr);

    // Emits one event at once, cancels the pending timer and arms a new one.
    void notify();

    bool isTimerPending() const { return m_timer.isActive(); }
    // The delay of the pending timer.
    std::chrono::milliseconds pendingInterval() const { return m_timer.intervalAsDuration(); }

    // The seconds armed for a stored delay: none or less than the minimum give the default.
    static int armedDelaySeconds(std::optional<qint64> stored);

signals:
    void stream();

private:
    // Reads Keys.updateDelay and arms the timer once the read has completed. A stored value that
    // is not an integer fails (reported) and arms nothing until the next notify().
    QCoro::Task<void> _startTimer();

    std::chrono::milliseconds m_second;
    QTimer m_timer;
};

// The one refresh stream, created (and armed) on first use.
UpdateStream &updateStream();

} // namespace vn
