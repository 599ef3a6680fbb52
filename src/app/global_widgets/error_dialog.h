#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace vn {

// An error that reached the interface, with the stack where it was raised when one is known.
struct ErrorDetails
{
    explicit ErrorDetails(std::exception_ptr exception, std::optional<QString> stack = {});
    // An error built by hand from its text.
    explicit ErrorDetails(QString text, std::optional<QString> stack = {});

    std::exception_ptr exception; // null for an error built by hand
    QString text; // the error's text form
    std::optional<QString> stack;
};

struct ErrorDialogOptions
{
    QString title = QStringLiteral("Erro detectado");
    QString message = QStringLiteral("Por favor envie essa messagem para o suporte.");
    bool displayStack = true; // the technical block and "COPIAR ERRO"
    bool canGoToStart = true; // "VOLTAR AO INICIO"
    std::function<QWidget *()> customAction {}; // built when the dialog opens; placed first
};

// Shows an error by the message-prefix rules, letter case ignored: "ignore…" is only logged,
// "snack…" becomes a failure snackbar, "show-…" an "Operação inválida" dialog with the text in
// lower case and no technical details; the toolkit's own layout and assertion reports are dropped.
// Anything else opens the error dialog. Completes once the dialog has closed, or at once when the
// error went elsewhere. Never throws for a routed error.
QCoro::Task<void> showErrorDialog(ErrorDetails details, ErrorDialogOptions options = {});

// The technical block of the error dialog: the error's text, " \n\n " and the stack (or nothing).
QString technicalBlock(const ErrorDetails &details);

// Reports of the toolkit itself that never open the dialog (matched on the lower-cased text).
bool isToolkitReport(const QString &lowered);

// "VOLTAR AO INICIO": replaces the navigation stack with the first-start page when no server
// address is stored, otherwise with the login page.
QCoro::Task<void> goBackToStart();

} // namespace vn
