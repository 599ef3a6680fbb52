#pragma once

#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

#include <chrono>
#include <coroutine>
#include <vector>

namespace vn {

// A value that runs from 0 to 1 (forward) and back (reverse) over a duration, along a curve.
// Forward and reverse start from wherever the value is, so a run can be turned around midway.
class AnimationController : public QObject
{
    Q_OBJECT
public:
    enum class Status { Dismissed, Forward, Reverse, Completed };

    AnimationController(
        std::chrono::milliseconds duration, QEasingCurve curve, QObject *parent = nullptr);
    ~AnimationController() override;

    // The ease-in-out curve: a cubic from (0.42, 0) to (0.58, 1).
    static QEasingCurve easeInOut();

    qreal value() const { return m_value; } // 0..1, before the curve
    qreal curved() const { return m_curve.valueForProgress(m_value); }
    Status status() const { return m_status; }
    bool isDismissed() const { return m_status == Status::Dismissed; }

    // Both complete when this run ends: finished, turned around, or the controller destroyed (the
    // caller checks that it still lives).
    QCoro::Task<void> forward();
    QCoro::Task<void> reverse();

    // Awaits the end of the current run (at once when none runs). Resumes on a later turn of the
    // event loop.
    struct RunEnd
    {
        AnimationController *controller;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept { }
    };
    RunEnd runEnd() { return { this }; }

signals:
    void valueChanged();
    void statusChanged(vn::AnimationController::Status status);
    void runEnded();

private:
    void run(qreal target);
    void setStatus(Status status);
    void resumeWaiters();

    std::chrono::milliseconds m_duration;
    QEasingCurve m_curve;
    QVariantAnimation m_animation;
    qreal m_value = 0;
    Status m_status = Status::Dismissed;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace vn
