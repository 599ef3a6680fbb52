#include "app/modules/invoice/components/quantity_step.h"

namespace vn {

namespace {

QString written(Decimal value, int decimals)
{
    return value.toString(decimals, Rounding::HalfUp, u'.');
}

} // namespace

std::optional<Decimal> typedQuantity(const QString &text)
{
    // Both separators read alike; thousands groups are not typed in a quantity.
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    if (plain.count(u'.') > 1)
        return std::nullopt;
    return Decimal::parse(plain);
}

QString quantityPlusOne(const QString &text, int decimals)
{
    return written(typedQuantity(text).value_or(Decimal()) + Decimal::fromUnits(1), decimals);
}

std::optional<QString> quantityMinusOne(const QString &text, int decimals)
{
    const Decimal value = typedQuantity(text).value_or(Decimal::fromUnits(1));
    if (value.isZero())
        return std::nullopt;
    const Decimal lower = value - Decimal::fromUnits(1);
    return written(lower.isNegative() ? Decimal() : lower, decimals);
}

} // namespace vn
