/*
 * Tests the stored server by posting the supervisor's login to it, and turns the outcome into true
 * or false.
 */
#include "app/modules/initial/repository/initial_repository.h"

#include "app/core/utils/end_point.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"

namespace vn {

QCoro::Task<bool> InitialRepository::testConnection()
{
    // The reads and the request share one try block, so an exception from any of them gives false;
    // reaching the line after post() is the only way to true.
    try {
        const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
        const std::optional<QString> conta = co_await ClientMemory::read(ClientKeys::conta);
        const InstallationSettings &settings = InstallationSettings::current();
        vn::Json body = vn::Json::object();
        body["usuario"] = settings.supervisorUser;
        body["senha"] = settings.supervisorPassword;
        // A missing database name is sent as JSON null, which stays distinct from an empty string.
        body["conta"] = conta ? vn::Json(*conta) : vn::Json(nullptr);
        const VRequestOptions<vn::Json> options { .body = std::move(body) };
        co_await EndPoint(baseUrl.value_or(QString()) + QStringLiteral("/autenticar"))
            .post(options);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace vn
