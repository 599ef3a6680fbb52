/*
 * Runs a back-office server inside the test process and sends it real HTTP requests. The fixture
 * owns the server and turns load and listen failures into text that a test can check. On the
 * client side, the verb helpers all go through one send, which starts the request and then blocks
 * in syncWait until a small coroutine has copied the reply into a plain result.
 */
#include "support/backoffice_fixture.h"

#include "support/sync_wait.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vn::test {

BackofficeFixture::BackofficeFixture(backoffice::Options options)
    : m_server(std::make_unique<backoffice::Server>(std::move(options)))
{
    // Port 0 lets the system pick a free port. After a failed load the server is never told to
    // listen, which is why problem() looks at the load error first.
    if (m_server->loadError().isEmpty())
        m_server->listen(0);
}

QString BackofficeFixture::problem() const
{
    if (!m_server->loadError().isEmpty())
        return m_server->loadError();
    return m_server->isListening() ? QString() : QStringLiteral("the back-office is not listening");
}

QString BackofficeFixture::reset()
{
    m_server->reset();
    return problem();
}

QString BackofficeFixture::token(const QString &usuario)
{
    return m_server->issueToken(usuario);
}

backoffice::Json HttpResult::json() const
{
    // The false turns exceptions off, so an error page or an empty body gives a discarded value to
    // check instead of a throw in the test.
    return backoffice::Json::parse(body.toStdString(), nullptr, false);
}

HttpResult HttpClient::send(const QByteArray &method, const QString &path, const QByteArray &body,
    const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    // Redirects are not followed, so a test sees the 3xx status itself.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // An empty token means "use the one from setToken", so once that is set, passing an empty
    // string does not send the request without a token.
    const QString bearer = token.isEmpty() ? m_token : token;
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
    // These come after the bearer line because setRawHeader replaces an earlier value: an
    // Authorization header given by the caller wins.
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    QNetworkReply *reply = m_manager.sendCustomRequest(request, method, body);
    // The reply is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
    // while captures stay in the lambda object.
    auto wait = [](QNetworkReply *r) -> QCoro::Task<HttpResult> {
        co_await r;
        HttpResult result;
        // Without an HTTP response the attribute is an invalid QVariant, and toInt() makes that 0.
        result.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = r->readAll();
        result.contentType = r->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r->deleteLater();
        co_return result;
    };
    return syncWait(wait(reply), 20000);
}

HttpResult HttpClient::post(const QString &path, const backoffice::Json &body, const QString &token)
{
    return send("POST", path, QByteArray::fromStdString(body.dump()), token,
        { { "Content-Type", "application/json" } });
}

HttpResult HttpClient::put(const QString &path, const backoffice::Json &body, const QString &token)
{
    return send("PUT", path, QByteArray::fromStdString(body.dump()), token,
        { { "Content-Type", "application/json" } });
}

} // namespace vn::test
