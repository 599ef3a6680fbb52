#pragma once

#include "app/core/navigation/navigator.h"

#include <QHash>
#include <QString>

namespace vn {

// The root navigator's page table: route text ("/login/") to the builder of its page.
const QHash<QString, vn::PageBuilder> &routes();

// Starts what the page of `route` asks the server for as it opens, ahead of building it, for the
// first page of a start (the login page's companies); nothing for the other pages.
void prefetchRoute(const QString &route);

} // namespace vn
