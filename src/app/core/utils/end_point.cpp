/*
 * Supplies the texts and error maps that the request templates use when a payload does not fit or
 * a request fails. A caught exception is rethrown here to sort it by type, so the exception
 * pointers passed in must not be null.
 */
#include "app/core/utils/end_point.h"

#include "shared/data/http_client.h"

namespace vn {

namespace detail {

QString payloadKindName(const Json &payload)
{
    switch (payload.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::array:
        return QStringLiteral("List<dynamic>");
    case Json::value_t::object:
        return QStringLiteral("Map<String, dynamic>");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    // Signed and unsigned integers both end here.
    default:
        return QStringLiteral("int");
    }
}

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

Json errorMapOf(std::exception_ptr failure, const QString &path)
{
    Json map = Json::object();
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &e) {
        // The server's texts are cut to what a person reads: the map is shown and logged whole.
        const auto &body = e.body();
        const Json message
            = body && body->is_object() && body->contains("Error") ? (*body)["Error"] : Json();
        const QString messageText = message.is_null() ? QString() : jsonTextForm(message);
        // A reply without "Error" gives an empty text, which passes the length test, so "message"
        // is then stored as null. A text over the limit is replaced by its shortened form, and a
        // short non-string value keeps its JSON type.
        map["message"] = messageText.size() <= kMaxShownReplyChars
            ? message
            : Json(shownText(messageText).toStdString());
        const QString reply = body ? shownTextForm(*body) : QStringLiteral("null");
        map["debugMessage"] = QString(path + QStringLiteral(" -- ") + reply).toStdString();
        // Null when the HTTP error carries no status.
        map["status"] = e.status() ? Json(*e.status()) : Json();
        return map;
    } catch (...) { }
    // Any failure other than an HttpError gets no "message" key, and its status is set to 500.
    map["debugMessage"] = failureText(failure).toStdString();
    map["status"] = 500;
    return map;
}

} // namespace detail

} // namespace vn
