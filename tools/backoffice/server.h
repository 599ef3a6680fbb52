#pragma once

#include "backoffice/http.h"
#include "backoffice/state.h"
#include "backoffice/tokens.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <random>

class QTcpSocket;
class QHttpServerRequest;

namespace backoffice {

class Listener;

// One request as the server received it, with the status it answered (0: connection dropped or
// held without answer).
struct RecordedRequest
{
    QString method;
    QString path;
    QString query; // as sent, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int status = 0;

    QByteArray header(const QByteArray &name) const; // case-insensitive
    QByteArray authorization() const { return header("Authorization"); }
    QByteArray contentType() const { return header("Content-Type"); }
    Json json() const; // the body as JSON; discarded when it is not JSON
};

// A canned answer for one method and path, taking precedence over everything else.
struct Override
{
    QString method; // empty: any method
    QString path; // exact path; when it holds "?", the query must match too
    int times = -1; // how many requests it answers; -1: all of them
    Reply reply;

    static Override json(
        const QString &method, const QString &path, int status, const Json &body, int times = -1);
    static Override error(const QString &method, const QString &path, int status,
        const QString &message, int times = -1); // {"Error": message}
    static Override text(const QString &method, const QString &path, int status,
        const QString &text, int times = -1);
    static Override drop(const QString &method, const QString &path, int times = -1);
    // Takes the request and never answers it (until the client gives up).
    static Override hold(const QString &method, const QString &path, int times = -1);
    // Answers as a reply cut in the middle does: a 200 head, the start of the body, the connection
    // dropped. The request is not served.
    static Override cut(const QString &method, const QString &path, int times = -1);
};

// A pause before the answer to one method and path is written, matched as an Override is. The
// answer is made (and recorded) at once, so requests that come later can be answered first.
struct Delay
{
    QString method; // empty: any method
    QString path; // exact path; when it holds "?", the query must match too
    int milliseconds = 0;
    int times = -1; // how many answers it holds back; -1: all of them
};

// Faults drawn for a share of the requests (the test-control ones excepted) from a seeded source,
// as a busy network and an overloaded server give them. A request answered 500 or cut is not
// served; a slow one is served at once and answered late.
struct Faults
{
    double serverErrors = 0; // answered 500
    double cutReplies = 0; // the connection closed in the middle of the answer
    double slowReplies = 0; // answered after slowMilliseconds
    int slowMilliseconds = 3000;
    quint32 seed = 1;
    QStringList spared; // path prefixes that are never faulted

    bool any() const { return serverErrors > 0 || cutReplies > 0 || slowReplies > 0; }
};

// How many faults were injected since the last reset.
struct FaultCounts
{
    int serverErrors = 0;
    int cutReplies = 0;
    int slowReplies = 0;
    int refusals = 0; // times the port was closed

    int total() const { return serverErrors + cutReplies + slowReplies + refusals; }
};

struct Options
{
    QString seedFile = QStringLiteral(VN_BACKOFFICE_SEED);
    Json seed; // used instead of seedFile when it is an object
    qint64 tokenLifetime = 8 * 3600; // seconds; negative: tokens are issued already expired
    bool logRequests = false; // one debug line per request: method, path, status
    // Replace seed data's supervisor account (and the supervisor person's identification code),
    // so that the server and the terminal's installation settings can share one value.
    std::optional<QString> supervisorUser;
    std::optional<QString> supervisorPassword;
};

// The demo and test back-office: a real HTTP server on 127.0.0.1 serving the terminal's REST
// interface from in-memory data, with hooks for tests (recording, canned answers, switches).
// Test hooks are also reachable over HTTP under "/__test/" (see test_hooks.cpp).
class Server : public QObject
{
    Q_OBJECT
public:
    explicit Server(Options options = {}, QObject *parent = nullptr);
    ~Server() override;

    // Empty when seed data was read; otherwise why it was not (the state is then empty).
    QString loadError() const { return m_loadError; }

    // Listens on 127.0.0.1; port 0 picks a free one. The bound port, 0 on failure.
    quint16 listen(quint16 port = 0);
    // Stops listening and drops every connection: the server becomes unreachable.
    void close();
    bool isListening() const;
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    void override(const Override &cannedAnswer) { m_overrides.append(cannedAnswer); }
    void clearOverrides() { m_overrides.clear(); }

    void delay(const Delay &pause) { m_delays.append(pause); }
    void clearDelays() { m_delays.clear(); }

    void setFaults(const Faults &faults);
    const Faults &faults() const { return m_faults; }
    const FaultCounts &faultCounts() const { return m_faultCounts; }
    // Closes the port (dropping every connection) and listens on the same port again after
    // `milliseconds`: connections are refused meanwhile.
    void refuseFor(int milliseconds);

    void setTokenLifetime(qint64 seconds) { m_tokenLifetime = seconds; }
    qint64 tokenLifetime() const { return m_tokenLifetime; }
    // When off, requests without a valid token are served as well.
    void setTokenRequired(bool required) { m_tokenRequired = required; }
    bool tokenRequired() const { return m_tokenRequired; }
    void setFiscalMode(FiscalMode mode) { m_state.fiscalMode = mode; }

    // A token as /autenticar would issue it for that user ("supervisor" or an employee's usuario).
    QString issueToken(const QString &usuario);

    // Back to seed data: data, switches, canned answers, delays, recorded requests, token lifetime.
    void reset();

    State &state() { return m_state; }
    const State &state() const { return m_state; }

signals:
    // After each answered (or dropped) request, the test-control requests excepted.
    void requestHandled(const backoffice::RecordedRequest &request);

private:
    friend class Listener;
    void handle(const QHttpServerRequest &httpRequest, QTcpSocket *socket);
    Reply respond(Request &request);
    std::optional<Reply> takeOverride(const Request &request);
    int takeDelay(const Request &request); // milliseconds, 0 for none
    Reply control(const Request &request); // "/__test/..." (test_hooks.cpp)
    enum class Fault { None, ServerError, Cut, Slow };
    Fault drawFault(const Request &request);
    void loadSeed();

    Options m_options;
    QString m_loadError;
    Json m_seed;
    State m_state;
    Tokens m_tokens;
    Router m_router;
    std::unique_ptr<Listener> m_listener;
    quint16 m_port = 0;
    qint64 m_tokenLifetime;
    bool m_tokenRequired = true;
    QList<Override> m_overrides;
    QList<Delay> m_delays;
    QList<RecordedRequest> m_requests;
    Faults m_faults;
    FaultCounts m_faultCounts;
    std::mt19937 m_faultSource;
};

} // namespace backoffice
