#pragma once

#include <QCoro/QCoroTask>

namespace vn {

// Builds the server access from the stored server address and registers it in the service registry.
struct AppBinds
{
    // Yields whether the terminal is configured (Keys::configured). Without a stored server address
    // nothing is built or registered; a second run replaces what an earlier run registered.
    static QCoro::Task<bool> initialize();
};

} // namespace vn
