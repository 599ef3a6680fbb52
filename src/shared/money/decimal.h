#pragma once

// Exact fixed-point numbers for money and quantities: a 64-bit count of millionths
// (about ±9.2 trillion units). Sums and differences are exact; a product or a quotient is
// rounded once, to the millionth, by the rounding mode given (half-up when none is given).
// Every result that leaves the 64-bit range throws DecimalError instead of wrapping.
//
//     const Decimal total = *Decimal::parse(u"59,70");
//     const Decimal serviceCharge = total * 10 / 100;                    // 5,970000
//     serviceCharge.toString(2);                                          // "5,97"
//     Decimal::parse(u"0,5")->multiply(*Decimal::parse(u"2,01")).round(2); // 1,01
//
// Doubles appear only at the JSON boundary and go through their shortest round-trip text:
// fromDouble(59.7) is 59,700000 and toDouble() of it is 59.7 again.

#include "shared/core/vn_error.h"
#include "shared/json/json.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <optional>
#include <string_view>

namespace vn {

// Overflow, division by zero, a value that is not a finite number, or a count of decimal places
// outside 0..6.
class DecimalError : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

enum class Rounding {
    HalfUp, // ties away from zero: 0,125 -> 0,13; -0,125 -> -0,13 (commercial rounding)
    HalfEven, // ties to the even digit: 0,125 -> 0,12; 0,135 -> 0,14
    HalfDown, // ties toward zero: 0,125 -> 0,12
    TowardZero, // truncation
    AwayFromZero,
    Floor, // toward minus infinity
    Ceiling, // toward plus infinity
};

class Decimal
{
public:
    static constexpr int kDecimals = 6;
    static constexpr qint64 kOne = 1'000'000;

    constexpr Decimal() = default;
    // A whole number: Decimal(3), or a plain int in an expression (`price * 3`).
    constexpr Decimal(int units) : m_raw(qint64(units) * kOne) { }
    // A double would reach the int constructor truncated: convert with fromDouble instead.
    template<std::floating_point F> Decimal(F) = delete;

    static Decimal fromUnits(qint64 units);
    static constexpr Decimal fromRaw(qint64 millionths)
    {
        Decimal d;
        d.m_raw = millionths;
        return d;
    }
    constexpr qint64 raw() const { return m_raw; }

    // A number as a person types it. Either "," or "." is the decimal separator ("12,5",
    // "12.5", ",5", "12,"); surrounding blanks and a leading "-" or "+" are allowed.
    // Thousands separators are accepted only in the pt_BR form, dots before a decimal comma,
    // in groups of three: "1.234,56" and "1.234.567,00". A text with one dot and no comma is
    // a decimal number ("1.234" is 1,234), and several dots without a comma ("1.234.567"),
    // a comma before a dot ("1,234.56"), misplaced groups ("12.34,5") or any other character
    // give nullopt, as do empty texts and values out of range. More than six decimals are
    // rounded by `rounding`.
    static std::optional<Decimal> parse(QStringView text, Rounding rounding = Rounding::HalfUp);

    // A double through its shortest round-trip text, rounded to the millionth by `rounding`.
    // Throws DecimalError for NaN, infinities and values out of range.
    static Decimal fromDouble(double value, Rounding rounding = Rounding::HalfUp);
    // A JSON number (integer or real); throws DecimalError for any other kind.
    static Decimal fromJson(const Json &json);
    // The double nearest to the value, i.e. the one whose shortest text is the value's digits.
    double toDouble() const;
    // A JSON real (written 59.7, 2.0).
    Json toJson() const;

    // The value rounded to `decimals` places (0 to 6; any other count throws DecimalError).
    Decimal round(int decimals, Rounding rounding = Rounding::HalfUp) const;
    // Plain text with exactly `decimals` places (0 to 6, as round), no grouping: "59,70", "-0,50".
    QString toString(int decimals = kDecimals, Rounding rounding = Rounding::HalfUp,
        QChar decimalSeparator = u',') const;

    Decimal multiply(Decimal other, Rounding rounding = Rounding::HalfUp) const;
    // Throws DecimalError when `other` is zero.
    Decimal divide(Decimal other, Rounding rounding = Rounding::HalfUp) const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    Decimal abs() const { return m_raw < 0 ? -*this : *this; }

    Decimal operator-() const;
    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator*(Decimal a, Decimal b) { return a.multiply(b); }
    friend Decimal operator/(Decimal a, Decimal b) { return a.divide(b); }
    Decimal &operator+=(Decimal other) { return *this = *this + other; }
    Decimal &operator-=(Decimal other) { return *this = *this - other; }
    Decimal &operator*=(Decimal other) { return *this = *this * other; }
    Decimal &operator/=(Decimal other) { return *this = *this / other; }

    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    // NOLINTNEXTLINE(modernize-use-nullptr): the check misreads the defaulted <=>
    friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) = default;

private:
    // "[-]digits[.digits]" in ASCII; nullopt when malformed or out of range.
    static std::optional<Decimal> parsePlain(std::string_view text, Rounding rounding);

    qint64 m_raw = 0;
};

} // namespace vn
