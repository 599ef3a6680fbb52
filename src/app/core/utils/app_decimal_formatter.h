#pragma once

#include <QString>

namespace vn {

// Whether a decimal field accepts the text: digits 0 to 9 with at most one separator, a point or a
// comma, anywhere ("12,5", ",5", "12.", ""), and nothing else.
bool isDecimalInput(const QString &text);

} // namespace vn
