#pragma once

#include "app/core/navigation/navigator.h"

#include <QHash>
#include <QString>

namespace vn {

// The root navigator's page table: route text ("/login/") to the builder of its page.
const QHash<QString, vn::PageBuilder> &routes();

} // namespace vn
