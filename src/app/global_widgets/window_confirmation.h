#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace vn {

// Texts of a window confirmation: the cancel action is always "CANCELAR".
struct WindowConfirmation
{
    QString title;
    QString message;
    QString confirmLabel;
};

// Shows a window confirmation on the root navigator: not dismissed by a click outside, corners of
// radius 8, "CANCELAR" (#FFA115) answers false, the confirm action (#FC2E2E) true, Escape false.
// Nothing at once when there is no root navigator. The close guard's confirmation.
QCoro::Task<std::optional<bool>> showWindowConfirmation(WindowConfirmation texts);

} // namespace vn
