/*
 * Answers a close request that the main window has held back by asking the user first. The
 * question goes through an installed presenter and is awaited in a detached coroutine, so
 * onWindowClose() does not wait for the answer. While the NFCe flag is set, a yes closes that
 * dialog and leaves the window open; otherwise it closes the window.
 */
#include "app/bootstrap/my_window_listener.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/nfce_dialog_flag.h"
#include "shared/core/detach.h"

#include <QDebug>

namespace vn {

namespace {

WindowConfirmationPresenter &presenterSlot()
{
    static WindowConfirmationPresenter presenter;
    return presenter;
}

// The confirmation as the installed presenter shows it; none when there is no presenter.
QCoro::Task<std::optional<bool>> confirm(WindowConfirmation texts)
{
    // A copy held in the coroutine's frame, so that installing another presenter during the wait
    // does not destroy the one in use.
    const WindowConfirmationPresenter presenter = presenterSlot();
    if (!presenter) {
        qDebug().noquote() << QStringLiteral("[MyWindowListener]>> no confirmation to show");
        co_return std::nullopt;
    }
    co_return co_await presenter(std::move(texts));
}

} // namespace

void MyWindowListener::onWindowClose()
{
    vn::detach(_showCloseConfirmationDialog(m_window));
}

QCoro::Task<void> MyWindowListener::_showCloseConfirmationDialog(QPointer<vn::MainWindow> window)
{
    if (!kGlobalKeyNavigator())
        co_return;
    if (isNFCEDialogOpen) {
        co_await _showNFCeDialogCloseConfirmation();
        co_return;
    }
    vn::WindowConfirmation texts {
        .title = QStringLiteral("Confirmar Fechamento"),
        .message = QStringLiteral("Tem certeza que deseja fechar o Vatro Nesto?"),
        .confirmLabel = QStringLiteral("FECHAR"),
    };
    const std::optional<bool> close = co_await confirm(std::move(texts));
    // No answer counts as a no, and the window may have been destroyed during the wait.
    if (!close.value_or(false) || !window)
        co_return;
    // Prevention ends before close(); otherwise closeEvent() would ignore the request and ask
    // again.
    window->setPreventClose(false);
    window->close();
}

QCoro::Task<void> MyWindowListener::_showNFCeDialogCloseConfirmation()
{
    vn::WindowConfirmation texts {
        .title = QStringLiteral("Dialog de NFCe Aberto"),
        .message = QStringLiteral("Você está com o dialog de NFCe aberto para emissão de nota. "
                                  "Deseja fechar o dialog de NFCe?"),
        .confirmLabel = QStringLiteral("FECHAR EMISSÃO"),
    };
    const std::optional<bool> close = co_await confirm(std::move(texts));
    if (close.value_or(false))
        vn::closeNfceDialog();
}

void setWindowConfirmationPresenter(WindowConfirmationPresenter presenter)
{
    presenterSlot() = std::move(presenter);
}

// Returns true only when a registered dialog route has left its navigator. With routes page,
// dialog, picker it removes picker, then dialog, and leaves page.
bool closeNfceDialog()
{
    Route *dialog = nfceDialogRoute();
    bool closed = false;
    if (dialog) {
        Navigator *navigator = dialog->navigator();
        // Top first: each route above the dialog was opened from it (or over it).
        while (navigator->contains(dialog)) {
            // A refused removal ends the loop, which would otherwise retry the same top route
            // forever.
            if (!navigator->remove(navigator->top()))
                break;
        }
        closed = !navigator->contains(dialog);
    }
    setNfceDialogRoute(nullptr);
    isNFCEDialogOpen = false;
    return closed;
}

} // namespace vn
