/*
 * Turns raw request parts into values that handlers can read, picks the handler for a path and
 * builds the replies. parseQuery and parseBody produce the query list and the JSON that Request's
 * look-ups and badBody work on. Router stores split patterns through add, and match returns the
 * best handler with the placeholder values that idParam later reads from the request. The special
 * replies only set flags, which the code that sends the reply has to act on.
 */
#include "backoffice/http.h"

#include <QUrl>

namespace backoffice {

// The first matching header wins. A missing header and an empty one both give an empty array.
QByteArray Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<QString> Request::queryValue(QStringView key) const
{
    for (const auto &[k, v] : query) {
        if (k.compare(key, Qt::CaseInsensitive) == 0 && !v.isEmpty())
            return v;
    }
    return std::nullopt;
}

bool Request::hasQueryKey(QStringView key) const
{
    for (const auto &entry : query) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// None stands for a missing value as well as one that is not a number or overflows 64 bits.
std::optional<qint64> Request::queryNumber(QStringView key) const
{
    const auto text = queryValue(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> Request::idParam(const QString &name) const
{
    bool ok = false;
    const qint64 n = params.value(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

Reply Reply::data(const Json &payload)
{
    Json body = Json::object();
    body["data"] = payload;
    return json(body);
}

Reply Reply::json(const Json &body, int status)
{
    Reply r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    // With its default settings dump() throws on strings that are not valid UTF-8, so payload text
    // must be UTF-8; toStdString() provides that.
    r.body = QByteArray::fromStdString(body.dump());
    return r;
}

Reply Reply::error(int status, const QString &message)
{
    Json body = Json::object();
    body["Error"] = message.toStdString();
    return json(body, status);
}

Reply Reply::text(int status, const QString &text)
{
    Reply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text.toUtf8();
    return r;
}

Reply Reply::bytes(const QByteArray &bytes, const QByteArray &contentType)
{
    Reply r;
    r.contentType = contentType;
    r.body = bytes;
    return r;
}

Reply Reply::noContent()
{
    Reply r;
    r.status = 204;
    return r;
}

Reply Reply::holdConnection()
{
    Reply r;
    r.hold = true;
    return r;
}

Reply Reply::cutMidReply()
{
    Reply r;
    r.cut = true;
    return r;
}

Reply Reply::dropConnection()
{
    Reply r;
    r.closeConnection = true;
    return r;
}

std::optional<Reply> badBody(const Request &request, const Shape &shape)
{
    // A discarded value marks a body that parseBody could not read. It is handled first, so the
    // shape only sees real JSON.
    if (request.json.is_discarded())
        return Reply::error(400, QStringLiteral("Requisição inválida: o corpo não é JSON"));
    const QString problem = shape.check(request.json);
    if (problem.isEmpty())
        return std::nullopt;
    return Reply::error(400, QStringLiteral("Requisição inválida: ") + problem);
}

void Router::add(const char *method, const QString &pattern, Handler handler, Access access)
{
    Route route;
    route.method = QString::fromLatin1(method);
    // The leading "/" yields an empty first part, which mid(1) drops: "/a/{id}" becomes "a" and
    // "{id}", with one literal.
    route.segments = pattern.split(u'/').mid(1);
    for (const QString &s : std::as_const(route.segments)) {
        if (!s.startsWith(u'{'))
            ++route.literals;
    }
    route.handler = std::move(handler);
    route.access = access;
    m_routes.append(std::move(route));
}

std::optional<Router::Match> Router::match(const QString &method, const QString &path) const
{
    // Exact paths: "//x" and "/x/" do not match "/x".
    const QStringList segments = path.split(u'/').mid(1);
    const Route *best = nullptr;
    for (const Route &route : m_routes) {
        if (route.method != method || route.segments.size() != segments.size())
            continue;
        bool fits = true;
        for (qsizetype i = 0; i < segments.size() && fits; ++i) {
            const QString &s = route.segments.at(i);
            fits = s.startsWith(u'{') ? !segments.at(i).isEmpty() : s == segments.at(i);
        }
        // The strict comparison means that on a tie the route added first stays.
        if (fits && (!best || route.literals > best->literals))
            best = &route;
    }
    if (!best)
        return std::nullopt;
    Match m;
    // Points into the route list, so a match must not be kept across a later add(), which may move
    // the routes.
    m.handler = &best->handler;
    m.access = best->access;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &s = best->segments.at(i);
        // Strips the braces: "{id}" has 4 characters, so mid(1, 2) gives "id".
        if (s.startsWith(u'{'))
            m.params.insert(s.mid(1, s.size() - 2), segments.at(i));
    }
    return m;
}

Json parseBody(const QByteArray &body)
{
    constexpr int kMaxDepth = 256;
    struct TooDeep
    {
    };
    try {
        return Json::parse(
            body.begin(), body.end(),
            [](int depth, Json::parse_event_t, Json &) {
                // Throwing stops the parse at once. Returning false would only drop this value and
                // let the parser carry on into deeper levels.
                if (depth > kMaxDepth)
                    throw TooDeep {};
                return true;
            },
            false);
    } catch (const TooDeep &) {
        return Json(Json::value_t::discarded);
    }
}

QList<QPair<QString, QString>> parseQuery(const QByteArray &rawQuery)
{
    QList<QPair<QString, QString>> out;
    // Split before decoding, so a "%26" inside a value does not start a new pair.
    for (const QByteArray &part : rawQuery.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c". A part without one
        // gets an empty value, which hasQueryKey finds but queryValue treats as absent.
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.append({ QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value) });
    }
    return out;
}

} // namespace backoffice
