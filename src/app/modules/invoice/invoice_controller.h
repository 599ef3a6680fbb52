#pragma once

// The order screen's actions: one class of static operations, defined by concern in
// invoice_controller_<concern>.cpp, with the input controllers and focus nodes the order page,
// the product search and the scale share.

#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/models/table_model.h"
#include "app_design_system/modules/global/atoms/focus_node.h"
#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vn {

class InvoiceController
{
public:
    InvoiceController() = delete;

    // ---- shared input objects (created on first use, never disposed) ----

    // The product search field's text.
    static TextEditingController &searchController();
    // The quantity for the next product added, "1" at start; the scale writes each weight here.
    static TextEditingController &amountController();
    static FocusNode &searchFocusNode();
    static FocusNode &productsFocusNode();

    // ---- loading a slot, sending, clearing and leaving (invoice_controller.cpp) ----

    // Loads the slot's order under the spinner and puts the slot with that order, its status,
    // number and total on screen (generalInvoiceNotifier). A failed load closes the spinner and
    // is reported by the message prefixes; the slot then stays as it was.
    static QCoro::Task<void> onStartTable(TableModel table, QPointer<QWidget> context = {});
    // Sends the pending items to the slot's order (created when needed) and to production.
    // Returns once the send has started. With closeOnDone a numbered slot's page closes after it.
    static void onConfirmProducts(TableModel table, bool closeOnDone = true);
    // Asks "Limpar Itens?", then empties the pending list.
    static void onClearProducts();
    // Asks when items are pending, then leaves the order page that holds `context`.
    static void onExit(QPointer<QWidget> context);

    // The tasks behind the three above, for callers that wait for the end.
    static QCoro::Task<void> confirmProducts(TableModel table, bool closeOnDone = true);
    static QCoro::Task<bool> clearProducts();
    static QCoro::Task<void> exit(QPointer<QWidget> context);

private:
    static QCoro::Task<std::optional<Orcamento>> send(
        TableModel table, std::shared_ptr<bool> productionConfirmed);

public:
    // ---- products: adding and removal (invoice_controller_products.cpp) ----

    // ---- scale connection: setupConnection, startHubConnection, onGetWeight
    //      (invoice_controller_scale.cpp) ----

    // ---- reopen, cancel and close: finishConfirmation, onReopen, the cancel entry
    //      (invoice_controller_close.cpp) ----

    // ---- parked counter orders: onOpenInvoices, onOpenWaitInvoice
    //      (invoice_controller_parked.cpp) ----

    // Asks "Estacionar balcão?" and sets the counter sale aside: the stored open counter order is
    // forgotten and a fresh counter sale shows. Pending items stay for the next sale.
    static QCoro::Task<void> onOpenWaitInvoice();
    // Lets the operator pick a counter order ("Selecionar orçamento") and makes it the open
    // counter sale again, loaded on the page that holds `context`.
    static QCoro::Task<void> onOpenInvoices(QPointer<QWidget> context, TableModel slot);

    // ---- customer of an order (invoice_controller_customer.cpp) ----

    // Chooses the slot's customer: the customer search, or "Infos Cliente" for one without
    // registration. Before the order exists the choice is cached; for an order in progress it is
    // sent at once; other states refuse ("Edição bloqueada").
    static QCoro::Task<void> onSelectCustomer(TableModel table, QPointer<QWidget> context = {});

    // ---- item transfer (invoice_controller_transfer.cpp) ----

    // Moves sent items, whole or in part, from the table's order to a table picked on the tables
    // page. A failure listing the items reaches the caller; one of the transfer is shown.
    static QCoro::Task<void> onItemTransfer(TableModel origin);

    // ---- printing: onReport, onDefaultReport (invoice_controller_report.cpp) ----

    // The printing menu "Opções de Impressão" of the table's order, else of `invoice`: the
    // server's reports, the fiscal note, the production reprint and the default thermal print.
    static QCoro::Task<void> onReport(QWidget *context, std::optional<TableModel> table,
        std::optional<Orcamento> invoice = std::nullopt);
    // Generates the default thermal report ("Pedido.PED0001") of the table's order, else of
    // `invoice`, and prints it as its PDF dialog opens.
    static QCoro::Task<void> onDefaultReport(QWidget *context, std::optional<TableModel> table,
        std::optional<Orcamento> invoice = std::nullopt);
};

} // namespace vn
