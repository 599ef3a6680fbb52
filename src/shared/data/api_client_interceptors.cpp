/*
 * Gives outgoing requests a JSON content type and a bearer token from the authenticator, and
 * removes the stored token after a failure, so that the next lookup has to ask the server for a
 * new one.
 */
#include "shared/data/api_client_interceptors.h"

#include "shared/data/api_authenticator.h"
#include "shared/data/client_memory.h"

#include <QDebug>

namespace vn {

APIClientInterceptors::APIClientInterceptors(std::shared_ptr<APIAuthenticator> authenticator)
    : m_authenticator(std::move(authenticator))
{ }

QCoro::Task<void> APIClientInterceptors::onRequest(vn::HttpRequest &request)
{
    request.request.setRawHeader("Content-Type", "application/json");
    // An Authorization header that is already set stays, and no token is looked up.
    if (request.request.hasRawHeader("Authorization"))
        co_return;
    const std::optional<QString> token = co_await m_authenticator->getToken();
    if (!token) {
        qDebug().noquote() << QStringLiteral(
            "[Interceptor] >> recived [null token], continue without add");
        co_return;
    }
    request.request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
}

QCoro::Task<void> APIClientInterceptors::onError(const vn::Error &)
{
    co_await ClientMemory::remove(ClientKeys::token);
}

} // namespace vn
