#pragma once

#include "app/data/slot/table_model.h"

#include <QString>

#include <optional>

namespace vn {

// The whole-number reading of a table or card number: decimal digits with an optional sign,
// blanks around them allowed ("007" is 7); none for any other text.
std::optional<qint64> wholeNumber(const QString &text);
// The same for an order's numeroMesa, a missing one reading as "0".
std::optional<qint64> slotNumberOf(const Orcamento &order);
// The strict reading: a numeroMesa that is not a whole number fails (vn::Error).
qint64 strictSlotNumberOf(const Orcamento &order);
// The number as the server writes it in numeroMesa: at least three digits ("007").
QString padSlotNumber(qint64 number);
// The order's kind as a slot's invoiceType.
std::optional<int> invoiceTypeOf(const Orcamento &order);
// The order's valorLiquido as the slot's total; none when it has none.
std::optional<Decimal> orderTotal(const Orcamento &order);
// The status of an open order's slot: closing when it is locked for closing, else busy.
TableStatus openOrderStatus(const Orcamento &order);

} // namespace vn
