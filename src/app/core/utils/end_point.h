#pragma once

#include "app/core/utils/error_map.h"
#include "app/core/utils/offline_box.h"
#include "app/core/utils/service_registry.h"
#include "shared/data/app_client_provider.h"

#include <QDebug>
#include <QList>

#include <functional>
#include <optional>
#include <type_traits>

namespace vn {

// The options of one request. A typed request names a record type T and gives its reader in
// `fromJson`; an untyped one uses T = vn::Json and no reader.
template<typename T> struct VRequestOptions
{
    std::optional<vn::Json> body {};
    std::optional<QString> exportKey {}; // null: "data"; "": the whole body
    std::optional<bool> ignoreResponse {}; // post and put only; null: true
    std::function<T(const vn::Json &)> fromJson {};
};

// True when A is B or derives from it.
template<typename A, typename B> constexpr bool isSubtype()
{
    return std::is_same_v<A, B> || std::is_base_of_v<B, A>;
}

namespace detail {

// The name of the kind of a JSON payload, as the untyped conversion logs it.
QString payloadKindName(const Json &payload);
// Builds the error map of a failure: the HTTP client's error, or anything else.
Json errorMapOf(std::exception_ptr failure, const QString &path);
QString failureText(std::exception_ptr failure);

} // namespace detail

// Converts the payload of one request and handles its failures.
template<typename T> class HandleRequestResponse
{
public:
    QList<T> convertTypes(
        const vn::Json &payload, const std::function<T(const vn::Json &)> &fromJson) const
    {
        QList<T> result;
        if (fromJson) {
            if (payload.is_array()) {
                result.reserve(qsizetype(payload.size()));
                for (const auto &element : payload) {
                    if (!element.is_object())
                        throw vn::TypeError(QStringLiteral("type '")
                            + vn::detail::payloadKindName(element)
                            + QStringLiteral("' is not a subtype of type 'Map'"));
                    result.append(fromJson(element));
                }
                return result;
            }
            if (payload.is_object()) {
                result.append(fromJson(payload));
                return result;
            }
            throw vn::TypeError(QStringLiteral("type '") + vn::detail::payloadKindName(payload)
                + QStringLiteral("' is not a subtype of type 'List' or 'Map'"));
        }
        qDebug().noquote() << QStringLiteral("[handler]>> return data as special type ")
                + vn::detail::payloadKindName(payload);
        if constexpr (std::is_same_v<T, vn::Json>) {
            if (payload.is_array()) {
                for (const auto &element : payload)
                    result.append(element);
            } else {
                result.append(payload);
            }
            return result;
        } else {
            throw vn::TypeError(QStringLiteral("type '") + vn::detail::payloadKindName(payload)
                + QStringLiteral("' is not a subtype of type '") + offlineTypeName()
                + QLatin1Char('\''));
        }
    }

    QCoro::Task<QList<T>> readMemoryBeforeError(std::exception_ptr failure, QString path) const
    {
        QList<T> values = co_await vn::readOfflineBox<T>(vn::offlineBoxName<T>());
        if (!values.isEmpty()) {
            qDebug().noquote() << QStringLiteral("[memoryHandle]>> WARNING \n") + textForm()
                    + QStringLiteral("\n from memory ---->");
            co_return values;
        }
        throw vn::ErrorMapError(vn::detail::errorMapOf(failure, path));
    }

    QString textForm() const
    {
        return QStringLiteral("HandleRequestResponse<") + offlineTypeName() + QLatin1Char('>');
    }

private:
    static QString offlineTypeName()
    {
        if constexpr (std::is_same_v<T, vn::Json>)
            return QStringLiteral("dynamic");
        else
            return T::typeName();
    }
};

// A request path (relative to the server's base address, or an absolute URL) and its operations.
// The path is sent as it is: callers build and escape their query strings.
class EndPoint
{
public:
    explicit EndPoint(QString path) : m_path(std::move(path)) { }

    template<typename T = vn::Json> QCoro::Task<QList<T>> get(VRequestOptions<T> options = {}) const
    {
        const auto provider = vn::ServiceRegistry::instance().get<AppClientProvider>();
        const QString key = options.exportKey.value_or(QStringLiteral("data"));
        co_return co_await request<T>(provider, "GET", std::move(options), key);
    }

    template<typename T = vn::Json> QCoro::Task<QList<T>> post(VRequestOptions<T> options) const
    {
        const auto provider = vn::ServiceRegistry::instance().get<AppClientProvider>();
        const QString key = options.exportKey.value_or(QStringLiteral("data"));
        co_return co_await request<T>(provider, "POST", std::move(options), key);
    }

    template<typename T = vn::Json> QCoro::Task<QList<T>> put(VRequestOptions<T> options) const
    {
        const auto provider = vn::ServiceRegistry::instance().get<AppClientProvider>();
        const QString key = options.exportKey.value_or(QStringLiteral("data"));
        co_return co_await request<T>(provider, "PUT", std::move(options), key);
    }

    // NOLINTNEXTLINE(readability-identifier-naming): the HTTP verb; delete is a keyword
    template<typename T = vn::Json> QCoro::Task<QList<T>> delete_() const
    {
        const auto provider = vn::ServiceRegistry::instance().get<AppClientProvider>();
        VRequestOptions<T>
            none; // named: g++ 12 destroys a temporary argument of an awaited call twice
        co_return co_await request<T>(provider, "DELETE", std::move(none), QString());
    }

    const QString &path() const { return m_path; }

private:
    // The client step, the conversion, and on a failure the offline fallback (reads) or the error
    // map.
    template<typename T>
    QCoro::Task<QList<T>> request(std::shared_ptr<AppClientProvider> provider, QByteArray method,
        VRequestOptions<T> options, QString key) const
    {
        const HandleRequestResponse<T> handler;
        const QString path = m_path;
        std::exception_ptr failure;
        try {
            vn::Json payload;
            if (method == "GET")
                payload = co_await provider->get(path, key);
            else if (method == "DELETE")
                payload = co_await provider->delete_(path);
            else if (method == "POST")
                payload = co_await provider->post(
                    path, options.body, key, options.ignoreResponse.value_or(true));
            else
                payload = co_await provider->put(
                    path, options.body, key, options.ignoreResponse.value_or(true));
            co_return handler.convertTypes(
                payload, method == "DELETE" ? nullptr : options.fromJson);
        } catch (...) {
            failure = std::current_exception();
        }
        // Offline copies answer reads only: a failed write must never look like a success.
        if (method != "GET")
            throw vn::ErrorMapError(vn::detail::errorMapOf(failure, path));
        co_return co_await handler.readMemoryBeforeError(failure, path);
    }

    QString m_path;
};

} // namespace vn
