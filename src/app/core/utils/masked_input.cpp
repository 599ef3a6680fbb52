/*
 * Formats typed amounts by filling a digit pattern from the right, as on a till where new digits
 * push the others left. Each edit is reduced to its bare digits and rebuilt from the pattern, so
 * separators in the field never matter as input. amountMask picks the pattern, and the formatter
 * applies it and puts the caret at the end.
 */
#include "app/core/utils/masked_input.h"

#include "app/data/global_notifier.h"

#include <QList>

namespace vn {

namespace {

// One element of a parsed pattern; `literal` has a meaning only for the Literal kind.
struct Slot
{
    enum Kind { Digit, Repeat, Literal } kind;
    QChar literal;
};

QList<Slot> partsOf(const QString &pattern)
{
    QList<Slot> parts;
    for (const QChar c : pattern) {
        // "9+,99" becomes Repeat, the literal comma, Digit, Digit. A plus that does not directly
        // follow a digit slot is an ordinary literal.
        if (c == u'9')
            parts.append(Slot { Slot::Digit, QChar() });
        else if (c == u'+' && !parts.isEmpty() && parts.last().kind == Slot::Digit)
            parts.last().kind = Slot::Repeat;
        else
            parts.append(Slot { Slot::Literal, c });
    }
    return parts;
}

} // namespace

QString ReverseMask::format(const QString &oldText, const QString &newText) const
{
    const QList<Slot> parts = partsOf(pattern);
    qsizetype minDigits = 0;
    for (const Slot &s : parts)
        minDigits += s.kind == Slot::Literal ? 0 : 1;

    QString digits;
    for (const QChar c : newText) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    qsizetype firstNonZero = 0;
    while (firstNonZero < digits.size() && digits.at(firstNonZero) == u'0')
        ++firstNonZero;
    const bool onlyZeros = firstNonZero == digits.size();
    // Deleting from a field that leaves only zeros empties it: "0,01" cut to "0,0" gives "".
    // Without this the placeholders would come straight back and the field could not be cleared.
    if (digits.isEmpty() || (onlyZeros && newText.size() < oldText.size()))
        return {};
    // Leading zeros include placeholders from the previous edit; kept, they would pile up as
    // digits are typed.
    digits = digits.mid(firstNonZero);
    const qsizetype missing = std::max<qsizetype>(0, minDigits - digits.size());
    // With "9+,99", placeholder 0 and room for two, typing 5 leaves two slots short, so the digits
    // become "005" and the result "0,05". A negative limit counts as zero.
    digits.prepend(QString(std::min<qsizetype>(missing, std::max(0, maxPlaceholders)), placeholder));

    // Right to left: each digit slot takes the last digit left; a repeating slot takes all the
    // rest; a literal is written only between digits.
    QString out;
    qsizetype next = digits.size(); // digits[0, next) are still to place
    bool wroteDigit = false;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const Slot &s = parts.at(i);
        if (s.kind == Slot::Literal) {
            if (wroteDigit && next > 0)
                out.prepend(s.literal);
            continue;
        }
        if (next == 0)
            break;
        if (s.kind == Slot::Repeat) {
            // Takes everything still unplaced, so pattern parts further left write nothing.
            out.prepend(digits.left(next));
            next = 0;
        } else {
            out.prepend(digits.at(--next));
        }
        wroteDigit = true;
    }
    return out;
}

TextEditingValue MaskTextInputFormatter::formatEditUpdate(
    const TextEditingValue &oldValue, const TextEditingValue &newValue) const
{
    const QString text = m_mask.format(oldValue.text, newValue.text);
    return { text, TextSelection::collapsed(int(text.size())) };
}

TextInputFormatterPtr amountMask(bool decimal)
{
    // One placeholder lets a typed "0" stay as "0", while "007" becomes "7".
    if (!decimal)
        return std::make_shared<MaskTextInputFormatter>(ReverseMask { QStringLiteral("9+"), QLatin1Char('0'), 1 });
    // The settings are read when the formatter is made. A casasDecimaisQuantidade of 2 allows up
    // to four placeholders, though format adds no more than the digit slots lack.
    const GlobalNotifier &settings = globalNotifier();
    return std::make_shared<MaskTextInputFormatter>(ReverseMask {
        settings.amountDecimalsMask(), QLatin1Char('0'), settings.casasDecimaisQuantidade + 2 });
}

} // namespace vn
