#pragma once

class QWidget;

namespace vn {

// The application root's objects, for code that has no widget of its own to start from
// (controllers, repositories, dialog helpers). Each is null while no application root exists.

class FloatingLayer;
class Navigator;
class RouteObserver;
class SnackbarHost;

// The application root makes itself the one these answer for, and lets go when it goes.
void setRootObjects(
    const QWidget *owner, FloatingLayer *layer, Navigator *navigator, SnackbarHost *snackbars);
void clearRootObjects(const QWidget *owner);

FloatingLayer *rootFloatingLayer();

// The root navigator.
vn::Navigator *kGlobalKeyNavigator();
// The root snackbar host.
vn::SnackbarHost *kSnackbarKey();
// Observer of the root navigator's routes (always there; nothing listens to it yet).
vn::RouteObserver &routeObserver();

} // namespace vn
