/*
 * Sorts failures into plain texts, routed by their prefix, and technical errors, and shows them
 * through callbacks installed from outside. setFailurePresenter has to run with all four callbacks
 * set before a spinner is opened or a failure is routed. The callbacks live in one static slot
 * that later calls replace.
 */
#include "app/core/utils/loading_wrapper.h"

#include "shared/core/vn_error.h"
#include "shared/tracking/tracking_report.h"

#include <QDebug>

#include <typeinfo>

namespace vn {

namespace {

FailurePresenter &presenterSlot()
{
    static FailurePresenter presenter;
    return presenter;
}

const FailurePresenter &presenter()
{
    const FailurePresenter &p = presenterSlot();
    // One unset callback is enough to refuse the whole presenter, so a partly filled one fails
    // here and not in the middle of a failure's handling.
    if (!p.openSpinner || !p.closeSpinner || !p.showDialog || !p.showSnack)
        throw StateError(QStringLiteral("loadingWrapper: nenhuma apresentação instalada"));
    return p;
}

} // namespace

QString removeAll(QString text, QStringView word)
{
    return text.remove(word.toString());
}

void setFailurePresenter(FailurePresenter presenter)
{
    presenterSlot() = std::move(presenter);
}

std::optional<QString> failureText(std::exception_ptr error)
{
    // Rethrowing a null exception pointer is undefined, so it is answered before the try.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        // The exact type is compared because the handler also catches derived classes; those fall
        // through to the end and count as technical.
        if (typeid(e) == typeid(Error))
            return e.text();
    } catch (const QString &text) {
        return text;
    } catch (...) { }
    return std::nullopt;
}

QCoro::Task<void> routeFailure(std::exception_ptr error, LoadingWrapperOptions options)
{
    // A copy: the presenter may be replaced while this failure waits for its dialog.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const FailurePresenter show = presenter();
    // Where a technical error was made; a routed text keeps none.
    const QString stack = failureStack(error);
    if (const std::optional<QString> text = failureText(error)) {
        // The three prefixes exclude one another, so at most one branch runs. A text with none of
        // them gives no feedback.
        if (text->startsWith(u"ignore")) {
            qDebug().noquote() << QStringLiteral("[loadingWrapper]>> ") + *text
                    + QStringLiteral(" ignored");
            if (options.customError)
                co_await options.customError(removeAll(*text, u"ignore-"), stack);
        }
        if (text->startsWith(u"show")) {
            FailureDialog dialog;
            dialog.title = options.titleMessage;
            // The hyphen belongs to the removed word: "show-Sem papel" becomes "Sem papel", while
            // "show" alone stays unchanged.
            dialog.message = removeAll(*text, u"show-");
            dialog.technical = false;
            dialog.customAction = options.customAction;
            co_await show.showDialog(error, std::move(dialog));
        }
        if (text->startsWith(u"snack")) {
            // The snackbar is not awaited, so routing finishes while it may still be visible; 2 is
            // its duration in seconds.
            show.showSnack(options.titleMessage.value_or(QStringLiteral("Erro")),
                removeAll(*text, u"snack-"), 2);
        }
        co_return;
    }
    // For a technical error the caller's handler replaces the dialog, and the title and message
    // options are then not used.
    if (options.customError) {
        co_await options.customError(describeException(error).value, stack);
        co_return;
    }
    // `technical` keeps its default of true here, unlike in the "show" branch.
    FailureDialog dialog;
    dialog.title = options.titleMessage;
    dialog.message = options.message;
    co_await show.showDialog(error, std::move(dialog));
}

QPointer<Route> openSpinner()
{
    return presenter().openSpinner();
}

void closeSpinner(const QPointer<Route> &spinner)
{
    presenter().closeSpinner(spinner);
}

} // namespace vn
