#pragma once

#include <QString>

namespace vn {

// A text as the value of a query parameter: every character outside the unreserved set
// (letters, digits, "-", ".", "_", "~") percent-encoded as UTF-8, "&", "=", "+" and "#" included,
// so the text cannot add parameters or change the path. Numbers go in with QString::number.
QString queryValue(const QString &text);

} // namespace vn
