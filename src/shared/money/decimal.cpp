/*
 * Implements decimal amounts held as a 64-bit count of millionths, so 1.5 is 1500000. Arithmetic
 * widens to 128 bits, rounds at most once and comes back through narrow, which throws when the
 * result doesn't fit. Text input funnels through parsePlain: parse first turns Brazilian notation
 * into plain notation, and fromDouble first prints the double. The two parsers report bad text or
 * range by an empty optional, while fromDouble, fromJson and the arithmetic throw DecimalError.
 */
#include "shared/money/decimal.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#ifndef __SIZEOF_INT128__
#error "Decimal needs a compiler with a 128-bit integer type (GCC or Clang)"
#endif

namespace vn {

namespace {

// The one 128-bit integer of the code base: products of two 10^-6 amounts before rounding.
__extension__ using Wide = __int128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// A count of decimal places outside 0..6 (a setting read from the server, say) is refused, not
// turned into a wrong power of ten.
void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > Decimal::kDecimals)
        throw DecimalError(
            QStringLiteral("Casas decimais fora do intervalo 0 a 6: %1").arg(decimals));
}

[[noreturn]] void overflow()
{
    throw DecimalError(QStringLiteral("Valor decimal fora do intervalo"));
}

// The range ends at 9223372036854.775807, the largest qint64 read as millionths.
qint64 narrow(Wide value)
{
    if (value > kMax || value < kMin)
        overflow();
    return qint64(value);
}

constexpr Wide powerOfTen(int exponent)
{
    Wide result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// numerator / denominator (denominator > 0), rounded once by the mode.
Wide divideRounded(Wide numerator, Wide denominator, Rounding rounding)
{
    // Division cuts toward zero and the remainder takes the numerator's sign: -25 / 10 gives -2
    // and -5.
    const Wide quotient = numerator / denominator;
    const Wide remainder = numerator % denominator;
    if (remainder == 0)
        return quotient;
    // Taken from the numerator because a zero quotient has lost the sign: -3 / 10 gives 0, and
    // away must be -1.
    const bool negative = numerator < 0;
    const Wide away = negative ? quotient - 1 : quotient + 1;
    const Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
    switch (rounding) {
    case Rounding::HalfUp:
        return twice >= denominator ? away : quotient;
    case Rounding::HalfDown:
        return twice > denominator ? away : quotient;
    case Rounding::HalfEven:
        // A tie goes to the even neighbour: 25 / 10 stays 2, while 35 / 10 becomes 4.
        if (twice == denominator)
            return quotient % 2 == 0 ? quotient : away;
        return twice > denominator ? away : quotient;
    case Rounding::TowardZero:
        return quotient;
    case Rounding::AwayFromZero:
        return away;
    case Rounding::Floor:
        return negative ? away : quotient;
    case Rounding::Ceiling:
        return negative ? quotient : away;
    }
    return quotient;
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

Decimal Decimal::fromUnits(qint64 units)
{
    return fromRaw(narrow(Wide(units) * kOne));
}

// Accepts an optional sign, digits and one point, without spaces or exponent: "5." and ".5" pass,
// "-" and "." give null.
std::optional<Decimal> Decimal::parsePlain(std::string_view text, Rounding rounding)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction
        = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;

    Wide units = 0;
    for (const char c : whole) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        units = units * 10 + (c - '0');
        // Tested inside the loop so that a long run of digits stops before units can overflow 128
        // bits.
        if (units > Wide(kMax))
            return std::nullopt;
    }
    // The first six decimals are kept; the seventh and whether any later one is not zero
    // are all that the rounding of the rest needs.
    Wide millionths = 0;
    int seventh = 0;
    bool sticky = false;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        if (!isAsciiDigit(c))
            return std::nullopt;
        if (i < std::size_t(kDecimals))
            millionths = millionths * 10 + (c - '0');
        else if (i == std::size_t(kDecimals))
            seventh = c - '0';
        else if (c != '0')
            sticky = true;
    }
    for (std::size_t i = fraction.size(); i < std::size_t(kDecimals); ++i)
        millionths *= 10;

    Wide raw = units * kOne + millionths;
    if (fraction.size() > std::size_t(kDecimals)) {
        // For "0.12345650001" this is 12345651: the trailing 1 marks it as above the tie, so
        // HalfEven gives 0.123457 and not 0.123456.
        const Wide unrounded = raw * 100 + seventh * 10 + (sticky ? 1 : 0);
        // The sign goes in before rounding because Floor and Ceiling depend on it: "-0.0000001"
        // with Floor becomes -0.000001.
        raw = divideRounded(negative ? -unrounded : unrounded, 100, rounding);
    } else if (negative) {
        raw = -raw;
    }
    if (raw > kMax || raw < kMin)
        return std::nullopt;
    return fromRaw(qint64(raw));
}

// A comma, if present, is the decimal separator and dots before it are grouping: "1.234,56"
// becomes "1234.56". Without a comma a single dot is the decimal point, so "1.234" is 1.234 and
// not 1234. "1,234.56" gives null, as a dot may not follow the comma.
std::optional<Decimal> Decimal::parse(QStringView text, Rounding rounding)
{
    text = text.trimmed();
    std::string plain;
    plain.reserve(std::size_t(text.size()));
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        plain.push_back(char(text.front().unicode()));
        text = text.sliced(1);
    }

    QStringView whole = text;
    QStringView fraction;
    bool hasSeparator = false;
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        if (text.indexOf(u',', comma + 1) >= 0)
            return std::nullopt;
        whole = text.first(comma);
        fraction = text.sliced(comma + 1);
        hasSeparator = true;
    } else if (const qsizetype dot = text.indexOf(u'.'); dot >= 0) {
        if (text.indexOf(u'.', dot + 1) >= 0)
            return std::nullopt; // "1.234.567": grouping without a decimal comma
        whole = text.first(dot);
        fraction = text.sliced(dot + 1);
        hasSeparator = true;
    }

    const auto appendDigits = [&plain](QStringView digits) {
        for (const QChar c : digits) {
            if (!isAsciiDigit(c.unicode()))
                return false;
            plain.push_back(char(c.unicode()));
        }
        return true;
    };
    if (comma >= 0 && whole.contains(u'.')) {
        // pt_BR thousands dots: 1 to 3 digits, then groups of exactly 3.
        const QList<QStringView> groups = whole.split(u'.');
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype length = groups[i].size();
            if (i == 0 ? length < 1 || length > 3 : length != 3)
                return std::nullopt;
            if (!appendDigits(groups[i]))
                return std::nullopt;
        }
    } else if (!appendDigits(whole)) {
        return std::nullopt;
    }
    if (hasSeparator) {
        plain.push_back('.');
        if (!appendDigits(fraction))
            return std::nullopt;
    }
    return parsePlain(plain, rounding);
}

Decimal Decimal::fromDouble(double value, Rounding rounding)
{
    if (!std::isfinite(value))
        throw DecimalError(QStringLiteral("Valor decimal inválido"));
    // The shortest text that reads back as the same double, in plain notation (no exponent).
    char buffer[400];
    // Thus 0.1 is read as "0.1" and not as its long binary expansion. The buffer suffices: the
    // largest double has 309 digits before the point.
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        overflow();
    const std::optional<Decimal> decimal = parsePlain(std::string_view(buffer, end), rounding);
    if (!decimal)
        overflow();
    return *decimal;
}

Decimal Decimal::fromJson(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::number_integer:
        return fromUnits(json.get<qint64>());
    case Json::value_t::number_unsigned: {
        // Above this limit the cast to qint64 would turn negative; fromUnits then applies the
        // tighter limit for whole units.
        const auto value = json.get<std::uint64_t>();
        if (value > std::uint64_t(kMax))
            overflow();
        return fromUnits(qint64(value));
    }
    case Json::value_t::number_float:
        return fromDouble(json.get<double>());
    default:
        throw DecimalError(QStringLiteral("Valor decimal inválido: %1").arg(json::kindName(json)));
    }
}

double Decimal::toDouble() const
{
    // Going through text yields the double nearest the decimal value. Six places drop nothing, and
    // from_chars accepts only a point as separator.
    const QByteArray text = toString(kDecimals, Rounding::HalfUp, u'.').toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

Json Decimal::toJson() const
{
    return Json(toDouble());
}

Decimal Decimal::round(int decimals, Rounding rounding) const
{
    checkDecimals(decimals);
    const Wide step = powerOfTen(kDecimals - decimals);
    // Rounds to a count of steps and scales back: 1.234567 at two places is 1234567 / 10000, so
    // 123 steps with HalfUp, or 1.23. Rounding near the limit can leave the range, hence narrow.
    return fromRaw(narrow(divideRounded(m_raw, step, rounding) * step));
}

QString Decimal::toString(int decimals, Rounding rounding, QChar decimalSeparator) const
{
    checkDecimals(decimals);
    const Wide step = powerOfTen(kDecimals - decimals);
    const Wide scaled = divideRounded(m_raw, step, rounding); // in units of 10^-decimals
    const Wide magnitude = scaled < 0 ? -scaled : scaled;
    const Wide divisor = powerOfTen(decimals);
    QString text;
    // Tested after rounding, so -0.001 at two places with HalfUp prints "0.00" without a minus.
    if (scaled < 0)
        text += u'-';
    text += QString::number(qulonglong(magnitude / divisor));
    if (decimals > 0) {
        text += decimalSeparator;
        // Padding restores leading zeros: 1.05 at two places is 105, whose remainder 5 must print
        // as "05".
        text += QString::number(qulonglong(magnitude % divisor)).rightJustified(decimals, u'0');
    }
    return text;
}

Decimal Decimal::multiply(Decimal other, Rounding rounding) const
{
    // The raw product counts 10^-12, so one division by kOne returns it to millionths: 1.5 times
    // 2.25 gives 3375000, or 3.375.
    return fromRaw(narrow(divideRounded(Wide(m_raw) * other.m_raw, kOne, rounding)));
}

Decimal Decimal::divide(Decimal other, Rounding rounding) const
{
    if (other.m_raw == 0)
        throw DecimalError(QStringLiteral("Divisão por zero"));
    // Scaling first keeps six places: 2 / 3 is 2000000000000 / 3000000, which HalfUp rounds to
    // 666667, or 0.666667.
    Wide numerator = Wide(m_raw) * kOne;
    Wide denominator = other.m_raw;
    // divideRounded needs a positive denominator, so its sign moves to the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return fromRaw(narrow(divideRounded(numerator, denominator, rounding)));
}

Decimal Decimal::operator-() const
{
    // The lowest qint64 has no positive counterpart; negating it in 128 bits lets narrow throw.
    return fromRaw(narrow(-Wide(m_raw)));
}

Decimal operator+(Decimal a, Decimal b)
{
    // Widened before adding, because overflow of a signed qint64 is undefined behaviour.
    return Decimal::fromRaw(narrow(Wide(a.m_raw) + b.m_raw));
}

Decimal operator-(Decimal a, Decimal b)
{
    return Decimal::fromRaw(narrow(Wide(a.m_raw) - b.m_raw));
}

} // namespace vn
