#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

namespace vn::test {

// Runs a task to its end in a local event loop and returns its result or rethrows its failure.
// Fails (throws std::runtime_error) when the task has not finished within timeoutMs.
template<typename T> T syncWait(QCoro::Task<T> task, int timeoutMs = 10000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    auto runner = [](QCoro::Task<T> t, QEventLoop *l, bool *d, std::exception_ptr *e,
                      decltype(result) *r) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                r->emplace(0);
            } else {
                r->emplace(co_await std::move(t));
            }
        } catch (...) {
            *e = std::current_exception();
        }
        *d = true;
        l->quit();
    };
    runner(std::move(task), &loop, &done, &error, &result);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("syncWait: the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace vn::test
