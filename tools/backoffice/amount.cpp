/*
 * Turns JSON numbers and typed text into whole millionths and calculates on them in integers.
 * Products, quotients and rounding all go through divideRounded. Its 128-bit operands hold
 * intermediate products that would overflow 64 bits.
 */
#include "backoffice/amount.h"

#include <QRegularExpression>

#include <cmath>

namespace backoffice {

namespace {

// Products of two 10^-6 amounts before rounding.
__extension__ using Wide = __int128;

qint64 divideRounded(Wide numerator, Wide denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide half = denominator / 2;
    // Integer division truncates toward zero, so a negative numerator is rounded as its positive
    // mirror: 5/2 gives (5 + 1) / 2 = 3, and -5/2 gives -3.
    const Wide q
        = numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
    return qint64(q);
}

} // namespace

Amount Amount::fromJson(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer())
        return units(value.get<qint64>());
    if (value.is_number())
        return Amount(std::llround(value.get<double>() * kScale));
    return Amount();
}

std::optional<Amount> Amount::parse(const QString &input)
{
    QString text = input.trimmed();
    // A comma makes the dots grouping marks: "1.234,50" becomes 1234.50, while "1.234" alone stays
    // 1.234.
    if (text.contains(u',')) {
        text.remove(u'.');
        text.replace(u',', u'.');
    }
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+(\\.\\d{1,6})?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // The sign is kept apart because "-0" converts to 0, which would turn "-0.50" positive.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1).leftJustified(6, u'0');
    bool okWhole = false;
    const qint64 w = whole.toLongLong(&okWhole);
    // Keeps w * kScale at 10^18 or less, within 64 bits.
    if (!okWhole || w > 1000000000000LL)
        return std::nullopt;
    const qint64 micros = w * kScale + (fraction.isEmpty() ? 0 : fraction.toLongLong());
    return Amount(negative ? -micros : micros);
}

Amount Amount::rounded(int decimals) const
{
    qint64 step = kScale;
    for (int i = 0; i < decimals && step > 1; ++i)
        step /= 10;
    // For 1.005 at two decimals, step is 10000: 1005000 gives 101, then 1010000.
    return Amount(divideRounded(m_micros, step) * step);
}

Amount Amount::times(Amount other) const
{
    return Amount(divideRounded(Wide(m_micros) * other.m_micros, kScale));
}

Amount Amount::dividedBy(Amount other) const
{
    if (other.m_micros == 0)
        return Amount();
    return Amount(divideRounded(Wide(m_micros) * kScale, other.m_micros));
}

} // namespace backoffice
