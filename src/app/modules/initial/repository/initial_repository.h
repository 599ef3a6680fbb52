#pragma once

#include <QCoro/QCoroTask>

namespace vn {

// The first start's server calls.
class InitialRepository
{
public:
    InitialRepository() = delete;

    // Whether the supervisor account of the installation settings can authenticate against the
    // stored server: POST <ClientKeys.baseUrl>/autenticar with {"usuario", "senha", "conta"}
    // through the bare client (an absolute address: no token, no interceptor), the reply not read.
    // Never fails: every failure reads as false.
    static QCoro::Task<bool> testConnection();
};

} // namespace vn
