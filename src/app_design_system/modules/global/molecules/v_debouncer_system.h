#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace vn {

// Runs the last action given within its period: each run() cancels the pending action and waits
// `milliseconds` (one second when absent) again before running the new one.
class VDebouncerSystem : public QObject
{
    Q_OBJECT
public:
    explicit VDebouncerSystem(
        std::optional<int> milliseconds = std::nullopt, QObject *parent = nullptr);

    int milliseconds() const { return m_timer.interval(); }
    void run(std::function<void()> action);
    void cancel();
    bool isPending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace vn
