/*
 * Sends server calls and returns the part of the JSON reply the caller asked for. The verb methods
 * all go through send(), which picks a client by URL, awaits the reply and cuts out the value
 * under the key. Failures are logged with the URL and rethrown, so callers still have to handle
 * them.
 */
#include "shared/data/app_client_provider.h"

#include <QDebug>

namespace vn {

AppClientProvider::AppClientProvider(
    std::shared_ptr<vn::HttpClient> configured, std::shared_ptr<vn::HttpClient> bare)
    : m_configured(std::move(configured)), m_bare(std::move(bare))
{ }

std::shared_ptr<vn::HttpClient> AppClientProvider::clientFor(const QString &url) const
{
    return url.startsWith(QLatin1String("http")) ? m_bare : m_configured;
}

vn::Json AppClientProvider::_exportObjectData(const vn::Json &body, const QString &key)
{
    // With the key "data", {"data": [1]} gives [1], and an empty key gives the whole body. A key
    // that is present but holds null returns null rather than throwing.
    if (key.isEmpty())
        return body;
    const std::string k = key.toStdString();
    if (body.is_object() && body.contains(k))
        return body.at(k);
    throw vn::TypeError(
        QStringLiteral("[_exportObjectData] >> cant export ") + vn::shownTextForm(body));
}

QCoro::Task<vn::Json> AppClientProvider::send(
    QByteArray method, QString url, std::optional<vn::Json> data, QString key, bool ignore)
{
    const auto client = clientFor(url);
    try {
        const vn::HttpReply reply = co_await client->send(method, url, std::move(data));
        if (method == "GET") {
            // Only GET checks the status here. The error thrown lands in the vn::Error handler
            // below, which logs it again with the URL.
            if (reply.status != 200) {
                const QString text
                    = QStringLiteral("invalid status ") + QString::number(reply.status);
                qDebug().noquote() << QStringLiteral("[AppClient]>> ") + text;
                throw vn::StateError(text);
            }
            co_return _exportObjectData(reply.body, key);
        }
        // These calls return null JSON without looking at the body, so a reply lacking the key
        // cannot fail them.
        if (method == "DELETE" || ignore)
            co_return vn::Json();
        co_return _exportObjectData(reply.body, key);
    } catch (const vn::Error &e) {
        qDebug().noquote() << QStringLiteral("[AppClient]>> ") + url + QLatin1Char('\n') + e.text();
        throw;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[AppClient]>> ") + url + QLatin1Char('\n')
                + QString::fromUtf8(e.what());
        throw;
    }
}

QCoro::Task<vn::Json> AppClientProvider::get(QString url, QString key)
{
    return send("GET", std::move(url), std::nullopt, std::move(key), false);
}

QCoro::Task<vn::Json> AppClientProvider::post(
    QString url, std::optional<vn::Json> data, QString key, bool ignore)
{
    return send("POST", std::move(url), std::move(data), std::move(key), ignore);
}

QCoro::Task<vn::Json> AppClientProvider::put(
    QString url, std::optional<vn::Json> data, QString key, bool ignore)
{
    return send("PUT", std::move(url), std::move(data), std::move(key), ignore);
}

QCoro::Task<vn::Json> AppClientProvider::delete_(QString url)
{
    return send("DELETE", std::move(url), std::nullopt, QString(), true);
}

} // namespace vn
