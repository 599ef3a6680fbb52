// Item transfer: sent items of a table's order moved, whole or in part, to another table.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/components/quantity_step.h"
#include "app/modules/invoice/repository/invoice_repository.h"

namespace vn {

QCoro::Task<void> InvoiceController::onItemTransfer(TableModel origin)
{
    QList<SentItem> items = co_await InvoiceRepository::getInvoiceItens(origin);
    items.removeIf([](const SentItem &s) { return s.item.cancelado.value_or(false); });

    ConfirmationDialogOptions<ItemTransferChoice> options;
    options.contentWidget = new ItemTransferDialogContent(origin, items);
    QPointer<ItemTransferDialogContent> content
        = static_cast<ItemTransferDialogContent *>(options.contentWidget);
    options.expandContentWidget = true;
    options.widthRatio = 1.0 / 7.0;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    // The keys its buttons name.
    options.bindings = confirmAndCancelKeys(content);
    const std::optional<ItemTransferChoice> choice
        = co_await kShowConfirmationDialogWithReturn<ItemTransferChoice>(
            QStringLiteral("Selecionar itens para transferência"), std::move(options));
    if (!choice)
        co_return;

    QList<OrcamentoItem> moved;
    for (const auto &[item, quantity] : choice->quantities) {
        if (quantity.isZero())
            continue;
        OrcamentoItem copy = item.item;
        copy.quantidadeSecundaria = quantity.toDouble();
        moved.append(copy);
    }
    std::function<QCoro::Task<void>()> transfer
        = [origin, destination = choice->destination.number, moved] {
              return InvoiceRepository::transferItem(origin, destination, moved);
          };
    co_await loadingWrapper(std::move(transfer));
}

} // namespace vn
