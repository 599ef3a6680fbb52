#pragma once

// Texts the order screen's item tiles show.

#include "shared/money/decimal.h"

#include <QString>

#include <optional>

namespace vn {

// The unit's name for a unit code ("UN", "KG"); "" when the code names no unit.
QString unitName(std::optional<qint64> unidadeId);
// The quantity with `decimals` places and a point, a blank and the unit name ("0.350 KG", "2 UN");
// without a unit name, the number alone.
QString quantityText(Decimal quantity, int decimals, const QString &unit);
// The quantity decimals a unit is shown with: the configured quantity decimals for "KG" and "M",
// none for the others.
int quantityDecimals(const QString &unit);

} // namespace vn
