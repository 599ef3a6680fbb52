#pragma once

// The order service: static operations, each an awaitable call of the back-office about one order.
// Failed requests reach the caller as the request layer's error map (vn::ErrorMapError) unless an
// operation says otherwise.

#include "app/data/slot/table_model.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "shared/json/json.h"
#include "shared/models/cidade.h"
#include "shared/models/nota_fiscal.h"
#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"
#include "shared/models/pessoa.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vn {

enum class Keys;

// A sent item with its additionals, as the order lists them (none when it carries none).
struct SentItem
{
    OrcamentoItem item;
    std::optional<QList<OrcamentoItemAdicionalExternal>> additionals {};
};

// The customer form of an order without a registered customer; a value left out keeps the
// order's own.
struct CustomerForm
{
    std::optional<QString> name {};
    std::optional<QString> phone {};
    std::optional<QString> numero {};
    std::optional<QString> bairro {};
    std::optional<qint64> cidadeId {};
    std::optional<Cidade> cidade {}; // its id stands for cidadeId when that is none
    std::optional<QString> logradouro {};
    std::optional<QString> uf {};
};

struct InvoiceLookup
{
    bool createOnNull = false; // create the slot's order when it has none
    bool displayClosed = false; // the slot's own order by id, whatever its state
};

class InvoiceRepository
{
public:
    InvoiceRepository() = delete;

    // ---- orders and items ----

    // The slot's open order (for a counter sale, the order stored as the open one), or created.
    static QCoro::Task<std::optional<Orcamento>> getInvoiceByTable(
        TableModel table, InvoiceLookup lookup = {});
    // A new order for the slot, with the user's open cash movement, the pending observation and
    // the cached customer. Throws "show-Usuário sem conta corrente" when there is no movement.
    static QCoro::Task<std::optional<Orcamento>> createInvoice(TableModel table);
    // The open cash movement of the logged-in user; any failure is thrown as
    // "show-Usuário sem caixa disponível".
    static QCoro::Task<std::optional<Movimento>> getUserMoviment();
    // Posts the items in order, one at a time, to the slot's order (found or created), and yields
    // that order. Each item is handed to `accepted` as soon as the server took it, so that after a
    // failure the caller knows which ones are on the server. A post that got no reply at all hands
    // its item and the time it was sent to `unanswered` before the failure goes on; an item that
    // carries such a time is posted again only when the order does not hold it already.
    static QCoro::Task<Orcamento> addItemList(QList<PendingItem> items, TableModel table,
        std::function<void(const PendingItem &)> accepted = {},
        std::function<void(const PendingItem &, const QDateTime &)> unanswered = {});
    // Asks the server to send the order's items to production.
    static QCoro::Task<void> confirmProduction(Orcamento order);
    // Reprints the given quantities of the sent items on the production printers.
    static QCoro::Task<void> rePrintProduction(
        TableModel table, QList<std::pair<SentItem, Decimal>> quantities);
    static QCoro::Task<void> reOpenInvoice(TableModel table);
    static QCoro::Task<void> updateCustomer(Pessoa customer, qint64 orderId);
    // The three whole-order writes below read the order again first and change only their own
    // field on what the server holds; an absent order does nothing.
    static QCoro::Task<void> updateInvoiceObservation(
        std::optional<Orcamento> order, QString observation);
    static QCoro::Task<void> updateCustomerName(CustomerForm form, std::optional<Orcamento> order);
    static QCoro::Task<void> toggleCustomerMode(std::optional<Orcamento> order);
    static QCoro::Task<QList<Adicional>> getItemAddtionals(qint64 productId);
    // The slot's sent items in reply order, each with its additionals when it has any.
    static QCoro::Task<QList<SentItem>> getInvoiceItens(TableModel table);
    static QCoro::Task<QList<OrcamentoItemAdicionalExternal>> getInvoiceItemAddtionals(
        OrcamentoItem item);
    static QCoro::Task<void> deleteItem(OrcamentoItem item);
    // Moves the items (each with the quantity to move in quantidadeSecundaria) to another table.
    static QCoro::Task<void> transferItem(
        TableModel origin, qint64 destination, QList<OrcamentoItem> items);
    // Counter orders of a period, or the one with that id; billed ones only when asked for.
    static QCoro::Task<QList<Orcamento>> getOpenInvoices(
        bool showBilled, QString finalDate, QString initialDate, std::optional<QString> id);

    // ---- payments, billing and fiscal notes (invoice_repository_payments.cpp) ----

    // A payment of `value` with the title, dated today.
    static QCoro::Task<void> addPayment(qint64 orderId, Titulo title, Decimal value);
    static QCoro::Task<QList<OrcamentoPag>> getInvoicePayments(Orcamento order);
    static QCoro::Task<void> removePayment(OrcamentoPag payment);
    // Bills the order for the logged-in employee and company.
    static QCoro::Task<void> finishInvoice(qint64 orderId);
    // The order's discount or surcharge, as an amount text ("5.97").
    static QCoro::Task<void> updateDiscount(qint64 orderId, QString amount);
    static QCoro::Task<void> updateIncrease(qint64 orderId, QString amount);
    // Cancels a billed order; then deleteInvoice removes it.
    static QCoro::Task<void> cancelInvoice(qint64 orderId);
    static QCoro::Task<void> deleteInvoice(qint64 orderId);

    // The order's fiscal note that is not cancelled (`numero` read as an integer), or none.
    static QCoro::Task<std::optional<NotaFiscal>> getNoteByInvoice(qint64 orderId);
    // Asks the server for the order's NFC-e: the note and its `registro` map. Failures are thrown
    // as "show-" texts (the server's message; an empty reply gives "show-Não foi possível gerar a
    // nota fiscal [generateNfce empty]").
    static QCoro::Task<std::pair<NotaFiscal, vn::Json>> generateNfce(Orcamento order);
    // The server's default fiscal series of model 2, or none.
    static QCoro::Task<std::optional<vn::Json>> getNfceSerie();
    // Writes the customer as the note's recipient (with the default series when it has none).
    static QCoro::Task<void> updateNfceData(NotaFiscal note, Pessoa customer);
    // Authorises the note: the authorised note, or the order's note read again when the reply
    // carries none. A rejection is thrown as "show-" and its error text.
    static QCoro::Task<std::optional<NotaFiscal>> authorizeNfce(NotaFiscal note);
    // The note's printable PDF (the reply's Base64 "conteudo", decoded; bad text fails) with the
    // note.
    static QCoro::Task<std::pair<QByteArray, NotaFiscal>> printNfce(NotaFiscal note);
    // The order's note (generated when there is none), its recipient written from the customer
    // when it has a document and the note is open, then authorised when it is open.
    static QCoro::Task<void> generateAuthNfce(Orcamento order, std::optional<Pessoa> customer);
    // The order's note (generated when there is none) as PDF.
    static QCoro::Task<std::pair<QByteArray, NotaFiscal>> generateNfceReport(Orcamento order);

private:
    // A print margin as the print requests send it: the stored whole number, a stored real (the
    // server's configuration may give one) rounded to the nearest, 0 when unset or no number.
    static QCoro::Task<qint64> printMargin(Keys key);
};

} // namespace vn
