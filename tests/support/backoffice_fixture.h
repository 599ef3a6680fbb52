#pragma once

#include "backoffice/server.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>

#include <memory>

namespace vn::test {

// An in-process back-office listening on 127.0.0.1 on a free port, seeded with the demo seed
// (or the options given).
class BackofficeFixture
{
public:
    explicit BackofficeFixture(backoffice::Options options = {});

    backoffice::Server &server() { return *m_server; }
    // Empty when seed data loaded and the server listens; otherwise what went wrong.
    QString problem() const;
    // Back to seed data (data, switches, hooks); the problem(), empty when all is well.
    QString reset();
    QString baseUrl() const { return m_server->baseUrl(); }
    // A valid token for that login, as /autenticar would give it.
    QString token(const QString &usuario = QStringLiteral("supervisor"));

private:
    std::unique_ptr<backoffice::Server> m_server;
};

// What a plain HTTP request got back.
struct HttpResult
{
    int status = 0; // 0: no reply (connection dropped or refused)
    QByteArray body;
    QByteArray contentType;
    backoffice::Json json() const; // discarded when the body is not JSON
};

// Sends requests the way a test needs them (exact bytes, chosen headers) and waits for the reply.
class HttpClient
{
public:
    explicit HttpClient(QString baseUrl) : m_baseUrl(std::move(baseUrl)) { }

    // The token sent when a request names none.
    void setToken(const QString &token) { m_token = token; }

    // path is appended to the base URL as is; a bearer token is sent when one is given (or set).
    HttpResult send(const QByteArray &method, const QString &path, const QByteArray &body = {},
        const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    HttpResult get(const QString &path, const QString &token = {})
    {
        return send("GET", path, {}, token);
    }
    HttpResult post(const QString &path, const backoffice::Json &body, const QString &token = {});
    HttpResult put(const QString &path, const backoffice::Json &body, const QString &token = {});
    HttpResult del(const QString &path, const QString &token = {})
    {
        return send("DELETE", path, {}, token);
    }

private:
    QString m_baseUrl;
    QString m_token;
    QNetworkAccessManager m_manager;
};

} // namespace vn::test
