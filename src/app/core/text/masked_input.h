#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace vn {

// A masked text input that fills from the right, as amounts are typed: each digit typed goes in
// at the end and the ones before move left through the mask. In the pattern "9" is one digit, "+"
// lets the digit before it repeat, and any other character is written as it is ("9+,99": any
// number of whole digits, a comma and two decimals).
struct ReverseMask
{
    QString pattern;
    QChar placeholder = QLatin1Char('0'); // fills the digits not typed yet
    int maxPlaceholders = 1; // at most this many placeholders are written

    // The text for an edit that turned `oldText` into `newText`: the digits of the new text (other
    // characters are dropped), without leading zeros, filled from the right into the pattern, with
    // placeholders for the missing ones ("5" gives "0,05", "123" gives "1,23"). No digits give an
    // empty text; so does an edit that leaves only zeros after deleting, so that backspacing
    // empties the field instead of sticking at "0,00". A literal with no digit after it is left out
    // ("9+," keeps whole numbers only).
    QString format(const QString &oldText, const QString &newText) const;
};

// The reverse-filling mask as an input formatter: the result has the caret at its end.
class MaskTextInputFormatter : public TextInputFormatter
{
public:
    explicit MaskTextInputFormatter(ReverseMask mask) : m_mask(std::move(mask)) { }
    const ReverseMask &mask() const { return m_mask; }
    TextEditingValue formatEditUpdate(
        const TextEditingValue &oldValue, const TextEditingValue &newValue) const override;

private:
    ReverseMask m_mask;
};

// The mask of an amount field: the quantity mask of runtimeSettings() ("9+," and one 9 per quantity
// decimal, at most decimals + 2 placeholders) with `decimal`, else whole numbers ("9+", 1).
TextInputFormatterPtr amountMask(bool decimal);
// The mask of a money field: "9+," and one 9 per money decimal, at most decimals + 1
// placeholders ("5" gives "0,05" with two decimals).
TextInputFormatterPtr moneyMask();

} // namespace vn

namespace vn {

// A masked text input for digits typed from the left, with a choice of patterns by the number of
// digits: the first pattern that holds them all is used, so a field switches to a longer pattern
// when a further digit arrives and back when digits are deleted. In a pattern "9" is one digit
// and any other character is written as it is, once a digit follows it ("999.999.999-99": "1234"
// shows "123.4"). Characters other than digits are dropped; a digit beyond the longest pattern is
// refused. Deleting a separator deletes the digit next to it.
class DigitPatternFormatter : public TextInputFormatter
{
public:
    // Patterns from the fewest digits to the most.
    explicit DigitPatternFormatter(QStringList patterns);

    const QStringList &patterns() const { return m_patterns; }
    int maxDigits() const;
    // The digits laid into the pattern that fits them (at most maxDigits() are used).
    QString format(const QString &digits) const;

    TextEditingValue formatEditUpdate(
        const TextEditingValue &oldValue, const TextEditingValue &newValue) const override;

private:
    QStringList m_patterns;
};

// "999.999.999-99" (CPF, 11 digits) and "99.999.999/9999-99" (CNPJ, 14 digits).
TextInputFormatterPtr cpfCnpjMask();
// "(99) 9999-9999" (10 digits) and "(99) 9.9999-9999" (11 digits).
TextInputFormatterPtr phoneMask();

} // namespace vn
