#pragma once

#include "app/core/enums.h"
#include "shared/models/orcamento.h"
#include "shared/money/decimal.h"

#include <QColor>
#include <QString>

#include <optional>

namespace vn {

// The label of a slot state: "Livre", "Ocupada", "Fechamento", "Faturada".
QString tableStatusLabel(TableStatus status);
// The colour a slot of that state is drawn in: green, red, blue, light blue.
QColor tableStatusColor(TableStatus status);

// Order kinds (`tipoPedido`, `TableModel::invoiceType`).
inline constexpr int kCounterSaleType = 2;
inline constexpr int kCardType = 4;
inline constexpr int kTableType = 5;
inline constexpr int kTicketType = 6;

// One table, card or counter sale as the grids and the order screen show it: its number, the open
// order that occupies it (none for a free slot), its state, its order kind and the order's total.
// Two slots are the same slot when their numbers are equal.
struct TableModel
{
    std::optional<Orcamento> invoice {};
    TableStatus status = TableStatus::open;
    qint64 number = 0;
    std::optional<int> invoiceType {};
    std::optional<Decimal> total {};

    // A free slot: open, with its number and kind only.
    static TableModel free(qint64 number, std::optional<int> invoiceType);
    // The fresh counter sale: open, number 0, kind 2, total 0 and no order.
    static TableModel freshCounterSale();

    bool isCounterSale() const { return invoiceType == kCounterSaleType; }
    bool hasInvoice() const { return invoice.has_value(); }
    // The order's id, when there is an order with one.
    std::optional<qint64> invoiceId() const { return invoice ? invoice->id : std::nullopt; }
    // The label of the slot's kind ("Mesa", "Comanda", ...), "" for an unknown kind.
    QString typeLabel() const;

    // The values copyWith may replace; a value left out (or nullopt) keeps the slot's own, so a
    // field cannot be cleared this way (build a new TableModel for that).
    struct Changes
    {
        std::optional<Orcamento> invoice {};
        std::optional<int> invoiceType {};
        std::optional<qint64> number {};
        std::optional<TableStatus> status {};
        std::optional<Decimal> total {};
    };
    TableModel copyWith(const Changes &changes) const;
    TableModel copyWith() const { return *this; }
};

} // namespace vn
