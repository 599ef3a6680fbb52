#pragma once

// The order screen's shared state: the slot on screen with its order and the choices made before
// the order exists, the product filter, the order panel's tab and the pending (not yet sent) items.
// Every operation changes its fields and then notifies (changed()) synchronously.

#include "app/data/slot/table_model.h"
#include "shared/models/cidade.h"
#include "shared/models/orcamento.h"
#include "shared/models/pessoa.h"
#include "shared/models/produto.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace vn {

// The additionals chosen for a pending item with their quantities, in the order they were chosen.
// Additionals have no equality: an entry is its position.
using AdditionalQuantities = QList<std::pair<Adicional, Decimal>>;

// A picked product that is not on the server yet. It has no identity of its own: its position in
// the pending list is what tiles, edits and removal use. Records are replaced whole.
struct PendingItem
{
    Decimal quantity;
    Produto product;
    std::optional<AdditionalQuantities> additionals {};
    std::optional<QString> observation {};
    // When a send posted this item and got no reply at all: the server may have taken it. The
    // next send looks for it on the order before posting it again.
    std::optional<QDateTime> postedWithoutReply {};
};

// The address part of a customer typed on the order screen; a value left out keeps the order's.
struct CustomerAddress
{
    std::optional<QString> bairro {};
    std::optional<qint64> cidadeId {};
    std::optional<Cidade> cidade {}; // its id stands for cidadeId when that is none
    std::optional<QString> logradouro {};
    std::optional<QString> numero {};
    std::optional<QString> uf {};
};

// The display state of a slot whose order was just loaded. No order: open; locked for closing
// (situacaoBloqueio 2): closing; otherwise by situacao: none open, 1 busy, 4 closing, any other
// value closed.
TableStatus invoiceStatus(const std::optional<Orcamento> &invoice);
// The shorter rule of the parked counter orders, which ignores the lock: situacao 2 closed,
// 4 closing, anything else busy.
TableStatus parkedInvoiceStatus(const Orcamento &invoice);

class GeneralInvoiceNotifier : public QObject
{
    Q_OBJECT
public:
    // The order note typed while the slot has no order yet.
    const std::optional<QString> &observacoes() const { return m_observacoes; }
    // The customer chosen while the slot has no order yet.
    const std::optional<Pessoa> &cachedCustomer() const { return m_cachedCustomer; }
    // Whether the sale is for a customer without registration, chosen before the order exists.
    const std::optional<bool> &clienteSemCadastro() const { return m_clienteSemCadastro; }
    // The slot the order page shows; none while no order page is open.
    const std::optional<TableModel> &table() const { return m_table; }

    void updateTable(std::optional<TableModel> slot);
    void updateObservacoes(std::optional<QString> text);
    void updateCachedCustomer(std::optional<Pessoa> person);
    void updateCachedNoRegistredCustomer(std::optional<bool> value);
    // Loads the slot's order first when the slot has none, then puts the customer's id and name
    // on the slot's order. Notifies once, at the end. Writes nothing to the server.
    QCoro::Task<void> updateTableCustomer(Pessoa person);
    // The same loading step, then the name, phone and address on the slot's order.
    QCoro::Task<void> updateTableCustomerName(std::optional<QString> name,
        std::optional<QString> phone, std::optional<CustomerAddress> address);
    void clearState();

signals:
    void changed();

private:
    QCoro::Task<std::optional<TableModel>> slotWithLoadedOrder();

    std::optional<QString> m_observacoes;
    std::optional<Pessoa> m_cachedCustomer;
    std::optional<bool> m_clienteSemCadastro;
    std::optional<TableModel> m_table;
};

class ProductListNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kAllGroups = -1;

    qint64 group() const { return m_group; }
    const std::optional<QString> &search() const { return m_search; }

    void updateGroup(qint64 value);
    void updateSearch(std::optional<QString> value);
    void clearState();

signals:
    void changed();

private:
    qint64 m_group = kAllGroups;
    std::optional<QString> m_search;
};

class InvoiceProductListNotifier : public QObject
{
    Q_OBJECT
public:
    // True shows the pending list ("Atual"), false the sent list ("Histórico"). A notification
    // with the flag unchanged makes the panel fetch the sent items again.
    bool pendingTab() const { return m_pendingTab; }

    void changeProductListTab(bool value);
    // The tab a person switched to, without a notification: the panel shows it already, and a
    // notification would load the sent list again.
    void setPendingTabSilently(bool value);
    void clearState();

signals:
    void changed();

private:
    bool m_pendingTab = false;
};

class LocalProductListNotifier : public QObject
{
    Q_OBJECT
public:
    const QList<PendingItem> &productList() const { return m_productList; }

    // Appends a new record (two adds of one product are two items).
    void addProduct(
        const Produto &product, std::optional<AdditionalQuantities> additionals, Decimal quantity);
    void appendItem(PendingItem item);
    void removeProduct(int index);
    // The index must lie within the list.
    void updateItemByIndex(int index, PendingItem item);
    void clearProductList();

signals:
    void changed();

private:
    QList<PendingItem> m_productList;
};

GeneralInvoiceNotifier &generalInvoiceNotifier();
ProductListNotifier &productNotifier();
InvoiceProductListNotifier &invoiceProductNotifier();
LocalProductListNotifier &localProducts();

// The slot on screen: generalInvoiceNotifier().table() when present, else the given one.
TableModel slotOnScreen(const TableModel &fallback);

} // namespace vn
