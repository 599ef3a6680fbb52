/*
 * Holds the application root's layer, navigator and snackbar host in one static record for code
 * that has no path to them. The getters return null before registration, after clearing and once
 * the object itself is destroyed.
 */
#include "app/core/navigation/global_keys.h"

#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"

#include <QPointer>

namespace vn {

namespace {
struct RootObjects
{
    // Only compared, never dereferenced, so it may outlive its widget.
    const QWidget *owner = nullptr;
    QPointer<FloatingLayer> layer;
    QPointer<Navigator> navigator;
    QPointer<SnackbarHost> snackbars;
};

RootObjects &root()
{
    static RootObjects objects;
    return objects;
}
} // namespace

void setRootObjects(
    const QWidget *owner, FloatingLayer *layer, Navigator *navigator, SnackbarHost *snackbars)
{
    root() = RootObjects { owner, layer, navigator, snackbars };
}

void clearRootObjects(const QWidget *owner)
{
    // A late clear by a former owner leaves the objects of its successor in place.
    if (root().owner == owner)
        root() = RootObjects {};
}

FloatingLayer *rootFloatingLayer()
{
    return root().layer;
}

vn::Navigator *kGlobalKeyNavigator()
{
    return root().navigator;
}

vn::SnackbarHost *kSnackbarKey()
{
    return root().snackbars;
}

vn::RouteObserver &routeObserver()
{
    static vn::RouteObserver observer;
    return observer;
}

} // namespace vn
