/*
 * Checks CPF and CNPJ numbers by computing their two check digits again. Each validator strips the
 * text, refuses a wrong length or a single repeated digit, then works out the first check digit
 * and, with that one appended, the second. The two differ in lengths and weights and share the
 * arithmetic. A valid result says nothing about whether the number was ever issued.
 */
#include "app/core/text/validators.h"

#include <algorithm>

namespace vn {

namespace {

// Needs a non-empty text for front(); both callers test the length first.
bool allAlike(const QString &digits)
{
    return std::all_of(
        digits.cbegin(), digits.cend(), [&](QChar c) { return c == digits.front(); });
}

// Mod-11 check digit of the first `count` digits with the given weight of each position.
template<typename Weight> int checkDigit(const QString &digits, int count, Weight weight)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += digits.at(i).digitValue() * weight(i);
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both map to 0. For
    // "529982247" the sum is 295, the remainder 9 and the digit 2.
    return r < 2 ? 0 : 11 - r;
}

bool checkDigitsMatch(const QString &digits, int first, int second)
{
    const int n = int(digits.size());
    return digits.at(n - 2).digitValue() == first && digits.at(n - 1).digitValue() == second;
}

} // namespace

bool CPFValidator::isValid(QStringView text)
{
    const QString digits = CNPJValidator::strip(text);
    if (digits.size() != 11 || allAlike(digits) || digits == u"12345678909")
        return false;
    // Weights 10 down to 2 over nine digits, then 11 down to 2 over ten.
    const int first = checkDigit(digits, 9, [](int i) { return 10 - i; });
    QString withFirst = digits.left(9) + QChar(char16_t(u'0' + first));
    const int second = checkDigit(withFirst, 10, [](int i) { return 11 - i; });
    return checkDigitsMatch(digits, first, second);
}

bool CNPJValidator::isValid(QStringView text)
{
    const QString digits = strip(text);
    if (digits.size() != 14 || allAlike(digits))
        return false;
    // From the right, weights 2 to 9 and then again from 2.
    const auto weightsFromRight = [](int count) {
        return [count](int i) {
            // For 12 digits the weights read 5 4 3 2 9 8 7 6 5 4 3 2 from the left.
            return (count - 1 - i) % 8 + 2;
        };
    };
    const int first = checkDigit(digits, 12, weightsFromRight(12));
    QString withFirst = digits.left(12) + QChar(char16_t(u'0' + first));
    const int second = checkDigit(withFirst, 13, weightsFromRight(13));
    return checkDigitsMatch(digits, first, second);
}

QString CNPJValidator::strip(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

} // namespace vn
