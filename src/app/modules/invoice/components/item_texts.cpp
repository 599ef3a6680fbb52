#include "app/modules/invoice/components/item_texts.h"

#include "app/core/enums.h"
#include "app/core/text/formats.h"
#include "app/data/global_notifier.h"

namespace vn {

QString unitName(std::optional<qint64> unidadeId)
{
    if (!unidadeId || *unidadeId < 1 || *unidadeId > 63)
        return QString();
    return fromId<UnidadeEnum>(int(*unidadeId)).value_or(QString());
}

QString plainNumberText(double value)
{
    QString text = QString::number(value, 'g', 17);
    // The shortest text that reads back as the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(value, 'f', 6);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString plainNumberText(Decimal value)
{
    return plainNumberText(value.toDouble());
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

QString moneyOrPending(std::optional<double> value)
{
    return value ? DoubleFormater::toMoney(Decimal::fromDouble(*value)) : QStringLiteral("R$ ...");
}

} // namespace vn
