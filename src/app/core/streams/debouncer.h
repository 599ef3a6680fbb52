#pragma once

#include <QTimer>

#include <functional>
#include <optional>

namespace vn {

// Delays an action until the calls stop: only the last run() within the delay reaches its action.
// Without an explicit delay it takes runtimeSettings().tempoEsperaPesquisaProduto at construction.
// Destroying the debouncer drops a pending action.
class VDebouncer
{
public:
    explicit VDebouncer(std::optional<int> milliseconds = std::nullopt);

    // Cancels the pending action, if any, and arms the delay for this one.
    void run(std::function<void()> action);
    // Drops the pending action, if any.
    void cancel();

    int milliseconds() const { return m_milliseconds; }
    bool isPending() const { return m_timer.isActive(); }

private:
    int m_milliseconds;
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace vn
