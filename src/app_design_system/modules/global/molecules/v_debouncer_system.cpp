/*
 * A single-shot timer holds back one stored action, and each run() replaces it and restarts the
 * wait: with 1000 ms, calls at 0 and 600 lead to one run at 1600.
 */
#include "app_design_system/modules/global/molecules/v_debouncer_system.h"

namespace vn {

VDebouncerSystem::VDebouncerSystem(std::optional<int> milliseconds, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(milliseconds.value_or(1000));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Moved out before the call, so the action may itself call run() or cancel() without
        // destroying the function being executed.
        const auto action = std::exchange(m_action, {});
        if (action)
            action();
    });
}

void VDebouncerSystem::run(std::function<void()> action)
{
    m_timer.stop();
    m_action = std::move(action);
    m_timer.start();
}

void VDebouncerSystem::cancel()
{
    m_timer.stop();
    m_action = {};
}

} // namespace vn
