// Reopening, cancelling and closing an order from the order screen.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/access_repository.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/paid_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app/modules/tables/repository/tables_respository.h"
#include "shared/core/detach.h"

#include <QDebug>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

namespace vn {

namespace {

QString idText(const TableModel &table)
{
    // A slot without an order gives "0" in the titles and labels built from it.
    return QString::number(table.invoiceId().value_or(0));
}

// A yes-or-no question of the order screen (width ratio 2/3).
QCoro::Task<bool> confirm(QString title, QString message)
{
    ConfirmationDialogOptions<bool> options;
    options.message = std::move(message);
    options.widthRatio = 2.0 / 3.0;
    // Only the confirm button yields true. A dialog closed in any other way returns no value,
    // which the last line turns into false, so callers can treat dismissal as a no.
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> answer
        = co_await kShowConfirmationDialogWithReturn<bool>(std::move(title), std::move(options));
    co_return answer.value_or(false);
}

// Whether a failed close request still closed the slot: a counter sale's printing error, or a
// table whose closing report is not configured.
bool closeTolerated(std::exception_ptr failure, QString *ignored)
{
    // Rethrown just to sort it by type. One handler runs per failure: an ErrorMapError with
    // another message leaves its handler and ends at the final false, without being tried as a
    // vn::Error. `ignored` is written only when the result is true.
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMapError &e) {
        // The entry is tested for presence and for being a string before it is read, since
        // get<std::string> throws on another JSON type. The text must begin with the phrase: "Erro
        // na impressão: sem papel" is tolerated, "Falha: Erro na impressão" is not.
        const auto message = e.map().find("message");
        if (message != e.map().end() && message->is_string()
            && QString::fromStdString(message->get<std::string>())
                   .startsWith(u"Erro na impressão")) {
            *ignored = QStringLiteral("ignore-Erro na impressão");
            return true;
        }
    } catch (const vn::Error &e) {
        // Matched anywhere in the text, unlike the printing error above, so a marker in front of
        // the phrase does not matter.
        if (e.text().contains(u"relatorio de fechamento não configurado")) {
            *ignored = QStringLiteral("ignore-relatorio de fechamento não configurado");
            return true;
        }
    } catch (...) { }
    return false;
}

// The close request; it also counts as made when only its printing or its closing report failed. A
// refusal (401, 403) is thrown as its "show-" text, any other failure as it came.
QCoro::Task<void> requestClose(TableModel table)
{
    // Kept outside the try so that the decision is made after the handler. A tolerated failure
    // returns normally, and finishConfirmation then marks the slot as closing just as after a
    // clean close.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> request = TablesRespository::closeTable(table);
        co_await guarded(std::move(request));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    QString ignored;
    if (!closeTolerated(failure, &ignored))
        std::rethrow_exception(failure);
    qDebug().noquote() << QStringLiteral("[finishConfirmation]>> ") + ignored
            + QStringLiteral(" ignored");
}

// The slot shown as closing, its order locked.
void markClosing(const TableModel &table)
{
    // The lock value 2 set here is the one onReopen tests to choose between its two requests. A
    // slot without an order changes its status alone.
    TableModel::Changes changes { .status = TableStatus::closing };
    if (table.invoice)
        changes.invoice = table.invoice->copyWith({ .situacaoBloqueio = 2 });
    generalInvoiceNotifier().updateTable(table.copyWith(changes));
}

// Leaves the order page on screen (the page route that holds it).
void leaveOrderPage()
{
    // Does nothing when the page is gone, when its route is no longer active, or when the page
    // sits in a dialog, so no other route is removed by mistake.
    QWidget *page = invoiceContext();
    Route *route = page ? Route::of(page) : nullptr;
    if (route && route->isActive() && !route->isDialog())
        route->navigator()->remove(route);
}

} // namespace

QCoro::Task<void> InvoiceController::onReopen(TableModel table, bool forceIgnoreConfirmation)
{
    // All checks run inside the action, so that each refusal is thrown through loadingWrapper and
    // stops the flow before the slot is marked busy. The lambda is a coroutine that reads its
    // captures from the closure, so `action` stays a local until the await is over.
    const std::function<QCoro::Task<void>()> action
        = [table, forceIgnoreConfirmation]() -> QCoro::Task<void> {
        const std::optional<NotaFiscal> note
            = co_await InvoiceRepository::getNoteByInvoice(table.invoiceId().value_or(0));
        // An existing fiscal note blocks the reopening even when the confirmation is skipped,
        // since this test stands outside that condition.
        if (note)
            throw vn::Error(QStringLiteral("show-Este orçamento possui uma nota fiscal emitida, "
                                           "cancele a nota para reabrir"));
        // onCancel passes true because it has already asked its own question or password; both the
        // permission and the success message are then left out.
        if (!forceIgnoreConfirmation) {
            const AccessRepository::Action ask = [](bool released) -> QCoro::Task<void> {
                // When the action is told that it is already released, a second question would be
                // redundant. Otherwise a no throws, which is what keeps the request further down
                // from being sent; a plain return would count as consent.
                if (released)
                    co_return;
                if (!co_await confirm(QStringLiteral("Reabrir orçamento"),
                        QStringLiteral("Tem certeza que deseja reabrir este orçamento?"))) {
                    kDefaultSnackBar(
                        SnackbarKind::Warning, QStringLiteral("Reabertura cancelada"), {}, 2);
                    throw vn::Error(QStringLiteral("ignore-Reabertura cancelada"));
                }
            };
            co_await AccessRepository::permissionWrapper(ask,
                QStringLiteral("Reabrir Orçamento N° ") + idText(table),
                QStringLiteral("ESTVENDA"));
        }
        // Picks the request. A table order with lock 2 or situation 4 goes through openTable. A
        // counter sale goes through reOpenInvoice even when locked, and so does a billed order
        // with situation 2 and no lock.
        const bool locked = table.invoice
            && (table.invoice->situacaoBloqueio == 2 || table.invoice->situacao == 4);
        QCoro::Task<void> request = locked && !table.isCounterSale()
            ? TablesRespository::openTable(table)
            : InvoiceRepository::reOpenInvoice(table);
        co_await guarded(std::move(request));
    };
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Operação Inválida");
    if (!co_await loadingWrapper(action, std::move(options)))
        co_return;
    if (!forceIgnoreConfirmation)
        kDefaultSnackBar(SnackbarKind::Success, QStringLiteral("Orçamento reaberto"), {}, 2);
    // Runs after the server accepted the request, so a failed reopening leaves the slot's state as
    // it was.
    generalInvoiceNotifier().updateTable(table.copyWith({ .status = TableStatus::busy }));
}

QCoro::Task<bool> InvoiceController::onCancel(TableModel table)
{
    // The first permission row for this object counts. A user without one is refused outright,
    // before any question; the exception is left to the caller, which is why onCancelInvoice runs
    // this through loadingWrapper.
    std::optional<GrupoUsuarioPermissao> row;
    for (const GrupoUsuarioPermissao &p :
        globalNotifier().userPermissions.value_or(QList<GrupoUsuarioPermissao>())) {
        if (p.objeto == u"LIBEXCORCAMENTO") {
            row = p;
            break;
        }
    }
    if (!row)
        throw vn::Error(QStringLiteral("show-Permissão Inexistente"));
    const std::optional<TableModel> &onScreen = generalInvoiceNotifier().table();
    // Read from the slot on screen, not from the `table` argument, which may be older than the
    // last close. The value is fixed here, before the dialogs, and later decides both the label
    // and whether to reopen.
    const bool closing = onScreen && onScreen->status == TableStatus::closing;
    // A released right without the confirm flag needs just a yes or no. Released with the confirm
    // flag, or not released at all, leads to the password prompt.
    if (row->liberar == true && row->confirmar != true) {
        if (!co_await confirm(QStringLiteral("Cancelar orçamento"),
                QStringLiteral("Tem certeza? o orçamento não poderá ser recuperado.")))
            co_return false;
    } else {
        const QString label = closing
            ? QString(QStringLiteral("Reabrir orçamento ") + idText(table)
                + QStringLiteral(" & CANCELAR"))
            : QString(QStringLiteral("Cancelar orçamento ") + idText(table));
        const AccessRepository::PasswordPrompt prompt = AccessRepository::passwordPrompt();
        const std::optional<QString> password = co_await prompt(label);
        if (!co_await AccessRepository::hasPermission(
                QStringLiteral("--"), *row, password.value_or(QStringLiteral("-"))))
            throw vn::Error(QStringLiteral("show-Usuário informado não possui essa permissão"));
    }
    // The steps build on one another: a closing order is reopened first, a billed one (situation
    // 2) has its billing cancelled, and the deletion comes last. True is returned only after the
    // deletion went through.
    if (closing)
        co_await onReopen(table, true);
    const qint64 id = table.invoiceId().value_or(0);
    if (table.invoice && table.invoice->situacao == 2) {
        QCoro::Task<void> cancel = InvoiceRepository::cancelInvoice(id);
        co_await guarded(std::move(cancel));
    }
    QCoro::Task<void> removal = InvoiceRepository::deleteInvoice(id);
    co_await guarded(std::move(removal));
    co_return true;
}

QCoro::Task<void> InvoiceController::onCancelInvoice(TableModel table)
{
    if (!table.invoice) {
        kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("Orçamento vazio"),
            QStringLiteral("Nenhum item foi adicionado ao orçamento"));
        co_return;
    }
    const std::function<QCoro::Task<bool>()> action = [table] {
        return onCancel(table);
    };
    // An empty result is a failure already shown by the wrapper, and false is the user's no. Both
    // leave the order page untouched.
    const std::optional<bool> cancelled = co_await loadingWrapper<bool>(action);
    if (!cancelled.value_or(false))
        co_return;
    if (table.isCounterSale()) {
        // The stored id must go before the sale restarts, or it would still name the deleted
        // order. The slot is reset even when no page is on screen; only the restart needs one.
        co_await Memory1::remove(Keys::currentFastCashId);
        generalInvoiceNotifier().updateTable(TableModel::freshCounterSale());
        if (QWidget *page = invoiceContext())
            co_await onStartTable(TableModel::freshCounterSale(), page);
    } else {
        leaveOrderPage();
    }
}

QCoro::Task<void> InvoiceController::finishConfirmation(TableModel table, bool ignoreConfirmation)
{
    // One close of a page at a time: the key pressed again while the close request or its checkout
    // is under way (a slow reply) would open a second checkout of the order over the first, whose
    // paid list then goes stale. A page left meanwhile frees it.
    static QPointer<QWidget> closing;
    // With no page the check is passed over, so two calls without a page do not block each other.
    QWidget *page = invoiceContext();
    if (page && closing == page) {
        qDebug().noquote() << QStringLiteral("[finishConfirmation]>> a close is under way");
        co_return;
    }
    closing = page;
    // The guard lives in the coroutine's frame and runs on every exit, early returns and
    // exceptions included. It clears the mark only while it still names this page, so a mark set
    // meanwhile for another page survives.
    const auto done = qScopeGuard([page] {
        if (closing == page)
            closing = nullptr;
    });
    const QString kind = table.typeLabel();
    if (table.status == TableStatus::open) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Mesa Aberta"),
            kind + QStringLiteral(" esta vazia(o), não pode ser fechada(o)"));
        co_return;
    }
    // A billed order has nothing left to close, so its payments are shown in place of the
    // checkout.
    if (table.invoice && table.invoice->situacao == 2) {
        co_await showPaymentHistory(*table.invoice);
        co_return;
    }

    // The value check: an order worth nothing is not closed. A failed load does not stop it.
    auto refused = std::make_shared<bool>(false);
    const std::function<QCoro::Task<void>()> check = [table, refused]() -> QCoro::Task<void> {
        const std::optional<Orcamento> order = co_await InvoiceRepository::getInvoiceByTable(table);
        if (!order || amountOf(order->valorLiquido) <= Decimal()) {
            *refused = true;
            throw vn::Error(QStringLiteral("snack-O valor liquido da  deve ser maior que 0"));
        }
    };
    co_await loadingWrapper(check);
    if (*refused)
        co_return;

    // The question is asked unless the setting says otherwise: no stored value counts as true.
    const bool confirmClose
        = (co_await Memory1::read(Keys::confirmCloseInvoice)).as<bool>().value_or(true);
    bool proceed = true;
    bool confirmedPath = false;
    // Only a busy slot still needs the close request. In any other state `proceed` stays true and
    // the flow goes straight to the billing permission, so a slot already closing can open its
    // checkout again.
    if (table.status == TableStatus::busy) {
        LoadingWrapperOptions options;
        options.titleMessage = QStringLiteral("Não foi possivel fechar o orçamento");
        const bool direct = ignoreConfirmation || !confirmClose;
        confirmedPath = !direct;
        const std::function<QCoro::Task<void>()> close
            = [table, direct, kind]() -> QCoro::Task<void> {
            // The question comes before the request, and a no throws so that neither the request
            // nor the marking runs. markClosing follows the server's answer, or the screen would
            // show a lock the server does not have.
            if (!direct
                && !co_await confirm(QStringLiteral("Fechar ") + kind + QStringLiteral("?"),
                    QStringLiteral("Essa ") + kind
                        + QStringLiteral(" não aceitará mais produtos após o fechamento.")))
                throw vn::Error(QStringLiteral("ignore-Cancelado"));
            co_await requestClose(table);
            markClosing(table);
        };
        // A close that failed (other than for its printing or its report) stops here: the
        // failure was shown and the slot keeps its state.
        proceed = co_await loadingWrapper(close, std::move(options));
    }
    if (!proceed)
        co_return;
    const std::optional<GrupoUsuarioPermissao> billing = AccessRepository::currentUserPermissions();
    // Three endings: a user who may bill gets the checkout. One who may not is warned if no
    // question was asked, and is otherwise taken off the order page, except in a counter sale,
    // which stays where it is. An unset right counts as not released.
    if (billing && billing->liberar == true) {
        co_await onFinish(table);
    } else if (!confirmedPath) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Usuário sem permissão"),
            QStringLiteral("Você não possui permissão para faturar a ") + kind);
    } else if (!table.isCounterSale()) {
        leaveOrderPage();
    }
}

} // namespace vn
