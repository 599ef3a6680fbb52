#pragma once

#include <QString>
#include <QStringView>

namespace vn {

// Check digits of the Brazilian taxpayer numbers. Both strip every non-digit first, so formatted
// input ("529.982.247-25") validates like its digits.
class CPFValidator
{
public:
    // 11 digits, not all alike, not 12345678909, with both check digits right.
    static bool isValid(QStringView text);
};

class CNPJValidator
{
public:
    // 14 digits, not all alike, with both check digits right.
    static bool isValid(QStringView text);
    // The text with every character that is not a decimal digit removed.
    static QString strip(QStringView text);
};

} // namespace vn
