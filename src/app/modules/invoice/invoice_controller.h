#pragma once

// The order screen's actions: a namespace of operations, defined by concern in
// invoice_controller_<concern>.cpp, and the inputs of one order screen that its page owns and
// hands to its sections and to the flows that read or write them.

#include "app/data/slot/table_model.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/focus_node.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vn {

// The inputs of one order screen (a pushed order page or the home page's counter tab): the product
// search text, the quantity and the multiplier of the next product added, the focus nodes of the
// search field, the product grid and the screen, and the converter of this screen that is
// weighing. Each screen has its own; the page owns them.
class OrderScreenInputs : public QObject
{
    Q_OBJECT
public:
    explicit OrderScreenInputs(QObject *parent = nullptr);

    // The product search field's text.
    TextEditingController &search() const { return *m_search; }
    // The quantity for the next product added, "1" at start; a weight asked for from this screen
    // is written here (see InvoiceController::followScale).
    TextEditingController &amount() const { return *m_amount; }
    FocusNode &searchFocus() const { return *m_searchFocus; }
    FocusNode &productsFocus() const { return *m_productsFocus; }
    // The focus region of the order page: the hot keys act while it or a widget inside has the
    // focus.
    FocusNode &screenFocus() const { return *m_screenFocus; }
    // The multiplier of the next product added (typed as "3*" in the search): 1 at rest; the add
    // that applies it sets it back to 1.
    Decimal &quantityMultiplier() { return m_quantityMultiplier; }
    const Decimal &quantityMultiplier() const { return m_quantityMultiplier; }
    // The sale of this screen (its price converter) the scale weighs for now; null when none.
    QObject *weighingSale() const { return m_weighingSale; }
    void setWeighingSale(QObject *sale) { m_weighingSale = sale; }

private:
    TextEditingController *m_search;
    TextEditingController *m_amount;
    FocusNode *m_searchFocus;
    FocusNode *m_productsFocus;
    FocusNode *m_screenFocus;
    Decimal m_quantityMultiplier { 1 };
    QPointer<QObject> m_weighingSale;
};

// The order screen's flows.
namespace InvoiceController {

// ---- loading a slot, sending, clearing and leaving (invoice_controller.cpp) ----

// Loads the slot's order under the spinner and puts the slot with that order, its status,
// number and total on screen (generalInvoiceNotifier). A failed load closes the spinner and
// is reported by the message prefixes; the slot then stays as it was.
QCoro::Task<void> onStartTable(TableModel table, QPointer<QWidget> context = {});
// Sends the pending items to the slot's order (created when needed) and to production.
// Returns once the send has started. With closeOnDone a numbered slot's page closes after it.
void onConfirmProducts(TableModel table, bool closeOnDone = true);
// Asks "Limpar Itens?", then empties the pending list.
void onClearProducts();
// Asks when items are pending, then leaves the order page that holds `context`.
void onExit(QPointer<QWidget> context);

// The tasks behind the three above, for callers that wait for the end.
QCoro::Task<void> confirmProducts(TableModel table, bool closeOnDone = true);
QCoro::Task<bool> clearProducts();
QCoro::Task<void> exit(QPointer<QWidget> context);

// Internal to the order screen's flows.
QCoro::Task<std::optional<Orcamento>> send(
    TableModel table, std::shared_ptr<bool> productionConfirmed);
// The slot's order as the server holds it now on screen (after a failed send: created by the
// send, with the items it accepted; after a transfer: what is left), when that slot is still
// the one shown.
QCoro::Task<void> showServerOrder(TableModel table);

// ---- products: adding and removal (invoice_controller_products.cpp) ----

// Ids go up to this code; a larger code is a barcode.
inline constexpr qint64 kLargestProductId = 1'000'000;

// Adds a product to the pending items under the spinner: `product`, or the one that
// `productId` names (an id up to kLargestProductId, a barcode above it; `typedCode` is the
// barcode text as typed, sent as it is). Asks for additionals and, for products sold by KG or
// M, for the conversion of a price into a quantity; applies the screen's multiplier and amount
// and the barcode's reference values; checks the quantity. Reports its own failures; the focus
// then returns to the screen's search field. Nothing is added once the screen is gone.
QCoro::Task<void> onAddProduct(QPointer<OrderScreenInputs> inputs, QPointer<QWidget> context,
    std::optional<Produto> product = std::nullopt, std::optional<qint64> productId = std::nullopt,
    std::optional<QString> typedCode = std::nullopt);
// Asks "Remover Produto", then removes the first pending record of the product.
QCoro::Task<void> onRemoveProduct(Produto product);
// Removes a sent item under the "CANCITEMVENDA" permission (asking "Remover Item" unless the
// permission was released by a manager), then makes the panel reload, whatever came of it.
QCoro::Task<void> onRemoveItem(OrcamentoItem item);
// The "Converter Valores" dialog on the screen's amount: the quantity (point as separator), or
// none when the setting is off or the screen went meanwhile. Throws the text "canceled
// conversion" when cancelled.
QCoro::Task<std::optional<QString>> onPriceConversion(
    QPointer<QWidget> context, QPointer<OrderScreenInputs> inputs, Produto product);
// The "Adicionais" dialog; none when dismissed.
QCoro::Task<std::optional<AdditionalQuantities>> onAddAditionals(QList<Adicional> additionals);

// ---- scale (invoice_controller_scale.cpp) ----

// Asks the scale link for a weight for `sale` (see ScaleLink::requestWeight), a sale of the
// screen that `inputs` belong to; without a connected hub it says "Nenhuma balanca conectada" over
// `context` and gives false.
bool onGetWeight(QPointer<QWidget> context, QPointer<QObject> sale, OrderScreenInputs *inputs);
// The sale takes no more weights (its converter closed).
void onEndWeighing(const QObject *sale, OrderScreenInputs *inputs);
// Writes each weight the scale stream delivers into the screen's amount while a sale of that
// screen is weighing; `context` (the page) ends it. Made before any converter listens to the
// stream, so a converter reads the new amount.
void followScale(OrderScreenInputs &inputs, QObject *context);

// ---- reopen, cancel and close: finishConfirmation, onReopen, the cancel entry
//      (invoice_controller_close.cpp) ----

// Puts a closed, closing or billed order back in progress (the "ESTVENDA" release and a
// question unless forced), under the spinner; the slot then shows busy.
QCoro::Task<void> onReopen(TableModel table, bool forceIgnoreConfirmation = false);
// The cancel steps under the "LIBEXCORCAMENTO" release: a question, or a manager's password;
// a closing slot is reopened first; a billed order is cancelled before it is deleted. False
// when the question was declined. Failures reach the caller.
QCoro::Task<bool> onCancel(TableModel table);
// The cancel key and the sent list's cancel button: onCancel under the spinner, then a fresh
// counter sale, or the order page is left.
QCoro::Task<void> onCancelInvoice(TableModel table);
// Closes the slot (asking first unless `ignoreConfirmation` or the setting says not to) and
// opens the checkout when the employee may bill; a billed order shows its payments instead.
QCoro::Task<void> finishConfirmation(TableModel table, bool ignoreConfirmation = false);

// ---- parked counter orders: onOpenInvoices, onOpenWaitInvoice
//      (invoice_controller_parked.cpp) ----

// Asks "Estacionar balcão?" and sets the counter sale aside: the stored open counter order is
// forgotten and a fresh counter sale shows. Pending items stay for the next sale.
QCoro::Task<void> onOpenWaitInvoice();
// Lets the operator pick a counter order ("Selecionar orçamento") and makes it the open
// counter sale again, loaded on the page that holds `context`.
QCoro::Task<void> onOpenInvoices(QPointer<QWidget> context, TableModel slot);

// ---- customer of an order (invoice_controller_customer.cpp) ----

// Chooses the slot's customer: the customer search, or "Infos Cliente" for one without
// registration. Before the order exists the choice is cached; for an order in progress it is
// sent at once; other states refuse ("Edição bloqueada").
QCoro::Task<void> onSelectCustomer(TableModel table, QPointer<QWidget> context = {});
// Switches "Cliente Sem Cadastro" of `slot`: cached before the order exists, else sent at once;
// a refusal keeps the order as it was and says so.
QCoro::Task<void> onToggleRegistredCustomer(TableModel slot);

// ---- item transfer (invoice_controller_transfer.cpp) ----

// Moves sent items, whole or in part, from the table's order to a table picked on the tables
// page, then shows the origin's order as the server left it and "Itens transferidos". The
// items are listed under the spinner; a failure there, or of the transfer, is shown.
QCoro::Task<void> onItemTransfer(TableModel origin);

// ---- printing: onReport, onDefaultReport (invoice_controller_report.cpp) ----

// The printing menu "Opções de Impressão" of the table's order, else of `invoice`: the
// server's reports, the fiscal note, the production reprint and the default thermal print.
QCoro::Task<void> onReport(QWidget *context, std::optional<TableModel> table,
    std::optional<Orcamento> invoice = std::nullopt);
// Generates the default thermal report ("Pedido.PED0001") of the table's order, else of
// `invoice`, and prints it as its PDF dialog opens.
QCoro::Task<void> onDefaultReport(QWidget *context, std::optional<TableModel> table,
    std::optional<Orcamento> invoice = std::nullopt);
} // namespace InvoiceController

// ---- checkout: billing, payments, discount and surcharge (invoice_controller_checkout.cpp) ----

struct OrcamentoPag;

namespace InvoiceController {

// `onFinish`: the checkout of the slot's order, then its billing when the checkout asks for it.
// Completes when both are over. A failure to load the payment titles ends it before the dialog
// opens and reaches the caller.
QCoro::Task<void> onFinish(TableModel table);
// `_checkEmissionRequirement`: whether the NFC-e must be issued for the order (the setting, or a
// payment whose title requires it). Any failure on the way counts as not required.
QCoro::Task<bool> checkEmissionRequirement(Orcamento order);
// Where a billed order goes on: the NFC-e dialog for the order, not awaited.
void openNfceDialog(const Orcamento &order, bool requiresEmission);
// The NFC-e dialog's "Emitir": checks the typed document, issues the note for `recipient`, then
// shows its status (the setting) or prints it. Throws when the tax authority did not take it.
QCoro::Task<void> onEmitNfce(QString document, std::optional<Pessoa> recipient, Orcamento invoice);

// `onAddPayment`: adds the next payment (the chosen title, the value `typedValue` as the payment
// field shows it) to the order, or refuses it with a message over `context`. After success the
// checkout reloads and the title and value are cleared.
QCoro::Task<void> onAddPayment(Orcamento order, QString typedValue, QPointer<QWidget> context);
// `_onRemovePayment`: asks "Remover Pagamento", removes `payment` from the order, then the
// checkout reloads. A billed order refuses it over `context`; without a payment nothing happens.
QCoro::Task<void> onRemovePayment(
    Orcamento order, std::optional<OrcamentoPag> payment, QPointer<QWidget> context);

// A change of the order's discount (else its surcharge) to `amount`, as the server reads it.
struct Adjustment
{
    bool discount = false;
    QString amount;
};
// Sends the changes in their order under the spinner; after success the checkout reloads. False
// when one failed (the failure was shown).
QCoro::Task<bool> onUpdateAdjustments(qint64 orderId, QList<Adjustment> adjustments);

// `onSelectCustomer` of the checkout's customer section: puts `customer` on the billed-to-be
// order under the spinner, then on screen, and the checkout reloads.
QCoro::Task<void> onChangeOrderCustomer(Pessoa customer, Orcamento order);

// ---- order writes of the order screen's sections ----

// The order note confirmed in the header: kept for the order to come while the slot has none,
// else written on its order. Failures reach the caller.
QCoro::Task<void> onStoreObservation(TableModel slot, QString text);
// "Reimprimir item" confirmed: the quantities reprinted on the production printers under the
// spinner; not awaited.
void onReprintProduction(TableModel table, QList<std::pair<SentItem, Decimal>> quantities);

} // namespace InvoiceController

} // namespace vn
