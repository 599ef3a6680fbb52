#pragma once

#include "app/core/navigation/route.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace vn {

// Options of loadingWrapper.
struct LoadingWrapperOptions
{
    // Message of the full error dialog for a technical error (the dialog's own when absent).
    std::optional<QString> message {};
    // Title of the error dialog ("show" texts and technical errors) and of the snackbar.
    std::optional<QString> titleMessage {};
    // The caller's own handler for "ignore" texts (without "ignore-") and technical errors (their
    // text form), with the stack where a technical error was made (empty for a routed text).
    std::function<QCoro::Task<void>(QString text, QString stack)> customError {};
    // An extra action for the error dialog of a "show" text, built when the dialog opens.
    std::function<QWidget *()> customAction {};
};

// What the wrapper asks the error dialog for.
struct FailureDialog
{
    std::optional<QString> title {}; // the dialog's own when absent
    std::optional<QString> message {}; // the dialog's own when absent
    // A technical error: the technical block with the stack and "VOLTAR AO INICIO". Otherwise a
    // "show" text: neither, and `customAction` first among the actions.
    bool technical = true;
    std::function<QWidget *()> customAction {};
};

// How the wrapper shows itself. Core draws nothing: the dialog kit installs these at start-up
// (installDialogPresenters), and until then the wrapper fails with a StateError.
struct FailurePresenter
{
    // The modal spinner, opened before the action and closed by identity. Opening gives none
    // without a root navigator; closing then throws "Navigator needs state!".
    std::function<QPointer<Route>()> openSpinner;
    std::function<void(const QPointer<Route> &)> closeSpinner;
    // Shows the error dialog for the failure and completes when it has closed.
    std::function<QCoro::Task<void>(std::exception_ptr failure, FailureDialog dialog)> showDialog;
    // A failure snackbar.
    std::function<void(QString title, QString message, double seconds)> showSnack;
};

void setFailurePresenter(FailurePresenter presenter);

// The text with every occurrence of `word` removed: how a routing prefix ("show-") leaves a text.
QString removeAll(QString text, QStringView word);

// A failure thrown as a plain text (a vn::Error itself, not one of its kinds): its text. Other
// failures (error maps, record and store errors, any other exception) are technical: none.
std::optional<QString> failureText(std::exception_ptr error);

// Turns a failure into feedback by the message prefixes and waits for the dialog or customError.
// A failure of the routing itself (customError failing) is thrown.
QCoro::Task<void> routeFailure(std::exception_ptr error, LoadingWrapperOptions options);

// The spinner of loadingWrapper; closed by identity, not "whatever is on top", so a route the
// action opened above it, or a stack replaced meanwhile, stays as it is.
QPointer<Route> openSpinner();
void closeSpinner(const QPointer<Route> &spinner);

// Runs an action under the modal spinner and turns its failure into feedback (see routeFailure).
// Yields the action's result, or nothing after a failure the wrapper handled. `onDone` gets the
// result after success, before the spinner closes.
template<typename T>
QCoro::Task<std::optional<T>> loadingWrapper(std::function<QCoro::Task<T>()> action,
    vn::LoadingWrapperOptions options = {}, std::function<void(const T &)> onDone = {})
{
    QPointer<vn::Route> spinner;
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        spinner = vn::openSpinner();
        result = co_await action();
        if (onDone)
            onDone(*result);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        vn::closeSpinner(spinner);
        co_return result;
    }
    try {
        co_await vn::routeFailure(failure, std::move(options));
    } catch (...) {
        vn::closeSpinner(spinner);
        throw;
    }
    vn::closeSpinner(spinner);
    co_return std::nullopt;
}

// The same for an action without a result: true after success, false after a handled failure.
inline QCoro::Task<bool> loadingWrapper(std::function<QCoro::Task<void>()> action,
    vn::LoadingWrapperOptions options = {}, std::function<void()> onDone = {})
{
    auto wrapped = [](std::function<QCoro::Task<void>()> a) -> QCoro::Task<bool> {
        co_await a();
        co_return true;
    };
    std::function<void(const bool &)> done;
    if (onDone)
        done = [onDone](const bool &) {
            onDone();
        };
    // Named: g++ 12 destroys a function built inside an awaited call's arguments twice.
    std::function<QCoro::Task<bool>()> withResult = [wrapped, action] {
        return wrapped(action);
    };
    const std::optional<bool> r
        = co_await loadingWrapper<bool>(std::move(withResult), std::move(options), std::move(done));
    co_return r.value_or(false);
}

} // namespace vn
