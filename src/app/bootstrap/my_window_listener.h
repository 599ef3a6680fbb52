#pragma once

#include "app/bootstrap/main_window.h"
#include "app/global_widgets/window_confirmation.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace vn {

// The close guard of the main window. A close request asks "Confirmar Fechamento" and only its
// "FECHAR" closes the window; while the NFC-e dialog is open (isNFCEDialogOpen) the request only
// offers to close that dialog ("Dialog de NFCe Aberto").
class MyWindowListener : public vn::WindowListener
{
public:
    explicit MyWindowListener(vn::MainWindow *window) : m_window(window) { }

    // Starts the close guard and does not wait for it.
    void onWindowClose() override;

private:
    static QCoro::Task<void> _showCloseConfirmationDialog(QPointer<vn::MainWindow> window);
    static QCoro::Task<void> _showNFCeDialogCloseConfirmation();

    QPointer<vn::MainWindow> m_window;
};

// Shows a window confirmation and yields the answer: true to go on, false to stay, none when it
// could not be shown. The dialog kit installs it at start-up (installDialogPresenters).
using WindowConfirmationPresenter
    = std::function<QCoro::Task<std::optional<bool>>(WindowConfirmation texts)>;
void setWindowConfirmationPresenter(WindowConfirmationPresenter presenter);

// Closes the registered NFC-e dialog and every route opened over it, then clears isNFCEDialogOpen
// and the registration. False when no registered NFC-e dialog was open (nothing else is closed).
bool closeNfceDialog();

} // namespace vn
