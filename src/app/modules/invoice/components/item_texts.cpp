/*
 * Turns unit codes and quantities into tile text; the name from unitName is what the other two
 * functions take as their unit.
 */
#include "app/modules/invoice/components/item_texts.h"

#include "app/core/enums.h"
#include "app/data/global_notifier.h"

namespace vn {

QString unitName(std::optional<qint64> unidadeId)
{
    // Checked before int() narrows the qint64, so a huge code cannot wrap into a valid one.
    if (!unidadeId || *unidadeId < 1 || *unidadeId > 63)
        return QString();
    return fromId<UnidadeEnum>(int(*unidadeId)).value_or(QString());
}

QString quantityText(Decimal quantity, int decimals, const QString &unit)
{
    const QString number = quantity.toString(decimals, Rounding::HalfUp, u'.');
    return unit.isEmpty() ? number : number + u' ' + unit;
}

int quantityDecimals(const QString &unit)
{
    return globalNotifier().amountDecimalsByUnit(unit);
}

} // namespace vn
