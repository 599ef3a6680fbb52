#include "app/modules/invoice/components/finish/finish_invoice.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/global_notifier.h"
#include "app/data/payment_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/retry_button.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/core/detach.h"

#include <QDebug>

#include <memory>

namespace vn {

namespace {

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
    QPointer<Route> errorDialog = button ? Route::of(button) : nullptr;
    try {
        co_await onFinish(table);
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
    if (!co_await loadingWrapper(action, std::move(options)))
        co_return;
    co_await resetAfterBilling(table);
    const bool required = co_await checkEmissionRequirement(order);
    openNfceDialog(order, required);
    // A counter sale already shows its fresh sale, which must not take the billed order's number.
    if (!required && !table.isCounterSale())
        generalInvoiceNotifier().updateTable(TableModel::free(table.number, table.invoiceType));
}

} // namespace

QCoro::Task<void> onFinish(TableModel table)
{
    const QList<Titulo> titles = co_await PaymentRepository::getPaymentTitles();
    finishInvoiceNotifier().updateTitles(titles);
    // This checkout's own payments decide what remains: none until they have loaded.
    paidNotifier().reset();
    if (!kGlobalKeyNavigator()) {
        logNoContext("onFinish");
        co_return;
    }

    auto route = std::make_shared<QPointer<Route>>();
    const auto close = [route](std::optional<bool> result) {
        if (*route && (*route)->isActive())
            (*route)->navigator()->remove(*route, result ? std::any(*result) : std::any());
    };
    QPointer<FinishInvoiceContent> content = FinishInvoiceContent::take(table, close);
    auto loaded = std::make_shared<std::optional<Orcamento>>();
    const QMetaObject::Connection onReady = QObject::connect(content, &FinishInvoiceContent::ready,
        content, [loaded, content] { *loaded = content->loadedInvoice(); });

    // The content's own panel, the same for every checkout, in a dialog of the checkout's size. The
    // navigator keeps it in its barrier between checkouts; a content taken for this checkout only
    // is deleted with its dialog.
    DialogOptions options;
    options.barrierDismissible = true;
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
    keys->bind(Qt::Key_Escape, [close] { close(std::nullopt); });
    // However the dialog closes, the content leaves it before it goes, for the next checkout.
    QObject::connect(*route, &Route::completed, content, [content, onReady] {
        QObject::disconnect(onReady);
        if (content)
            content->release();
    });
    const std::optional<bool> result = co_await Navigator::resultOf<bool>(*route);
    if (result.value_or(false))
        co_await bill(table, *loaded);
}

QCoro::Task<bool> checkEmissionRequirement(Orcamento order)
{
    try {
        if ((co_await Memory1::read(Keys::exigirEmissaoNFCe)).as<bool>().value_or(false))
            co_return true;
        const QList<OrcamentoPag> payments = co_await InvoiceRepository::getInvoicePayments(order);
        if (payments.isEmpty())
            co_return false;
        const QList<Titulo> titles = co_await PaymentRepository::getPaymentTitles();
        for (const OrcamentoPag &payment : payments) {
            for (const Titulo &title : titles) {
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

void openNfceDialog(const Orcamento &order, bool requiresEmission)
{
    // The NFC-e dialog takes over the billed order here.
    qDebug().noquote() << QStringLiteral("[openNfceDialog]>> order %1, emission %2")
                              .arg(order.id.value_or(0))
                              .arg(requiresEmission ? QStringLiteral("required")
                                                    : QStringLiteral("optional"));
    detach(onNFCEDialog(order, { .requiresEmission = requiresEmission }));
}

} // namespace vn
