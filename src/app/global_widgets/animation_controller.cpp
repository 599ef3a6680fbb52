/*
 * Drives a linear 0 to 1 value with a Qt animation and lets coroutines wait for the end of a run.
 * forward() and reverse() start a run and then suspend in m_waiters until it finishes, is turned
 * around or the controller is destroyed. The easing curve is applied on reading, in curved(), so
 * m_value stays linear and a run can restart from it.
 */
#include "app/global_widgets/animation_controller.h"

#include "shared/core/loop_waits.h"

#include <QCoreApplication>
#include <QPointF>
#include <QPointer>

#include <cmath>

namespace vn {

AnimationController::AnimationController(
    std::chrono::milliseconds duration, QEasingCurve curve, QObject *parent)
    : QObject(parent), m_duration(duration), m_curve(std::move(curve))
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toReal();
        emit valueChanged();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        setStatus(m_value >= 1 ? Status::Completed : Status::Dismissed);
        resumeWaiters();
        emit runEnded();
    });
}

AnimationController::~AnimationController()
{
    resumeWaiters();
}

void AnimationController::resumeWaiters()
{
    // The list is emptied before the handles are scheduled, so no waiter is resumed twice.
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
        resumeLater(waiter);
}

bool AnimationController::RunEnd::await_ready() const noexcept
{
    return controller->m_animation.state() != QAbstractAnimation::Running;
}

void AnimationController::RunEnd::await_suspend(std::coroutine_handle<> waiter)
{
    controller->m_waiters.push_back(waiter);
}

QEasingCurve AnimationController::easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

void AnimationController::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void AnimationController::run(qreal target)
{
    if (m_animation.state() == QAbstractAnimation::Running) {
        // Stopping midway does not emit finished, so the waiters and runEnded are handled here.
        // The new run's own waiter joins after run() returns and is not woken by this.
        m_animation.stop();
        resumeWaiters(); // the run before is over: turned around
        emit runEnded();
    }
    const qreal distance = std::abs(target - m_value);
    // Already at the target: no animation starts, and the awaiting caller continues at once.
    if (distance <= 0) {
        setStatus(target >= 1 ? Status::Completed : Status::Dismissed);
        emit runEnded();
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    // The duration shrinks with the distance left, keeping the speed constant: 300 ms from 0.4
    // back to 0 takes 120 ms. The minimum of 1 keeps a tiny distance from rounding to zero.
    m_animation.setDuration(std::max(1, int(std::lround(m_duration.count() * distance))));
    setStatus(target >= 1 ? Status::Forward : Status::Reverse);
    m_animation.start();
}

QCoro::Task<void> AnimationController::forward()
{
    run(1);
    co_await runEnd();
}

QCoro::Task<void> AnimationController::reverse()
{
    run(0);
    co_await runEnd();
}

} // namespace vn
