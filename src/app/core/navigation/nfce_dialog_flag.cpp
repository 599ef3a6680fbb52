/*
 * Holds one route for the whole program in a weak pointer and hands it out only while it is on its
 * navigator's stack.
 */
#include "app/core/navigation/nfce_dialog_flag.h"

#include "app/core/navigation/route.h"

#include <QPointer>

namespace vn {

namespace {
QPointer<Route> &registeredRoute()
{
    static QPointer<Route> route;
    return route;
}
} // namespace

void setNfceDialogRoute(Route *route)
{
    registeredRoute() = route;
}

Route *nfceDialogRoute()
{
    Route *route = registeredRoute();
    return route && route->isActive() ? route : nullptr;
}

} // namespace vn
