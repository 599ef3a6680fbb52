#pragma once

#include "shared/core/detach.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vn {

// One task's result for every flow that awaits it: the task starts at once (it runs until its
// first suspension), each result() awaits the same run, or gives at once what it gave. A failure
// reaches every waiter. Copies share the run. Event-loop thread only.
template<typename T> class SharedTask
{
public:
    explicit SharedTask(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        detach(run(m_state, std::move(task)));
    }

    bool isDone() const { return m_state->done; }

    QCoro::Task<T> result() const
    {
        // Named, not a temporary of the co_await expression (g++ 12 may destroy those twice when
        // the await throws); it holds the run while this flow waits for it.
        Awaiter awaiter { m_state };
        co_return co_await awaiter;
    }

private:
    struct State
    {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    static QCoro::Task<void> run(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(state->waiters, {});
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace vn
