/*
 * Reads a slot's number, kind, total and status out of an order. The number has two readings: the
 * lenient one gives none for bad text, so that a caller can skip the order, and the strict one
 * throws.
 */
#include "app/modules/tables/repository/slot_numbers.h"

#include "shared/core/vn_error.h"

namespace vn {

std::optional<qint64> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A sign counts only in first place and is no digit, so "-" alone ends with zero digits
        // and gives none.
        if (i == 0 && (c == u'-' || c == u'+'))
            continue;
        // Only ASCII digits pass; digits of other scripts are refused.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits beyond the range of qint64 fail the conversion and give none, not a cut-off value.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> slotNumberOf(const Orcamento &order)
{
    return wholeNumber(order.numeroMesa.value_or(QStringLiteral("0")));
}

qint64 strictSlotNumberOf(const Orcamento &order)
{
    const QString text = order.numeroMesa.value_or(QStringLiteral("0"));
    const std::optional<qint64> number = wholeNumber(text);
    if (!number)
        throw vn::Error(QStringLiteral("Número inválido no pedido: \"%1\"").arg(text));
    return *number;
}

QString padSlotNumber(qint64 number)
{
    // 7 becomes "007", while 1234 is left unshortened.
    return QString::number(number).rightJustified(3, QLatin1Char('0'));
}

std::optional<int> invoiceTypeOf(const Orcamento &order)
{
    return order.tipoPedido ? std::optional(int(*order.tipoPedido)) : std::nullopt;
}

std::optional<Decimal> orderTotal(const Orcamento &order)
{
    return order.valorLiquido;
}

TableStatus openOrderStatus(const Orcamento &order)
{
    return order.situacaoBloqueio == 2 ? TableStatus::closing : TableStatus::busy;
}

} // namespace vn
