/*
 * Holds one action behind a single-shot timer that each run() restarts: with 500 ms, calls at 0
 * and 300 run only the second action, at 800.
 */
#include "app/core/streams/debouncer.h"

#include "app/core/storage/runtime_settings.h"

namespace vn {

VDebouncer::VDebouncer(std::optional<int> milliseconds)
    : m_milliseconds(milliseconds.value_or(runtimeSettings().tempoEsperaPesquisaProduto))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // The action may destroy this debouncer: touch nothing after it.
        const auto action = std::move(m_action);
        // Cleared before the call, so the action can itself call run().
        m_action = nullptr;
        if (action)
            action();
    });
}

void VDebouncer::run(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start(m_milliseconds);
}

void VDebouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

} // namespace vn
