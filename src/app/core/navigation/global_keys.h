#pragma once

namespace vn {

// The application root's objects, for code that has no widget of its own to start from
// (controllers, repositories, dialog helpers). Each is null while no AppWidget exists.

class FloatingLayer;
class Navigator;
class RouteObserver;
class SnackbarHost;

FloatingLayer *rootFloatingLayer();

// The root navigator.
vn::Navigator *kGlobalKeyNavigator();
// The root snackbar host.
vn::SnackbarHost *kSnackbarKey();
// Observer of the root navigator's routes (always there; nothing listens to it yet).
vn::RouteObserver &routeObserver();

} // namespace vn
