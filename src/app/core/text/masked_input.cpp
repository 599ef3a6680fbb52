/*
 * Formats masked input in two ways. ReverseMask splits its pattern into slots and fills them from
 * the right, for amounts; DigitPatternFormatter lays digits from the left into the first pattern
 * that holds them. Both reduce the edited text to its digits and rebuild it on each edit, using
 * the old value only to recognise deletions or a full field. Amount and money masks copy the
 * runtime settings when created, so a later change needs a new mask, while the cpfCnpjMask() and
 * phoneMask() formatters are shared and created once.
 */
#include "app/core/text/masked_input.h"

#include "app/core/storage/runtime_settings.h"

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
        // A "+" counts as a repeat only straight after a single digit slot; elsewhere it is a
        // literal. "9+,99" gives a repeating slot, a comma and two digit slots.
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
    // A repeating slot needs at least one digit, so "9+,99" has a minimum of three.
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
    if (digits.isEmpty() || (onlyZeros && newText.size() < oldText.size()))
        return {};
    // Placeholders written by the last edit come back as leading zeros and must go before new ones
    // are counted: typing 3 after "0,05" gives the digits "0053", then "53", and the result
    // "0,53".
    digits = digits.mid(firstNonZero);
    const qsizetype missing = std::max<qsizetype>(0, minDigits - digits.size());
    // The cap can leave slots unfilled: with "9+,99", "5" becomes "0,05" when three placeholders
    // are allowed but only "05" when one is.
    digits.prepend(
        QString(std::min<qsizetype>(missing, std::max(0, maxPlaceholders)), placeholder));

    // Right to left: each digit slot takes the last digit left; a repeating slot takes all the
    // rest; a literal is written only between digits.
    QString out;
    qsizetype next = digits.size(); // digits[0, next) are still to place
    bool wroteDigit = false;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const Slot &s = parts.at(i);
        if (s.kind == Slot::Literal) {
            // Needs a digit already written on its right and one left for its left side, so no
            // separator starts or ends the text.
            if (wroteDigit && next > 0)
                out.prepend(s.literal);
            continue;
        }
        if (next == 0)
            break;
        if (s.kind == Slot::Repeat) {
            // Takes all the digits left, so the loop ends at the next slot that wants one and
            // anything further left in the pattern stays unwritten.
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
    if (!decimal)
        return std::make_shared<MaskTextInputFormatter>(
            ReverseMask { QStringLiteral("9+"), QLatin1Char('0'), 1 });
    const RuntimeSettings &settings = runtimeSettings();
    return std::make_shared<MaskTextInputFormatter>(ReverseMask {
        settings.amountDecimalsMask(), QLatin1Char('0'), settings.casasDecimaisQuantidade + 2 });
}

TextInputFormatterPtr moneyMask()
{
    const RuntimeSettings &settings = runtimeSettings();
    return std::make_shared<MaskTextInputFormatter>(ReverseMask {
        settings.valueDecimalsMask(), QLatin1Char('0'), settings.casasDecimaisValor + 1 });
}

} // namespace vn

namespace vn {

namespace {

QString digitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

int digitCount(QStringView text)
{
    return int(digitsOf(text).size());
}

int patternDigits(const QString &pattern)
{
    return int(pattern.count(u'9'));
}

// The offset in `text` just after its n-th digit (0 for none).
int offsetAfterDigits(const QString &text, int n)
{
    // The offset falls before any separator that follows the digit: in "123.4" three digits give
    // 3, not 4. With fewer than n digits the end of the text is returned.
    if (n <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) >= u'0' && text.at(i) <= u'9' && ++seen == n)
            return int(i + 1);
    }
    return int(text.size());
}

} // namespace

DigitPatternFormatter::DigitPatternFormatter(QStringList patterns) : m_patterns(std::move(patterns))
{ }

int DigitPatternFormatter::maxDigits() const
{
    // Relies on the last pattern being the longest, the order the constructor asks for.
    return m_patterns.isEmpty() ? 0 : patternDigits(m_patterns.last());
}

QString DigitPatternFormatter::format(const QString &digits) const
{
    const QString used = digits.left(maxDigits());
    QString pattern;
    for (const QString &p : m_patterns) {
        pattern = p;
        if (patternDigits(p) >= used.size())
            break;
    }
    QString out;
    qsizetype next = 0;
    for (const QChar c : std::as_const(pattern)) {
        // Stopping here leaves out separators with no digit after them: "123" in "999.999.999-99"
        // stays "123".
        if (next == used.size())
            break;
        out.append(c == u'9' ? used.at(next++) : c);
    }
    return out;
}

TextEditingValue DigitPatternFormatter::formatEditUpdate(
    const TextEditingValue &oldValue, const TextEditingValue &newValue) const
{
    const QString oldDigits = digitsOf(oldValue.text);
    QString digits = digitsOf(newValue.text);
    const int caretAt
        = newValue.selection.isValid() ? newValue.selection.extent : int(newValue.text.size());
    // The caret is tracked as a number of digits, not characters, because the separators before it
    // can change when the text is rebuilt.
    int caretDigits = digitCount(QStringView(newValue.text).left(caretAt));

    // Only a separator went: take the digit beside it as well, or the field would not shrink.
    if (newValue.text.size() < oldValue.text.size() && digits == oldDigits) {
        // A caret that has not moved means a forward delete, which takes the digit after it;
        // otherwise the digit before goes. Backspacing the point of "123.4" leaves three digits
        // before the caret, so index 2 is removed and "124" remains with the caret after the 2.
        const bool forward = oldValue.selection.isValid() && oldValue.selection.isCollapsed()
            && oldValue.selection.extent == caretAt;
        const int at = forward ? caretDigits : caretDigits - 1;
        if (at >= 0 && at < digits.size()) {
            digits.remove(at, 1);
            caretDigits = at;
        }
    }
    if (digits.size() > maxDigits()) {
        // A field with room left accepts a long paste and cuts it to the maximum instead.
        if (oldDigits.size() >= maxDigits())
            return oldValue; // full already: the digit typed is refused
        digits.truncate(maxDigits());
        caretDigits = std::min(caretDigits, maxDigits());
    }
    const QString text = format(digits);
    const int caret
        = caretDigits >= digits.size() ? int(text.size()) : offsetAfterDigits(text, caretDigits);
    return { text, TextSelection::collapsed(caret) };
}

TextInputFormatterPtr cpfCnpjMask()
{
    // Up to 11 digits use the first pattern; the twelfth switches the whole text to the second.
    static const TextInputFormatterPtr mask = std::make_shared<DigitPatternFormatter>(
        QStringList { QStringLiteral("999.999.999-99"), QStringLiteral("99.999.999/9999-99") });
    return mask;
}

TextInputFormatterPtr phoneMask()
{
    static const TextInputFormatterPtr mask = std::make_shared<DigitPatternFormatter>(
        QStringList { QStringLiteral("(99) 9999-9999"), QStringLiteral("(99) 9.9999-9999") });
    return mask;
}

} // namespace vn
