/*
 * Turns amounts, dates and names into display text. Both toMoney overloads write the number as
 * plain decimal text and hand it to formatMoney, which rounds on the digits themselves, so no
 * binary arithmetic shifts the result. The number of decimals is read from the runtime settings at
 * each call. The StringFormater helpers only cut and pad strings; they do not check that the input
 * is a date or time.
 */
#include "app/core/text/formats.h"

#include "app/core/storage/runtime_settings.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vn {

namespace {

const QLocale &brazil()
{
    // Fixed to Brazil, so the separators do not depend on the system's locale.
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

QString symbolFor(const std::optional<QString> &currencyName)
{
    if (!currencyName || *currencyName == u"BRL")
        return QStringLiteral("R$");
    return *currencyName;
}

// Adds one to a text of decimal digits ("199" gives "200", "99" gives "100").
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(char16_t(digits[i].unicode() + 1));
            return digits;
        }
        digits[i] = u'0';
    }
    // Reached when there was no digit below 9: the carry becomes a new leading digit and the text
    // grows by one.
    return u'1' + digits;
}

QString grouped(const QString &integerDigits, const QString &separator)
{
    QString text;
    const qsizetype n = integerDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in where the digits still to come are a multiple of three: "1234567"
        // gets one before index 1 and one before index 4.
        if (i > 0 && (n - i) % 3 == 0)
            text += separator;
        text += integerDigits[i];
    }
    return text;
}

} // namespace

QString formatMoney(
    QStringView decimalText, int decimals, const std::optional<QString> &currencyName)
{
    decimals = qMax(decimals, 0);
    bool negative = decimalText.startsWith(u'-');
    if (negative || decimalText.startsWith(u'+'))
        decimalText = decimalText.mid(1);
    const qsizetype point = decimalText.indexOf(u'.');
    QString integerPart = (point < 0 ? decimalText : decimalText.left(point)).toString();
    QString fraction = point < 0 ? QString() : decimalText.mid(point + 1).toString();
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");

    // Keep `decimals` digits and round half away from zero on the first dropped one.
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    if (roundUp) {
        // Both parts are incremented as one number so that a carry crosses the point: "9.995" with
        // two decimals becomes "999", then "1000", which splits into "10" and "00". Splitting from
        // the right copes with the extra digit.
        const QString all = incremented(integerPart + fraction);
        integerPart = all.left(all.size() - decimals);
        fraction = all.right(decimals);
    }
    while (integerPart.size() > 1 && integerPart.front() == u'0')
        integerPart.remove(0, 1);
    const auto isZero = [](const QString &d) {
        return std::all_of(d.cbegin(), d.cend(), [](QChar c) { return c == u'0'; });
    };
    // Tested after rounding, so "-0.004" with two decimals loses its sign as well.
    if (isZero(integerPart) && isZero(fraction))
        negative = false;

    const QLocale &locale = brazil();
    QString amount = grouped(integerPart, locale.groupSeparator());
    if (decimals > 0)
        amount += locale.decimalPoint() + fraction;
    const QString symbol = symbolFor(currencyName);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (symbol.isEmpty())
        return sign + amount;
    // The no-break space keeps the symbol and the amount on the same line.
    return sign + symbol + QChar(0x00A0) + amount;
}

QString DoubleFormater::toMoney(double value, std::optional<QString> currencyName)
{
    // Infinity and NaN have no decimal digits for formatMoney to work on, so the locale writes
    // them.
    if (!std::isfinite(value))
        return brazil().toString(value);
    // Fixed notation gets long: the largest double has 309 integer digits and the smallest ones
    // need over 320 characters, so 400 is enough. With no precision given, the shortest text that
    // reads back as the same value is written: 1.005 stays "1.005" and rounds to "1,01".
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    return vn::formatMoney(text, runtimeSettings().casasDecimaisValor, currencyName);
}

QString DoubleFormater::toMoney(vn::Decimal value, std::optional<QString> currencyName)
{
    return vn::formatMoney(value.toString(vn::Decimal::kDecimals, vn::Rounding::HalfUp, u'.'),
        runtimeSettings().casasDecimaisValor, currencyName);
}

std::optional<QString> formatMoney(const std::optional<Decimal> &value)
{
    if (!value)
        return std::nullopt;
    return DoubleFormater::toMoney(*value);
}

QString plainDecimalText(Decimal value)
{
    QString text = value.toString(Decimal::kDecimals, Rounding::HalfUp, u'.');
    // Stops at ".0" so that a whole number keeps one decimal.
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text;
}

QString StringFormater::toDate(const QString &text, const QString &separator)
{
    QStringList pieces = text.section(separator, 0, 0).split(u'-');
    std::reverse(pieces.begin(), pieces.end());
    for (QString &piece : pieces)
        piece = piece.right(2);
    return pieces.join(u'/');
}

QString StringFormater::toHour(const QString &text, const QString &separator)
{
    const QStringList pieces = text.split(separator);
    // Splitting gives at least one piece even for an empty text, so at(0) exists; an empty text
    // ends up as "00:00".
    const QStringList time = (pieces.size() >= 2 ? pieces.at(1) : pieces.at(0)).split(u':');
    const QString minutes = time.size() >= 2 ? time.at(1) : QString();
    return time.at(0).rightJustified(2, u'0') + u':' + minutes.rightJustified(2, u'0');
}

QString StringFormater::toIdString(const QString &text)
{
    // A text longer than six characters is kept whole.
    return text.rightJustified(6, u'0');
}

QString DateFormater::toDate(const QDateTime &dateTime)
{
    return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> DateFormaterNull::toDate(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime)
        return std::nullopt;
    return DateFormater::toDate(*dateTime);
}

QString abbreviateName(const QString &name)
{
    // Two spaces in a row make an empty piece, which counts towards the three.
    const QStringList pieces = name.trimmed().split(u' ');
    if (pieces.size() < 3)
        return name;
    QString firstThree = pieces.mid(0, 3).join(u' ');
    if (pieces.size() == 3)
        return firstThree;
    // The pieces between the third and the last are left out: "a b c d e" gives "a b c E.".
    return firstThree + u' ' + pieces.last().left(1).toUpper() + u'.';
}

} // namespace vn
