/*
 * Reads the stored server address and the configured flag, then builds an HTTP client with its
 * interceptor and registers it together with a provider that uses it. The result reports the flag,
 * not whether the registration took place.
 */
#include "app/core/utils/app_binds.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/service_registry.h"
#include "shared/data/api_authenticator.h"
#include "shared/data/api_client_interceptors.h"
#include "shared/data/app_client_provider.h"
#include "shared/data/client_memory.h"

namespace vn {

QCoro::Task<bool> AppBinds::initialize()
{
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const vn::BoxValue configured = co_await Memory1::read(Keys::configured);
    // A value that does not yield a bool counts as not configured.
    const bool isConfigured = configured.as<bool>().value_or(false);
    if (!baseUrl)
        co_return false;

    auto configuredClient = std::make_shared<vn::HttpClient>(*baseUrl);
    auto authenticator = std::make_shared<APIAuthenticator>();
    configuredClient->addInterceptor(std::make_shared<APIClientInterceptors>(authenticator));

    auto &registry = vn::ServiceRegistry::instance();
    // Must come before the provider is built, because the next statement fetches this client back
    // from the registry.
    registry.registerInstance<vn::HttpClient>(configuredClient);
    registry.registerInstance<AppClientProvider>(std::make_shared<AppClientProvider>(
        registry.get<vn::HttpClient>(), std::make_shared<vn::HttpClient>()));
    co_return isConfigured;
}

} // namespace vn
