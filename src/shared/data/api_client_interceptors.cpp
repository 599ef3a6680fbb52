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

QCoro::Task<void> APIClientInterceptors::onError(const vn::Error &error)
{
    // Only the server's refusal of the token makes it worthless. A failure of the server or of the
    // network (a 500, a reply cut off, no reply) says nothing about it: the next request keeps it.
    const auto *httpError = dynamic_cast<const vn::HttpError *>(&error);
    if (httpError && httpError->status() == 401)
        co_await ClientMemory::remove(ClientKeys::token);
}

} // namespace vn
