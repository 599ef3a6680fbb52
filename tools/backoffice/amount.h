#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <compare>
#include <optional>

namespace backoffice {

// A money or quantity value in fixed point (millionths), so that totals add up exactly.
// JSON numbers are read through the nearest millionth and written back as reals (1.0, 12.5).
class Amount
{
public:
    static constexpr qint64 kScale = 1000000;

    constexpr Amount() = default;
    static constexpr Amount fromMicros(qint64 micros) { return Amount(micros); }
    static constexpr Amount units(qint64 whole) { return Amount(whole * kScale); }

    // Any JSON number; null, missing or another kind reads as zero.
    static Amount fromJson(const nlohmann::ordered_json &value);
    // A typed amount: "10.00", "10,00", "1.234,50", "8.0". Nothing for anything else.
    static std::optional<Amount> parse(const QString &text);

    qint64 micros() const { return m_micros; }
    double toDouble() const { return double(m_micros) / kScale; }
    nlohmann::ordered_json toJson() const { return toDouble(); }

    // Rounded half away from zero to the given number of decimals.
    Amount rounded(int decimals = 2) const;
    Amount times(Amount other) const; // to the nearest millionth
    Amount percent(Amount rate) const { return times(rate).dividedBy(units(100)); }
    Amount dividedBy(Amount other) const; // to the nearest millionth; zero for a zero divisor

    Amount operator+(Amount other) const { return Amount(m_micros + other.m_micros); }
    Amount operator-(Amount other) const { return Amount(m_micros - other.m_micros); }
    Amount &operator+=(Amount other)
    {
        m_micros += other.m_micros;
        return *this;
    }
    // NOLINTNEXTLINE(modernize-use-nullptr): the check misreads the defaulted <=>
    auto operator<=>(const Amount &) const = default;

private:
    constexpr explicit Amount(qint64 micros) : m_micros(micros) { }
    qint64 m_micros = 0;
};

} // namespace backoffice
