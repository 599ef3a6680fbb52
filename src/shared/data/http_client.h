#pragma once

#include "shared/core/vn_error.h"
#include "shared/json/json.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QAbstractNetworkCache;

namespace vn {

// A failed request: a reply with a status outside 200..299, or no reply at all (a 2xx reply cut off
// before its end included). Carries the reply's status and decoded body, never the request's
// headers or body.
class HttpError : public TechnicalError
{
public:
    HttpError(QString method, QString url, std::optional<int> status, std::optional<Json> body,
        QString reason);

    const QString &url() const { return m_url; }
    const std::optional<int> &status() const { return m_status; }
    // The decoded reply body: JSON, or a JSON text holding a body that is not JSON. Empty without
    // reply.
    const std::optional<Json> &body() const { return m_body; }
    bool hasReply() const { return m_status.has_value(); }

private:
    QString m_url;
    std::optional<int> m_status;
    std::optional<Json> m_body;
};

// A reply the client would not take: larger than the client accepts, or JSON beyond the reader's
// limits (kMaxJsonDepth, kMaxJsonListLength). The request fails with this (the interceptors'
// onError run first); the text says why and names the method and address, without the query.
class HttpReplyRefused : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

struct HttpReply
{
    int status = 0;
    Json body; // decoded JSON; a body that is not JSON is kept as a JSON text; empty is null
};

// One outgoing request as the interceptors see it.
struct HttpRequest
{
    QByteArray method;
    QString url; // the full address
    QNetworkRequest request;
    std::optional<Json> body;
};

class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<void> onRequest(HttpRequest &request) = 0;
    // After any failed request: an HttpError, or an HttpReplyRefused.
    virtual QCoro::Task<void> onError(const Error &error) = 0;
};

// An HTTP client in the style the server access needs: an optional base address that relative paths
// are appended to (as text), an interceptor chain, JSON bodies both ways, failure on any status
// outside 200..299, redirects followed only within the same origin, TLS errors never ignored. Each
// request has the installation's time-out (InstallationSettings::requestTimeout, read as it is
// sent): a request without its whole reply by then fails as one that got no reply.
class HttpClient : public std::enable_shared_from_this<HttpClient>
{
public:
    // The largest reply body taken, far above the largest report PDF. A larger one (by its
    // Content-Length, or as it arrives) is aborted and fails the request.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;
    // What the network layer reads ahead of the client.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    explicit HttpClient(QString baseUrl = {});
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const QString &baseUrl() const { return m_baseUrl; }
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // Sends a request. `url` is appended to the base address; with no base address it is used as
    // is. Throws HttpError on failure, HttpReplyRefused for a reply it will not take (after the
    // interceptors' onError have run).
    QCoro::Task<HttpReply> send(QByteArray method, QString url, std::optional<Json> body = {});

    // A body as it is, for a picture: a GET under the same limits and time-out as send(), without
    // interceptors or decoding, answered from the cache when one is set and holds it. Throws
    // HttpError on failure, HttpReplyRefused for a reply larger than the limit.
    QCoro::Task<QByteArray> getBytes(QString url);

    // A cache for getBytes (taken over by the client); none by default.
    void setCache(QAbstractNetworkCache *cache);
    QAbstractNetworkCache *cache() const;

    // JSON, or the text of a body that is not JSON; empty is null. Throws JsonLimitError.
    static Json decodeBody(const QByteArray &bytes);

    // The largest reply body this client takes; the default is kMaxReplyBytes.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

private:
    // What came back for one request.
    struct Exchange
    {
        std::optional<int> status; // none: no reply, or one cut off
        bool complete = false; // the network layer saw no error
        QByteArray bytes;
        std::optional<QString> refusal; // why the body was not taken
        QString reason; // the network layer's account of a failure
        bool timedOut = false;
        std::optional<QUrl> location; // where a redirect leads

        bool succeeded() const { return status && *status >= 200 && *status <= 299 && complete; }
    };

    HttpRequest prepare(QByteArray method, QString url) const;
    QCoro::Task<Exchange> exchange(const HttpRequest &req, QByteArray payload);
    QCoro::Task<Exchange> hop(QNetworkRequest request, QByteArray method, QByteArray payload,
        std::chrono::milliseconds timeout);

    QString m_baseUrl;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    qint64 m_maxReplyBytes = kMaxReplyBytes;
};

// The text form of a decoded JSON value: objects and lists as JSON text, a text as itself, null as
// "null".
QString jsonTextForm(const Json &value);

// The most of a server's text that is shown or logged (its message, a page sent instead of JSON):
// a few paragraphs, all a person reads of it. A whole page would fill the log with one line at
// every refresh, and a dialog laying out megabytes of it freezes the window.
inline constexpr qsizetype kMaxShownReplyChars = 1000;

// `text` as shown and logged: up to kMaxShownReplyChars, or its start and its whole length,
// "<start>… (28500000 caracteres)".
QString shownText(const QString &text);
// shownText of jsonTextForm(value).
QString shownTextForm(const Json &value);

} // namespace vn
