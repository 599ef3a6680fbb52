/*
 * Turns an order's codes into a table status and keeps the order screen's state in four notifiers
 * that are created on first use and shared by all callers. Setters store first and emit
 * afterwards, so a directly connected listener already reads the new value. The two customer
 * updates are coroutines: they copy the slot, fetch its order through InvoiceRepository when it
 * has none, change the copy and write it back whole. The repository in turn reads the note and the
 * customer choices held here when it creates an order.
 */
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"

#include "app/modules/invoice/repository/invoice_repository.h"

namespace vn {

TableStatus invoiceStatus(const std::optional<Orcamento> &invoice)
{
    if (!invoice)
        return TableStatus::open;
    // The lock is tested before situacao, so an order with situacaoBloqueio 2 and situacao 1 is
    // closing, not busy.
    if (invoice->situacaoBloqueio == 2)
        return TableStatus::closing;
    if (!invoice->situacao)
        return TableStatus::open;
    switch (*invoice->situacao) {
    case 1:
        return TableStatus::busy;
    case 4:
        return TableStatus::closing;
    default:
        return TableStatus::closed;
    }
}

TableStatus parkedInvoiceStatus(const Orcamento &invoice)
{
    // A missing situacao becomes 0 and ends as busy, where invoiceStatus() answers open. Value 3
    // also differs: busy here, closed there.
    switch (invoice.situacao.value_or(0)) {
    case 2:
        return TableStatus::closed;
    case 4:
        return TableStatus::closing;
    default:
        return TableStatus::busy;
    }
}

// ---- GeneralInvoiceNotifier ----

void GeneralInvoiceNotifier::updateTable(std::optional<TableModel> slot)
{
    m_table = std::move(slot);
    emit changed();
}

void GeneralInvoiceNotifier::updateObservacoes(std::optional<QString> text)
{
    m_observacoes = std::move(text);
    emit changed();
}

void GeneralInvoiceNotifier::updateCachedCustomer(std::optional<Pessoa> person)
{
    m_cachedCustomer = std::move(person);
    emit changed();
}

void GeneralInvoiceNotifier::updateCachedNoRegistredCustomer(std::optional<bool> value)
{
    m_clienteSemCadastro = value;
    emit changed();
}

QCoro::Task<std::optional<TableModel>> GeneralInvoiceNotifier::slotWithLoadedOrder()
{
    // The slot is read before the load and written back after it: a change made meanwhile is
    // overwritten.
    std::optional<TableModel> slot = m_table;
    // The lookup may find no order, so callers test slot->invoice again before writing to it.
    if (slot && !slot->invoice) {
        const std::optional<Orcamento> loaded
            = co_await InvoiceRepository::getInvoiceByTable(*slot);
        slot = slot->copyWith({ .invoice = loaded });
    }
    co_return slot;
}

QCoro::Task<void> GeneralInvoiceNotifier::updateTableCustomer(Pessoa person)
{
    // If the load throws, the exception leaves from here: m_table keeps its value and no
    // notification is sent.
    std::optional<TableModel> slot = co_await slotWithLoadedOrder();
    if (slot && slot->invoice) {
        slot->invoice->clienteId = person.id;
        slot->invoice->clienteNome = person.razaoSocial;
    }
    m_table = std::move(slot);
    emit changed();
}

QCoro::Task<void> GeneralInvoiceNotifier::updateTableCustomerName(std::optional<QString> name,
    std::optional<QString> phone, std::optional<CustomerAddress> address)
{
    std::optional<TableModel> slot = co_await slotWithLoadedOrder();
    if (slot && slot->invoice) {
        // Without an address all its fields are none, so the reads below need no further test.
        const CustomerAddress a = address.value_or(CustomerAddress {});
        std::optional<qint64> cidadeId = a.cidadeId;
        // An explicit cidadeId wins. With none given and a cidade whose id is 7, 7 is used.
        if (!cidadeId && a.cidade)
            cidadeId = a.cidade->id;
        slot->invoice = slot->invoice->copyWith({
            .clienteNome = name,
            .entregaBairro = a.bairro,
            .entregaCidadeId = cidadeId,
            .entregaLogradouro = a.logradouro,
            .entregaNumero = a.numero,
            .entregaTelefoneCliente = phone,
            .entregaUf = a.uf,
        });
    }
    m_table = std::move(slot);
    emit changed();
}

void GeneralInvoiceNotifier::clearState()
{
    // All four fields are emptied before the single notification, so no listener sees a
    // half-cleared state.
    m_observacoes.reset();
    m_cachedCustomer.reset();
    m_clienteSemCadastro.reset();
    m_table.reset();
    emit changed();
}

// ---- ProductListNotifier ----

void ProductListNotifier::updateGroup(qint64 value)
{
    m_group = value;
    emit changed();
}

void ProductListNotifier::updateSearch(std::optional<QString> value)
{
    m_search = std::move(value);
    emit changed();
}

void ProductListNotifier::clearState()
{
    m_group = kAllGroups;
    m_search.reset();
    emit changed();
}

// ---- InvoiceProductListNotifier ----

void InvoiceProductListNotifier::changeProductListTab(bool value)
{
    m_pendingTab = value;
    emit changed();
}

void InvoiceProductListNotifier::setPendingTabSilently(bool value)
{
    m_pendingTab = value;
}

void InvoiceProductListNotifier::clearState()
{
    m_pendingTab = false;
    emit changed();
}

// ---- LocalProductListNotifier ----

void LocalProductListNotifier::addProduct(
    const Produto &product, std::optional<AdditionalQuantities> additionals, Decimal quantity)
{
    appendItem(PendingItem { quantity, product, std::move(additionals), std::nullopt });
}

void LocalProductListNotifier::appendItem(PendingItem item)
{
    m_productList.append(std::move(item));
    emit changed();
}

void LocalProductListNotifier::removeProduct(int index)
{
    // The index must lie within the list. Later items move down by one: after removing index 1 of
    // three, the former item 2 is item 1, so positions kept from before are stale.
    m_productList.removeAt(index);
    emit changed();
}

void LocalProductListNotifier::updateItemByIndex(int index, PendingItem item)
{
    m_productList[index] = std::move(item);
    emit changed();
}

void LocalProductListNotifier::clearProductList()
{
    m_productList.clear();
    emit changed();
}

// ---- the instances ----

GeneralInvoiceNotifier &generalInvoiceNotifier()
{
    // Created on the first call and never deleted, so references to it stay valid until the
    // process ends.
    static auto *instance = new GeneralInvoiceNotifier;
    return *instance;
}

ProductListNotifier &productNotifier()
{
    static auto *instance = new ProductListNotifier;
    return *instance;
}

InvoiceProductListNotifier &invoiceProductNotifier()
{
    static auto *instance = new InvoiceProductListNotifier;
    return *instance;
}

LocalProductListNotifier &localProducts()
{
    static auto *instance = new LocalProductListNotifier;
    return *instance;
}

TableModel slotOnScreen(const TableModel &fallback)
{
    // The result is a copy, so later updates of the notifier do not reach it.
    const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
    return shown ? *shown : fallback;
}

} // namespace vn
