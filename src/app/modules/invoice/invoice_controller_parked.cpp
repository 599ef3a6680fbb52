// Parked counter orders: setting the open counter sale aside and resuming one.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/storage/memory.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/open_invoices_selection.h"

namespace vn {

QCoro::Task<void> InvoiceController::onOpenWaitInvoice()
{
    ConfirmationDialogOptions<bool> options;
    options.message = QStringLiteral("O balcão poderá ser recuperado no botão \"estacionado\"");
    options.widthRatio = 2.0 / 3.0;
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> park = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Estacionar balcão?"), std::move(options));
    if (!park.value_or(false))
        co_return;
    co_await Memory1::remove(Keys::currentFastCashId);
    generalInvoiceNotifier().updateTable(TableModel::freshCounterSale());
}

QCoro::Task<void> InvoiceController::onOpenInvoices(QPointer<QWidget> context, TableModel slot)
{
    ConfirmationDialogOptions<Orcamento> options;
    options.contentWidget = new OpenInvoicesSelection;
    options.expandContentWidget = true;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    const std::optional<Orcamento> chosen = co_await kShowConfirmationDialogWithReturn<Orcamento>(
        QStringLiteral("Selecionar orçamento"), std::move(options));
    if (!chosen || !chosen->id)
        co_return;
    co_await Memory1::write(Keys::currentFastCashId, *chosen->id);
    if (context)
        co_await onStartTable(slot, context);
}

} // namespace vn
