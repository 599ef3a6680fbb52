#pragma once

#include "backoffice/shapes.h"

#include <QByteArray>

namespace backoffice {

// A product picture drawn from its seed entry {"guid", "formato": "jpeg"|"png", "cor", "texto"}:
// the encoded bytes, and their content type in contentType.
QByteArray drawProductImage(const Json &picture, QByteArray *contentType);

} // namespace backoffice
