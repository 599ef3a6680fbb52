/*
 * Connects the application's dialogs to three hooks: the failure presenter, the window
 * confirmation and the default password prompt. Most hooks get a dialog function directly or
 * through a thin lambda; failures pass through a coroutine that translates a FailureDialog into
 * ErrorDialogOptions.
 */
#include "app/bootstrap/dialog_presenters.h"

#include "app/bootstrap/my_window_listener.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/access_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/error_dialog.h"
#include "app/global_widgets/window_confirmation.h"

namespace vn {

namespace {

// Both parameters are taken by value, so the coroutine's frame owns them while the dialog is
// awaited.
QCoro::Task<void> showFailureDialog(std::exception_ptr failure, FailureDialog dialog)
{
    ErrorDialogOptions options;
    // A title or message that is not set leaves the default of ErrorDialogOptions in place.
    if (dialog.title)
        options.title = *dialog.title;
    if (dialog.message)
        options.message = *dialog.message;
    options.displayStack = dialog.technical;
    options.canGoToStart = dialog.technical;
    options.customAction = std::move(dialog.customAction);
    co_await showErrorDialog(ErrorDetails(failure), std::move(options));
}

} // namespace

void installDialogPresenters()
{
    setFailurePresenter({
        .openSpinner = [] { return QPointer<Route>(openLoadingDialog()); },
        .closeSpinner = [](const QPointer<Route> &spinner) { closeLoadingDialog(spinner); },
        .showDialog = &showFailureDialog,
        .showSnack
        = [](QString title, QString message,
              double seconds) { kDefaultSnackBar(SnackbarKind::Failure, title, message, seconds); },
    });
    setWindowConfirmationPresenter(&showWindowConfirmation);
    AccessRepository::setDefaultPasswordPrompt(&kShowPasswordDialog);
}

} // namespace vn
