#pragma once

#include "backoffice/shapes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace backoffice {

// Who a bearer token was issued to.
struct Identity
{
    QString usuario;
    std::optional<qint64> pessoaId; // none for the supervisor account without a person
    bool supervisor = false;
};

// One HTTP request as the handlers see it.
struct Request
{
    QString method; // upper case
    QString path; // percent-decoded
    QByteArray rawQuery; // as sent, without "?"
    QList<QPair<QString, QString>> query; // decoded, in order, keys as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Json json; // the body read as JSON whatever its content type; discarded when it is not JSON
    QHash<QString, QString> params; // path placeholders of the matched route
    std::optional<Identity> user; // from a valid bearer token

    QByteArray header(const QByteArray &name) const; // case-insensitive
    // Query keys compare case-insensitively; an empty value counts as absent; with a repeated key
    // the first non-empty value counts.
    std::optional<QString> queryValue(QStringView key) const;
    bool hasQueryKey(QStringView key) const;
    std::optional<qint64> queryNumber(QStringView key) const;
    // The path placeholder read as a whole number; none when it is not one.
    std::optional<qint64> idParam(const QString &name) const;
};

// One HTTP reply.
struct Reply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    bool closeConnection = false; // drop the connection without answering
    bool hold = false; // keep the connection and never answer
    bool cut = false; // send the head of a 200 reply and the start of its body, then drop it

    // {"data": payload}
    static Reply data(const Json &payload);
    // The whole body is the JSON value.
    static Reply json(const Json &body, int status = 200);
    // {"Error": message}
    static Reply error(int status, const QString &message);
    static Reply text(int status, const QString &text);
    static Reply bytes(const QByteArray &bytes, const QByteArray &contentType);
    static Reply noContent();
    static Reply dropConnection();
    static Reply holdConnection();
    static Reply cutMidReply();
};

// Checks a request body against its shape; the 400 reply to send when it does not fit.
std::optional<Reply> badBody(const Request &request, const Shape &shape);

enum class Access {
    Token, // a valid bearer token is required (unless the check is switched off)
    Open, // sent without a token by the terminal
};

using Handler = std::function<Reply(const Request &)>;

// Routes by method and path pattern ("/vendas/venda/{id}/item"). Paths compare exactly (an empty
// segment too); a placeholder matches one non-empty segment; of several matching patterns the one
// with the most literal segments wins.
class Router
{
public:
    void add(
        const char *method, const QString &pattern, Handler handler, Access access = Access::Token);

    struct Match
    {
        const Handler *handler = nullptr;
        Access access = Access::Token;
        QHash<QString, QString> params;
    };
    std::optional<Match> match(const QString &method, const QString &path) const;

private:
    struct Route
    {
        QString method;
        QStringList segments;
        int literals = 0;
        Handler handler;
        Access access = Access::Token;
    };
    QList<Route> m_routes;
};

// Decodes a query string leniently: "%xx" sequences are decoded, a "+" stays a "+", malformed
// escapes stay as they are.
QList<QPair<QString, QString>> parseQuery(const QByteArray &rawQuery);

// A request body as JSON; discarded when it is not JSON or is nested deeper than 256 levels (far
// beyond any request, and a value that deep would overflow the stack when it is copied).
Json parseBody(const QByteArray &body);

} // namespace backoffice
