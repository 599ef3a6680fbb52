#pragma once

#include <QTimer>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace vn {

// Work parked on the event loop: a flow suspended on a timer, a reply or a posted resume. A loop
// that never turns again (the application ends first: the end of a test, of the program) would
// leave such flows suspended for good, their frames and whatever those hold never freed. The
// application wakes the parked work as it ends, while it is still whole (a post routine, run first
// as the application object goes), as the last turns of the loop would: a woken flow goes on,
// finds its widgets gone through its QPointer checks and ends; what it parks then is woken in the
// next of those turns. Each thread with a loop parks its own work.
class ParkedWork
{
public:
    using Ticket = std::uint64_t;

    // Parks `wake`, run if the application ends first. 0 when there is no application: the
    // caller goes on at once instead of waiting.
    static Ticket park(std::function<void()> wake);
    // Takes the work back, before it goes on from the loop. False when the application has woken
    // it already (or the ticket is 0): the caller must not go on a second time.
    static bool unpark(Ticket ticket);
    // True from the moment the ending application wakes the parked work until it is gone: no new
    // work (a request) starts then.
    static bool ending();
    // Work is parked per thread; the application's thread's is woken as it ends. Another thread
    // with a loop of its own wakes its work with this before its loop ends, and starts no more.
    static void endThisThread();
};

// Awaitable: the flow sleeps for `duration` on the event loop (0: until the next turn of the
// loop), or until the application ends. Without an application it does not wait.
class Sleep
{
public:
    explicit Sleep(std::chrono::milliseconds duration) : m_duration(duration) { }
    // Moved only before it is awaited (the await machinery may take it by value).
    Sleep(Sleep &&other) noexcept : m_duration(other.m_duration) { }
    Sleep &operator=(Sleep &&) = delete;
    ~Sleep();

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept { }

private:
    std::chrono::milliseconds m_duration;
    std::unique_ptr<QTimer> m_timer;
    ParkedWork::Ticket m_ticket = 0;
};

template<typename Rep, typename Period> Sleep sleepFor(std::chrono::duration<Rep, Period> duration)
{
    return Sleep(std::chrono::ceil<std::chrono::milliseconds>(duration));
}

// Resumes `waiter` on the next turn of the event loop, or as the application ends (at once
// without an application).
void resumeLater(std::coroutine_handle<> waiter);

} // namespace vn
