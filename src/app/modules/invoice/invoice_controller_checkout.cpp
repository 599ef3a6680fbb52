// The checkout's flows: billing, payments, discount and surcharge.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/storage/memory.h"
#include "app/core/text/formats.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/global_notifier.h"
#include "app/data/payment_repository.h"
#include "app/data/report_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/retry_button.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/components/nfce_status.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"
#include "shared/models/pagamento.h"

#include <QDebug>

#include <memory>

namespace vn {

namespace {

// Handed to printWithPrinterChoice in onEmitNfce as its notice callback, so a printer problem
// reaches the user as a warning snackbar and not as an exception that would end the emission.
void warnNfcePrinter(const PrinterNotice &notice)
{
    kDefaultSnackBar(SnackbarKind::Warning, notice.title, notice.message);
}

// The report setting of the fiscal note: the first one of the module "notafiscal" whose code
// ends with "NFCE".
QCoro::Task<std::optional<ConfiguracaoRelatorioItem>> nfceReportConfig()
{
    const QList<ConfiguracaoRelatorioItem> configs
        = co_await ReportRepository::getReportConfigs(QStringLiteral("notafiscal"));
    // The repository's order decides when several codes end with "NFCE": the loop returns at the
    // first one. A setting without a code is passed over, because the optional is tested before it
    // is read.
    for (const ConfiguracaoRelatorioItem &config : configs) {
        if (config.codigoRelatorio && config.codigoRelatorio->endsWith(u"NFCE"))
            co_return config;
    }
    // No match is not an error: onEmitNfce passes the empty config on to the PDF dialog or to the
    // printer choice.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> nfceReport(Orcamento invoice)
{
    // The server call returns the PDF bytes together with the note; the note is dropped here
    // because the PDF dialog's onGenerate takes bytes alone.
    const std::pair<QByteArray, NotaFiscal> report
        = co_await InvoiceRepository::generateNfceReport(std::move(invoice));
    co_return report.first;
}

// Bills the order; any failure becomes a "show-" text, so that billing counts as done only when
// the server accepted it.
QCoro::Task<void> billOnServer(qint64 orderId)
{
    std::exception_ptr failure;
    try {
        co_await InvoiceRepository::finishInvoice(orderId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    throw shownFailure(failure);
}

// The order screen after a billing: a counter sale starts anew, any other slot is free.
QCoro::Task<void> resetAfterBilling(TableModel table)
{
    // The stored id of the current counter sale goes first, so that the fresh sale does not pick
    // up the order just billed. The new sale is started detached, so the clearing below does not
    // wait for it; with no order page on screen none is started.
    if (table.isCounterSale()) {
        co_await Memory1::remove(Keys::currentFastCashId);
        if (QWidget *page = invoiceContext())
            detach(InvoiceController::onStartTable(TableModel::freshCounterSale(), page));
    } else {
        generalInvoiceNotifier().updateTable(TableModel::free(table.number, table.invoiceType));
    }
    productNotifier().clearState();
    localProducts().clearProductList();
    invoiceProductNotifier().clearState();
    finishInvoiceNotifier().clearState();
    paidNotifier().notify();
    kDefaultSnackBar(SnackbarKind::Success, QStringLiteral("Orçamento finalizado"), QString(), 1);
}

// The checkout again; the error dialog stays, its retry armed again, when the checkout could not
// open (its payment titles did not load): pressed once for good, Enter did nothing any more.
QCoro::Task<void> retry(TableModel table, QPointer<QWidget> button)
{
    // The dialog is looked up before the wait, while the button is known to exist. Both are
    // QPointers, since the user may close the dialog during the checkout and the pointers must
    // then read as null.
    QPointer<Route> errorDialog = button ? Route::of(button) : nullptr;
    try {
        // onFinish returns only after its checkout dialog has closed and a confirmed billing has
        // run. The old error dialog therefore stays beneath the second checkout for all that time,
        // and it is removed further down once this await returns.
        co_await InvoiceController::onFinish(table);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[finishInvoice]>> retry: ")
                + detail::failureText(std::current_exception());
        if (button)
            RetryButton::rearm(button);
        kDefaultSnackBar(SnackbarKind::Failure,
            QStringLiteral("Não foi possivel abrir o pagamento"),
            QStringLiteral("Verifique a conexão e tente novamente."));
        co_return;
    }
    if (errorDialog && errorDialog->isActive())
        errorDialog->navigator()->remove(errorDialog);
}

QCoro::Task<void> bill(TableModel table, std::optional<Orcamento> loaded)
{
    // Without an order number there is nothing to bill, and `*order.id` below relies on this test.
    // The copy loaded by the checkout is taken only when its id equals the slot's: with slot order
    // 12 and a loaded order 11, the slot's own order is used.
    if (!table.invoice || !table.invoice->id)
        co_return;
    // The order as the checkout last loaded it (customer included), else the slot's.
    const Orcamento order = loaded && loaded->id == table.invoice->id ? *loaded : *table.invoice;
    const qint64 id = *order.id;
    const std::function<QCoro::Task<void>()> action = [id] {
        return billOnServer(id);
    };
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Não foi possivel finalizar o orçamento");
    options.customAction = [table]() -> QWidget * {
        // The checkout again for the same slot, then the error dialog closes.
        return new RetryButton([table](QWidget *button) { detach(retry(table, button)); });
    };
    // A false result means that the billing failed and its error dialog, with the retry button,
    // was shown. Nothing on the order screen may be cleared then, because the order is still
    // unbilled and retry() needs the same slot.
    if (!co_await loadingWrapper(action, std::move(options)))
        co_return;
    co_await resetAfterBilling(table);
    // Asked after the billing, so the answer cannot hold the billing back; it decides how the
    // NFC-e dialog is opened and whether the slot is set free once more.
    const bool required = co_await InvoiceController::checkEmissionRequirement(order);
    InvoiceController::openNfceDialog(order, required);
    // A counter sale already shows its fresh sale, which must not take the billed order's number.
    if (!required && !table.isCounterSale())
        generalInvoiceNotifier().updateTable(TableModel::free(table.number, table.invoiceType));
}

// Removes the payment on the server; a refusal's text is kept in `refusal` for its message.
QCoro::Task<bool> removeOnServer(
    OrcamentoPag payment, std::shared_ptr<std::optional<QString>> refusal)
{
    // The failure is both recorded and thrown again: the confirmation dialog has to see that the
    // removal failed, while onRemovePayment reads the refusal's text from the shared holder
    // afterwards. The notifier is told only after a successful removal.
    try {
        co_await InvoiceRepository::removePayment(std::move(payment));
        finishInvoiceNotifier().notify();
    } catch (...) {
        *refusal = refusalOf(std::current_exception());
        throw;
    }
    co_return true;
}

QCoro::Task<void> sendAdjustments(qint64 orderId, QList<InvoiceController::Adjustment> adjustments)
{
    // Requests go out one at a time in list order, each awaited before the next. A discount of 5
    // followed by a surcharge of 2 becomes updateDiscount(orderId, 5) and then
    // updateIncrease(orderId, 2). A request that throws ends the loop, and no later adjustment is
    // sent.
    for (const InvoiceController::Adjustment &a : adjustments) {
        QCoro::Task<void> request = a.discount
            ? InvoiceRepository::updateDiscount(orderId, a.amount)
            : InvoiceRepository::updateIncrease(orderId, a.amount);
        co_await guarded(std::move(request));
    }
}

} // namespace

QCoro::Task<void> InvoiceController::onFinish(TableModel table)
{
    // Loaded before any dialog opens. A failure here leaves the coroutine as an exception, which
    // is what retry() catches to rearm its button, so it must not be swallowed at this point.
    const QList<Titulo> titles = co_await PaymentRepository::getPaymentTitles();
    finishInvoiceNotifier().updateTitles(titles);
    // This checkout's own payments decide what remains: none until they have loaded.
    paidNotifier().reset();
    if (!kGlobalKeyNavigator()) {
        logNoContext("onFinish");
        co_return;
    }

    // The content needs its close callback before the route exists, so both share a holder that is
    // filled when the dialog opens. Until then, or once the route is gone or no longer active,
    // calling close does nothing.
    auto route = std::make_shared<QPointer<Route>>();
    const auto close = [route](std::optional<bool> result) {
        if (*route && (*route)->isActive())
            (*route)->navigator()->remove(*route, result ? std::any(*result) : std::any());
    };
    QPointer<FinishInvoiceContent> content = FinishInvoiceContent::take(table, close);
    // Keeps the order the content loaded beyond the content's own stay in the dialog, for bill()
    // to read after the close. If `ready` was not emitted it remains empty, and bill() falls back
    // to the slot's order.
    auto loaded = std::make_shared<std::optional<Orcamento>>();
    const QMetaObject::Connection onReady = QObject::connect(content, &FinishInvoiceContent::ready,
        content, [loaded, content] { *loaded = content->loadedInvoice(); });

    // The content's own panel, the same for every checkout, in a dialog of the checkout's size. The
    // navigator keeps it in its barrier between checkouts; a content taken for this checkout only
    // is deleted with its dialog.
    DialogOptions options;
    options.barrierDismissible = true;
    // A slot with status `closed` gets 0.5 as its width ratio and every other status 0.01.
    // finishConfirmation passes the table as it was before the close, so a slot just closed from
    // `busy` still gets 0.01 here.
    const qreal widthRatio = table.status == TableStatus::closed ? 0.5 : 0.01;
    options.insets = [widthRatio](const QSize &area) {
        return dialogInsets(area, widthRatio, 0.01);
    };
    options.fillWidth = true;
    options.fillHeight = true;
    options.initialFocus = content;
    options.name = QStringLiteral("onFinish");
    options.keepPanel = content->isKept();
    *route = kGlobalKeyNavigator()->openDialog(content->panel(), std::move(options));
    KeyDispatcher *keys = (*route)->keys();
    keys->bind(globalNotifier().getKeyboardKey(Keyboard::finishPayment), [content] {
        if (content)
            content->requestBilling();
    });
    // Escape closes with an empty result, which reads as false below: the checkout is left without
    // billing.
    keys->bind(Qt::Key_Escape, [close] { close(std::nullopt); });
    // However the dialog closes, the content leaves it before it goes, for the next checkout.
    QObject::connect(*route, &Route::completed, content, [content, onReady] {
        // A kept content is used again by the next checkout. Were this connection left in place,
        // its next `ready` would also write into this checkout's holder, and the connections would
        // pile up with each opening.
        QObject::disconnect(onReady);
        if (content)
            content->release();
    });
    // Waits until the dialog is gone. Billing follows only for an explicit true; a dismissal by
    // the barrier or by Escape carries no value and ends the flow here.
    const std::optional<bool> result = co_await Navigator::resultOf<bool>(*route);
    if (result.value_or(false))
        co_await bill(table, *loaded);
}

QCoro::Task<bool> InvoiceController::checkEmissionRequirement(Orcamento order)
{
    // Three sources, cheapest first: the stored setting, the order's payments, then the payment
    // titles. Any failed read counts as "not required", since bill() asks this after the server
    // has accepted the billing and an exception would keep the NFC-e dialog from opening.
    try {
        if ((co_await Memory1::read(Keys::exigirEmissaoNFCe)).as<bool>().value_or(false))
            co_return true;
        const QList<OrcamentoPag> payments = co_await InvoiceRepository::getInvoicePayments(order);
        if (payments.isEmpty())
            co_return false;
        const QList<Titulo> titles = co_await PaymentRepository::getPaymentTitles();
        for (const OrcamentoPag &payment : payments) {
            for (const Titulo &title : titles) {
                // One title that demands the note is enough. With payments on titles 3 and 7,
                // where only 7 demands it, payment 3 breaks out of the inner loop and payment 7
                // returns true. A payment whose title is not in the list demands nothing.
                if (title.id == payment.tituloId) {
                    if (title.exigirEmissaoNFCe.value_or(false))
                        co_return true;
                    break;
                }
            }
        }
    } catch (...) { }
    co_return false;
}

void InvoiceController::openNfceDialog(const Orcamento &order, bool requiresEmission)
{
    // The NFC-e dialog takes over the billed order here.
    qDebug().noquote() << QStringLiteral("[openNfceDialog]>> order %1, emission %2")
                              .arg(order.id.value_or(0))
                              .arg(requiresEmission ? QStringLiteral("required")
                                                    : QStringLiteral("optional"));
    // Detached, so the caller goes on at once and does not learn how the dialog ends.
    detach(onNFCEDialog(order, { .requiresEmission = requiresEmission }));
}

QCoro::Task<void> InvoiceController::onAddPayment(
    Orcamento order, QString typedValue, QPointer<QWidget> context)
{
    const FinishInvoiceNotifier &state = finishInvoiceNotifier();
    // An order without a situation passes, because an empty optional does not equal 2. The checks
    // run from the order to the title to the amount, and the first that fails shows its message
    // and ends the call before any request is made.
    if (order.situacao == 2) {
        co_await kShowOverlaySnackBar(
            context, QStringLiteral("Orçamento faturado, reabra para editar"));
        co_return;
    }
    if (!state.currentTitle()) {
        co_await kShowOverlaySnackBar(context, QStringLiteral("Selecione um titulo"));
        co_return;
    }
    // The amount sent is the one the field shows.
    const std::optional<Decimal> value = parseTypedAmount(typedValue);
    // Text that gives no amount, zero and negative amounts all end here with the same message;
    // 0.01 passes.
    if (!value || *value <= Decimal()) {
        co_await kShowOverlaySnackBar(context, QStringLiteral("O valor deve ser maior que 0"));
        co_return;
    }
    // Copied before the first wait of the request, because the selection held by the notifier may
    // change or be cleared while the server answers.
    const Titulo title = *state.currentTitle();
    PaidNotifier &paid = paidNotifier();
    // Every path from here on must reach endChange exactly once, or the paid notifier would go on
    // counting a change under way. That is why the failure is caught and kept: the language does
    // not allow co_await inside a catch block, and the message is awaited after it.
    paid.beginChange();
    std::exception_ptr failure;
    try {
        if (!order.id)
            throw vn::Error(QStringLiteral("Orçamento sem número"));
        co_await InvoiceRepository::addPayment(*order.id, title, *value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        paid.endChange();
        if (context) {
            // A refusal's own text is preferred to the general message. The "show-" marker is
            // meant for the error handling, so it is taken out before the user sees the text. With
            // the widget gone, nothing is shown.
            const QString text = refusalOf(failure).value_or(messageOf(failure));
            co_await kShowOverlaySnackBar(context, removeAll(text, u"show-"));
        }
        co_return;
    }
    // The reload starts before the change counts as ended.
    paid.notify();
    // Reached only after an accepted payment; after a failure the state is left alone, so the user
    // can try again with the same title.
    finishInvoiceNotifier().clearState();
    paid.endChange();
}

QCoro::Task<void> InvoiceController::onRemovePayment(
    Orcamento order, std::optional<OrcamentoPag> payment, QPointer<QWidget> context)
{
    if (order.situacao == 2) {
        co_await kShowOverlaySnackBar(
            context, QStringLiteral("Venda faturada, reabra para editar"));
        co_return;
    }
    if (!payment)
        co_return;
    // Shared with the removal coroutine, which may write it while the confirmation is open; it is
    // read once the confirmation has returned.
    auto refusal = std::make_shared<std::optional<QString>>();
    const std::function<QCoro::Task<bool>()> remove = [payment = *payment, refusal] {
        return removeOnServer(payment, refusal);
    };
    co_await kShowAppAsyncConfirmation<bool>(remove,
        QStringLiteral("Remover pagamento de ")
            + DoubleFormater::toMoney(amountOf(payment->valorPago)) + QStringLiteral("?"),
        QStringLiteral("Remover Pagamento"), 2.0 / 3.0);
    // Detached so that the message's display time does not delay the reload below. The pause comes
    // from checkoutTimings in milliseconds, and the reload runs whatever the user answered.
    if (*refusal && context)
        detach(kShowOverlaySnackBar(context, removeAll(**refusal, u"show-")));
    co_await vn::sleepFor(std::chrono::milliseconds(checkoutTimings().removalReload));
    paidNotifier().notify();
}

QCoro::Task<bool> InvoiceController::onUpdateAdjustments(
    qint64 orderId, QList<Adjustment> adjustments)
{
    const std::function<QCoro::Task<void>()> send = [orderId, adjustments] {
        return sendAdjustments(orderId, adjustments);
    };
    // The result tells the caller whether every adjustment was sent. The paid list reloads only in
    // that case.
    const bool sent = co_await loadingWrapper(send);
    if (sent)
        paidNotifier().notify();
    co_return sent;
}

QCoro::Task<void> InvoiceController::onChangeOrderCustomer(Pessoa customer, Orcamento order)
{
    // This lambda is itself a coroutine and reads its captures from the closure, not from its own
    // frame, so the function object has to outlive the task. Holding it in a local across the
    // await below ensures that.
    const std::function<QCoro::Task<void>()> change = [customer, order]() -> QCoro::Task<void> {
        QCoro::Task<void> request
            = InvoiceRepository::updateCustomer(customer, order.id.value_or(0));
        // The shown customer and the paid list are touched only after this await. A request that
        // throws skips both, and the screen keeps the former customer.
        co_await guarded(std::move(request));
        detach(generalInvoiceNotifier().updateTableCustomer(customer));
        paidNotifier().notify();
    };
    co_await loadingWrapper(change);
}

QCoro::Task<void> InvoiceController::onEmitNfce(
    QString document, std::optional<Pessoa> recipient, Orcamento invoice)
{
    // Comes before any request, so a document that is refused leaves nothing generated on the
    // server. The report setting is also read before the note is created.
    checkRecipientDocument(document);
    const std::optional<ConfiguracaoRelatorioItem> config = co_await nfceReportConfig();
    co_await InvoiceRepository::generateAuthNfce(invoice, recipient);
    const std::optional<NotaFiscal> note
        = co_await InvoiceRepository::getNoteByInvoice(invoice.id.value_or(0));
    // Printed and handed over only once the tax authority took it; otherwise the dialog stays and
    // says why.
    requireIssuedNote(note);
    const bool showInfo
        = (co_await Memory1::read(Keys::mostrarDialogoInfoNfce)).as<bool>().value_or(false);
    if (showInfo) {
        ViewPdfDialogOptions pdf;
        pdf.config = config;
        pdf.customInfo = nfceStatusInfo(*note);
        pdf.hidePreview = true;
        // The dialog asks for the PDF when it needs it; the lambda keeps its own copy of the order
        // for that.
        pdf.onGenerate = [invoice] {
            return nfceReport(invoice);
        };
        co_await viewPdfDialog({}, QStringLiteral("NFCE"), 1.0 / 3.0, 2.0 / 3.0, std::move(pdf));
    } else {
        const std::pair<QByteArray, NotaFiscal> printed
            = co_await InvoiceRepository::printNfce(*note);
        // Empty bytes mean there is nothing to print, so no printer is asked for and the flow ends
        // without an error.
        if (!printed.first.isEmpty())
            co_await printWithPrinterChoice(printed.first, config, &warnNfcePrinter);
    }
}

} // namespace vn
