#pragma once

#include "shared/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vn {

class DoubleFormater
{
public:
    // The Brazilian money format with runtimeSettings().casasDecimaisValor decimals, rounded half
    // away from zero on the number's shortest decimal text: "R$" U+00A0 "1.234,50", "-R$ 1,00".
    // A currency name replaces the real: "BRL" gives "R$", another name is its own symbol, and ""
    // gives the bare amount ("1.234,50").
    static QString toMoney(double value, std::optional<QString> currencyName = std::nullopt);
    // The same for an exact amount.
    static QString toMoney(vn::Decimal value, std::optional<QString> currencyName = std::nullopt);
};

class StringFormater
{
public:
    // The part before the first separator, split on "-", reversed, each piece cut to its last two
    // characters, joined with "/": "2024-03-05T10:20:30" gives "05/03/24".
    static QString toDate(const QString &text, const QString &separator = QStringLiteral("T"));
    // The piece after the separator (the whole text without one), split on ":", hours and minutes
    // padded to two digits: "2024-03-05T9:5:00" gives "09:05". Without ":" the minutes are "00".
    static QString toHour(const QString &text, const QString &separator = QStringLiteral("T"));
    // Padded on the left with "0" to six characters.
    static QString toIdString(const QString &text);
};

class DateFormater
{
public:
    // The date part of the date-time, year-month-day: "2024-03-05".
    static QString toDate(const QDateTime &dateTime);
};

class DateFormaterNull
{
public:
    static std::optional<QString> toDate(const std::optional<QDateTime> &dateTime);
};

// Shortens a name for narrow places: trimmed and split at each single space; fewer than three
// pieces give the input unchanged, three the pieces joined, more the first three, a space and the
// upper-case initial of the last with ".".
QString abbreviateName(const QString &name);

// The money format of a plain decimal text ("-1234.5", "0.125", as a number's exact or shortest
// decimal form) with exactly `decimals` decimals, rounded half away from zero; a result of zero
// carries no sign. Currency names as for DoubleFormater::toMoney.
QString formatMoney(QStringView decimalText, int decimals,
    const std::optional<QString> &currencyName = std::nullopt);

// A record's amount in the money format of DoubleFormater::toMoney ("R$ 92,37", "-R$ 1,00"), or
// nullopt when the record holds none; each screen shows its own text for that.
std::optional<QString> formatMoney(const std::optional<Decimal> &value);

// A decimal in plain notation with a point, never an exponent: its digits without trailing zeros,
// with ".0" when it is whole ("100.0", "59.7", "-0.5", "0.000001").
QString plainDecimalText(Decimal value);

} // namespace vn
