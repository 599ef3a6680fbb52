#pragma once

#include "shared/data/http_client.h"

#include <memory>

namespace vn {

class APIAuthenticator;

// The configured client's interceptor: JSON content type and bearer token on every request; the
// stored token is dropped whenever a request fails.
class APIClientInterceptors : public vn::HttpInterceptor
{
public:
    explicit APIClientInterceptors(std::shared_ptr<APIAuthenticator> authenticator);

    QCoro::Task<void> onRequest(vn::HttpRequest &request) override;
    QCoro::Task<void> onError(const vn::Error &error) override;

    const std::shared_ptr<APIAuthenticator> &authenticator() const { return m_authenticator; }

private:
    std::shared_ptr<APIAuthenticator> m_authenticator;
};

} // namespace vn
