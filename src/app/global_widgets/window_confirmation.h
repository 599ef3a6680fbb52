#pragma once

#include "app/core/startup/my_window_listener.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace vn {

// Shows a window confirmation on the root navigator: not dismissed by a click outside, corners of
// radius 8, "CANCELAR" (#FFA115) answers false, the confirm action (#FC2E2E) true, Escape false.
// Nothing at once when there is no root navigator. The close guard's confirmation.
QCoro::Task<std::optional<bool>> showWindowConfirmation(WindowConfirmation texts);

} // namespace vn
