#pragma once

#include "app/core/navigator.h"

#include <QHash>
#include <QString>

// The root navigator's page table: route text ("/login/") to the builder of its page.
const QHash<QString, vn::PageBuilder> &routes();
