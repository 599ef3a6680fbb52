#pragma once

#include "shared/data/http_client.h"

#include <memory>

namespace vn {

// The client wrapper every server call goes through: the configured client (base address and
// interceptor) for paths, and a bare client for absolute URLs.
class AppClientProvider
{
public:
    AppClientProvider(
        std::shared_ptr<vn::HttpClient> configured, std::shared_ptr<vn::HttpClient> bare);

    QCoro::Task<vn::Json> get(QString url, QString key);
    QCoro::Task<vn::Json> post(QString url, std::optional<vn::Json> data, QString key, bool ignore);
    QCoro::Task<vn::Json> put(QString url, std::optional<vn::Json> data, QString key, bool ignore);
    // NOLINTNEXTLINE(readability-identifier-naming): the HTTP verb; delete is a keyword
    QCoro::Task<vn::Json> delete_(QString url);

    static vn::Json _exportObjectData(const vn::Json &body, const QString &key);

    const std::shared_ptr<vn::HttpClient> &configuredClient() const { return m_configured; }
    const std::shared_ptr<vn::HttpClient> &bareClient() const { return m_bare; }

private:
    std::shared_ptr<vn::HttpClient> clientFor(const QString &url) const;
    QCoro::Task<vn::Json> send(
        QByteArray method, QString url, std::optional<vn::Json> data, QString key, bool ignore);

    std::shared_ptr<vn::HttpClient> m_configured;
    std::shared_ptr<vn::HttpClient> m_bare;
};

} // namespace vn
