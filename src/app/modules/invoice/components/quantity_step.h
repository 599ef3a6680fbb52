#pragma once

#include "shared/money/decimal.h"

#include <QString>

#include <optional>

namespace vn {

// The quantity fields of the transfer and reprint dialogs, where a person types "1,5" or "1.5".

// The quantity typed: a comma or a point as decimal separator; none when the text is no number.
std::optional<Decimal> typedQuantity(const QString &text);

// The text after "+": the typed quantity (0 when it is no number) plus 1, written with `decimals`
// places and a point.
QString quantityPlusOne(const QString &text, int decimals);

// The text after "−": none when the typed quantity is 0 (nothing changes); otherwise the quantity
// (1 when it is no number) minus 1, never below 0, written with `decimals` places and a point.
std::optional<QString> quantityMinusOne(const QString &text, int decimals);

} // namespace vn
