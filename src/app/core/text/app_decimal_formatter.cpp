/*
 * Tests the text of a decimal field against one anchored pattern.
 */
#include "app/core/text/app_decimal_formatter.h"

#include <QRegularExpression>

namespace vn {

bool isDecimalInput(const QString &text)
{
    // Both digit runs may be empty, so a lone separator passes too.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*[.,]?[0-9]*$"));
    return pattern.match(text).hasMatch();
}

} // namespace vn
