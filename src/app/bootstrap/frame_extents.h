#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class QWindow;

namespace vn {

// The frame the window manager will put around `window`, a window created but not yet shown,
// maximised when `maximised`: asked of the manager before the window maps, so that its first
// layout can be at the size the manager will leave it. Nothing where the platform cannot tell (not
// X11, a manager that does not take the request, or no answer within `wait`).
std::optional<QMargins> frameExtentsBeforeShow(QWindow *window, bool maximised,
    std::chrono::milliseconds wait = std::chrono::milliseconds(50));

// Sends what the window system has been asked so far (a window's map among it) now, rather than
// when the event loop next turns. Nothing off X11.
void flushWindowSystem();

} // namespace vn
