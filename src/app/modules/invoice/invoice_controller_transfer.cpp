// Item transfer: sent items of a table's order moved, whole or in part, to another table.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/components/quantity_step.h"
#include "app/modules/invoice/repository/invoice_repository.h"

#include <QDebug>

namespace vn {

namespace {

// What the transfer dialog shows of the origin.
struct TransferOrigin
{
    TableModel table; // with its order as the server holds it now
    QList<SentItem> items; // those not cancelled
};

// The origin's order and items, read under the spinner; none, after a failure snackbar, when they
// cannot be read. The slot's own copy of the order may be older than its items (the send keeps
// the order as it was before them): its total is read again.
QCoro::Task<std::optional<TransferOrigin>> readOrigin(TableModel origin)
{
    QPointer<Route> spinner = openSpinner();
    std::optional<TransferOrigin> read;
    try {
        const std::optional<Orcamento> order
            = co_await InvoiceRepository::getInvoiceByTable(origin);
        if (order) {
            TableModel::Changes changes;
            changes.invoice = order;
            if (order->valorLiquido)
                changes.total = *order->valorLiquido;
            origin = origin.copyWith(changes);
        }
        QList<SentItem> items = co_await InvoiceRepository::getInvoiceItens(origin);
        items.removeIf([](const SentItem &s) { return s.item.cancelado.value_or(false); });
        read = TransferOrigin { origin, std::move(items) };
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[onItemTransfer]>> items of slot ")
                + QString::number(origin.number) + QStringLiteral(" not listed");
    }
    closeSpinner(spinner);
    if (!read)
        kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("Não foi possível listar os itens"),
            QStringLiteral("Verifique a conexão e tente novamente."));
    co_return read;
}

} // namespace

QCoro::Task<void> InvoiceController::onItemTransfer(TableModel slot)
{
    const std::optional<TransferOrigin> read = co_await readOrigin(slot);
    if (!read)
        co_return;
    const TableModel &origin = read->table;

    ConfirmationDialogOptions<ItemTransferChoice> options;
    options.contentWidget = new ItemTransferDialogContent(origin, read->items);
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
        copy.quantidadeSecundaria = quantity;
        moved.append(copy);
    }
    const qint64 destination = choice->destination.number;
    std::function<QCoro::Task<void>()> transfer = [origin, destination, moved] {
        return InvoiceRepository::transferItem(origin, destination, moved);
    };
    if (!co_await loadingWrapper(std::move(transfer)))
        co_return;
    // The page shows what is left at the origin.
    co_await showServerOrder(origin);
    kDefaultSnackBar(SnackbarKind::Success, QStringLiteral("Itens transferidos"),
        QStringLiteral("Itens transferidos para a mesa ") + QString::number(destination));
}

} // namespace vn
