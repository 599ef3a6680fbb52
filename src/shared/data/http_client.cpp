#include "shared/data/http_client.h"

#include "shared/core/installation_settings.h"
#include "shared/core/loop_waits.h"

#include <QAbstractNetworkCache>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <climits>

namespace vn {

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The address without its query: query values may carry personal data.
QString shownAddress(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery).toString();
}

QString errorText(
    const QString &method, const QString &url, std::optional<int> status, const QString &reason)
{
    const QString where = shownAddress(url);
    if (status)
        return QStringLiteral("HttpError [bad response]: %1 %2 -> status %3")
            .arg(method, where, QString::number(*status));
    return QStringLiteral("HttpError [no reply]: %1 %2 -> %3").arg(method, where, reason);
}

// Aborts the reply when it has not finished within `limit` (never for 0); the flag tells that it
// did. The limit covers the whole reply, so one that trickles in ends as well.
std::shared_ptr<bool> abortAfter(QNetworkReply *reply, std::chrono::milliseconds limit)
{
    auto expired = std::make_shared<bool>(false);
    if (limit.count() <= 0)
        return expired;
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, expired] {
        *expired = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(std::min(limit, std::chrono::milliseconds(INT_MAX)));
    return expired;
}

HttpReplyRefused refusal(const QString &why, const QString &method, const QString &url)
{
    return HttpReplyRefused(
        QStringLiteral("Resposta recusada (%1): %2 %3").arg(why, method, shownAddress(url)));
}

QString timeoutReason(std::chrono::milliseconds limit)
{
    return QStringLiteral("no reply within %1 s").arg(double(limit.count()) / 1000.0);
}

} // namespace

HttpError::HttpError(QString method, QString url, std::optional<int> status,
    std::optional<Json> body, QString reason)
    : TechnicalError(errorText(method, url, status, reason)),
      m_url(std::move(url)),
      m_status(status),
      m_body(std::move(body))
{ }

QString jsonTextForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString shownText(const QString &text)
{
    if (text.size() <= kMaxShownReplyChars)
        return text;
    return text.left(kMaxShownReplyChars) + QStringLiteral("… (%1 caracteres)").arg(text.size());
}

QString shownTextForm(const Json &value)
{
    return shownText(jsonTextForm(value));
}

HttpClient::HttpClient(QString baseUrl)
    : m_baseUrl(std::move(baseUrl)), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setTransferTimeout(0);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

void HttpClient::setCache(QAbstractNetworkCache *cache)
{
    m_manager->setCache(cache);
}

QAbstractNetworkCache *HttpClient::cache() const
{
    return m_manager->cache();
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

Json HttpClient::decodeBody(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    if (std::optional<Json> parsed = json::parseIfJson(bytes))
        return std::move(*parsed);
    return Json(bytes.toStdString());
}

QCoro::Task<HttpReply> HttpClient::send(QByteArray method, QString url, std::optional<Json> body)
{
    // A client replaced in the registry stays alive until its replies have finished.
    const auto keepAlive = weak_from_this().lock();
    HttpRequest req = prepare(std::move(method), std::move(url));
    req.body = std::move(body);

    for (const auto &interceptor : m_interceptors)
        co_await interceptor->onRequest(req);

    QByteArray payload;
    if (req.body) {
        payload = QByteArray::fromStdString(req.body->dump());
        if (!req.request.hasRawHeader("Content-Type"))
            req.request.setRawHeader("Content-Type", "application/json");
    }

    Exchange got = co_await exchange(req, std::move(payload));
    const QString methodName = QString::fromLatin1(req.method);
    const bool success = got.succeeded();
    Json decoded;
    if (!got.refusal && got.status) {
        try {
            // The body of a failed reply is always text: an empty one is "", not null.
            decoded = got.bytes.isEmpty() && !success ? Json("") : decodeBody(got.bytes);
        } catch (const JsonLimitError &e) {
            got.refusal = e.text();
        }
    }
    got.bytes.clear();

    if (got.refusal) {
        const HttpReplyRefused refused = refusal(*got.refusal, methodName, req.url);
        for (const auto &interceptor : m_interceptors)
            co_await interceptor->onError(refused);
        throw refused;
    }
    if (success)
        co_return HttpReply { *got.status, std::move(decoded) };

    std::optional<Json> errorBody;
    if (got.status)
        errorBody = std::move(decoded);
    const HttpError error(methodName, req.url, got.status, std::move(errorBody), got.reason);
    for (const auto &interceptor : m_interceptors)
        co_await interceptor->onError(error);
    throw error;
}

QCoro::Task<QByteArray> HttpClient::getBytes(QString url)
{
    const auto keepAlive = weak_from_this().lock();
    HttpRequest req = prepare("GET", std::move(url));
    req.request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    Exchange got = co_await exchange(req, {});
    const QString methodName = QString::fromLatin1(req.method);
    if (got.refusal)
        throw refusal(*got.refusal, methodName, req.url);
    if (got.succeeded())
        co_return std::move(got.bytes);
    throw HttpError(methodName, req.url, got.status, std::nullopt, got.reason);
}

HttpRequest HttpClient::prepare(QByteArray method, QString url) const
{
    HttpRequest req;
    req.method = std::move(method);
    req.url = m_baseUrl.isEmpty() ? url : m_baseUrl + url;
    // A flow woken as the application ends fails at once: no request starts on a network layer
    // that is being taken down.
    if (ParkedWork::ending())
        throw HttpError(QString::fromLatin1(req.method), req.url, std::nullopt, std::nullopt,
            QStringLiteral("the application is ending"));
    req.request = QNetworkRequest(QUrl(req.url));
    req.request.setTransferTimeout(0);
    return req;
}

QCoro::Task<HttpClient::Exchange> HttpClient::exchange(const HttpRequest &req, QByteArray payload)
{
    // Redirects within the origin are followed here, each as a request of its own under the same
    // limits, all within one time-out: the network layer's own following forgets the read
    // buffer's limit for the request that follows. Another redirect is the reply.
    QNetworkRequest request = req.request;
    QByteArray method = req.method;
    const QUrl origin = request.url();
    const std::chrono::milliseconds timeout = InstallationSettings::current().requestTimeout;
    const auto started = std::chrono::steady_clock::now();
    for (int hops = 0;; ++hops) {
        std::chrono::milliseconds left = timeout;
        if (timeout.count() > 0) {
            left -= std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            left = std::max(left, std::chrono::milliseconds(1));
        }
        Exchange got = co_await hop(request, method, payload, left);
        if (got.timedOut)
            got.reason = timeoutReason(timeout);
        if (!got.location || !sameOrigin(origin, *got.location)
            || hops >= request.maximumRedirectsAllowed())
            co_return got;
        request.setUrl(*got.location);
        // As browsers do: only 307 and 308 repeat the method and its body.
        if (got.status != 307 && got.status != 308 && method != "HEAD") {
            method = "GET";
            payload.clear();
        }
    }
}

QCoro::Task<HttpClient::Exchange> HttpClient::hop(QNetworkRequest request, QByteArray method,
    QByteArray payload, std::chrono::milliseconds timeout)
{
    const auto keepAlive = weak_from_this().lock();
    // A GET without a body goes as one: the cache answers only those.
    QNetworkReply *raw = method == "GET" && payload.isEmpty()
        ? m_manager->get(request)
        : m_manager->sendCustomRequest(request, method, payload);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });
    // The body is collected here as it arrives, with the network buffer held small, so a body
    // announced or grown past the limit is cut off at once: memory stays bounded whatever the
    // server sends.
    auto collected = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = m_maxReplyBytes;
    raw->setReadBufferSize(kReadBufferBytes);
    // The network layer starts a request with an upload device (all but a GET here) on the loop's
    // next turn and forgets a read buffer set before then: without it set once more, the body of
    // a fast sender piles up unread, past the limit, before readyRead reports it.
    QMetaObject::invokeMethod(
        raw, [raw] { raw->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
    const auto refuse = [raw, tooLarge] {
        *tooLarge = true;
        raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, limit, tooLarge, refuse] {
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (!*tooLarge && announced.isValid() && announced.toLongLong() > limit)
            refuse();
    });
    QObject::connect(
        raw, &QNetworkReply::readyRead, raw, [raw, limit, tooLarge, collected, refuse] {
            if (*tooLarge)
                return;
            if (collected->size() + raw->bytesAvailable() > limit) {
                refuse();
                return;
            }
            *collected += raw->readAll();
        });

    const std::shared_ptr<bool> timedOut = abortAfter(raw, timeout);
    // An application that ends first cancels the request: its flow fails and ends.
    // The abort resumes this flow at once, which may end it and free the last owner of this
    // client: the wake holds the client (and so the reply's manager) until the abort returns.
    const ParkedWork::Ticket ending
        = ParkedWork::park([reply = QPointer<QNetworkReply>(raw), keepAlive] {
              if (reply)
                  reply->abort();
          });

    co_await raw;
    ParkedWork::unpark(ending);

    Exchange got;
    if (*tooLarge)
        got.refusal = QStringLiteral("resposta maior que %1 MB").arg(limit / (1024 * 1024));
    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    got.bytes = *collected + (raw->isOpen() ? raw->readAll() : QByteArray());
    collected->clear();
    // A reply cut off, by the time-out or by the peer after its 2xx head, counts as none. The
    // network layer may end a reply closed by its peer without an error, short of the length its
    // head announced (an uncompressed body only: a compressed one arrives at another length).
    const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
    const bool shortBody = announced.isValid() && method != "HEAD"
        && !raw->hasRawHeader("Content-Encoding") && got.bytes.size() < announced.toLongLong();
    const bool cutOff = *timedOut
        || (statusAttr.isValid() && statusAttr.toInt() / 100 == 2
            && (raw->error() != QNetworkReply::NoError || shortBody));
    if (statusAttr.isValid() && !cutOff)
        got.status = statusAttr.toInt();
    const QVariant target = raw->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (got.status && *got.status / 100 == 3 && target.isValid())
        got.location = request.url().resolved(target.toUrl());
    got.timedOut = *timedOut;
    got.complete = raw->error() == QNetworkReply::NoError;
    got.reason = raw->error() == QNetworkReply::NoError && shortBody
        ? QStringLiteral("reply cut off after %1 of %2 bytes")
              .arg(got.bytes.size())
              .arg(announced.toLongLong())
        : raw->errorString();
    co_return got;
}

} // namespace vn
