#pragma once

#include <QCoro/QCoroTask>
#include <QDebug>

#include <exception>
#include <functional>

namespace vn {

// Receives the failures of detached tasks (the error tracking installs one at start-up).
using DetachedFailureSink = std::function<void(std::exception_ptr)>;
void setDetachedFailureSink(DetachedFailureSink sink);
void reportDetachedFailure(std::exception_ptr error);

// Runs a task without waiting for it. A failure is logged and reported, never lost.
template<typename T> void detach(QCoro::Task<T> task)
{
    [](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            reportDetachedFailure(std::current_exception());
        }
    }(std::move(task));
}

} // namespace vn
