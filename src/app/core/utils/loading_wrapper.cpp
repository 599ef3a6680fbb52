#include "app/core/utils/loading_wrapper.h"

#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/error_dialog.h"
#include "shared/core/vn_error.h"
#include "shared/tracking/tracking_report.h"

#include <QDebug>

#include <typeinfo>

namespace vn {

std::optional<QString> failureText(std::exception_ptr error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        if (typeid(e) == typeid(Error))
            return e.text();
    } catch (const QString &text) {
        return text;
    } catch (...) { }
    return std::nullopt;
}

QCoro::Task<void> routeFailure(std::exception_ptr error, LoadingWrapperOptions options)
{
    const QString stack; // C++ keeps no stack trace of a thrown exception
    if (const std::optional<QString> text = failureText(error)) {
        if (text->startsWith(u"ignore")) {
            qDebug().noquote() << QStringLiteral("[loadingWrapper]>> ") + *text
                    + QStringLiteral(" ignored");
            if (options.customError)
                co_await options.customError(removeAll(*text, u"ignore-"), stack);
        }
        if (text->startsWith(u"show")) {
            ErrorDialogOptions dialog;
            if (options.titleMessage)
                dialog.title = *options.titleMessage;
            dialog.message = removeAll(*text, u"show-");
            dialog.displayStack = false;
            dialog.canGoToStart = false;
            dialog.customAction = options.customAction;
            co_await showErrorDialog(ErrorDetails(error), std::move(dialog));
        }
        if (text->startsWith(u"snack")) {
            kDefaultSnackBar(SnackbarKind::Failure,
                options.titleMessage.value_or(QStringLiteral("Erro")), removeAll(*text, u"snack-"),
                2);
        }
        co_return;
    }
    if (options.customError) {
        co_await options.customError(describeException(error).value, stack);
        co_return;
    }
    ErrorDialogOptions dialog;
    if (options.titleMessage)
        dialog.title = *options.titleMessage;
    if (options.message)
        dialog.message = *options.message;
    co_await showErrorDialog(ErrorDetails(error), std::move(dialog));
}

QPointer<Route> openSpinner()
{
    return openLoadingDialog();
}

void closeSpinner(const QPointer<Route> &spinner)
{
    closeLoadingDialog(spinner);
}

} // namespace vn
