/*
 * Answers HTTP requests on the loopback address from in-memory state, with faults, delays and
 * canned replies that can be put in the way. Listener passes each request to Server::handle, which
 * records it, may draw a fault, and otherwise asks respond for a Reply: first a canned one, then
 * the token check, then the router's handler. handle then writes, delays, holds or cuts that
 * Reply. The route handlers are registered once, in the constructor, and share m_state with the
 * Server, so reset reloads that object in place. Control requests under "/__test/" skip recording,
 * faults and delays.
 */
#include "backoffice/server.h"

#include "backoffice/routes.h"

#include <QAbstractHttpServer>
#include <QDebug>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>

namespace backoffice {

// The HTTP front: hands every request to the Server, which answers it at once.
class Listener : public QAbstractHttpServer
{
public:
    // The Server owns its Listener through m_listener, so the plain pointer back to it stays valid
    // for the Listener's life.
    explicit Listener(Server *owner) : m_owner(owner) { }

    // Static, so that a delayed answer can be written from a timer with no Listener at hand. A
    // reply without a content type goes out as application/x-empty.
    static void write(const QHttpServerRequest &httpRequest, QTcpSocket *socket, const Reply &reply)
    {
        QHttpServerResponder responder = makeResponder(httpRequest, socket);
        responder.write(reply.body,
            reply.contentType.isEmpty() ? QByteArray("application/x-empty") : reply.contentType,
            QHttpServerResponder::StatusCode(reply.status));
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // A reply goes out as its head and its body: without this the body of a small one waits
        // for the client's delayed acknowledgement of the head (40 ms on Linux).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_owner->handle(request, socket);
        // True even when the answer is delayed, held or dropped: the request is taken, and nothing
        // else may answer it.
        return true;
    }
    // Nothing to do here, since handleRequest accepts each request.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    friend class Server;
    Server *m_owner;
};

namespace {

// Qt's key for the method is "Get" or "Post"; upper case gives the "GET" and "POST" that handle
// and requestsTo compare with.
QString methodName(QHttpServerRequest::Method method)
{
    const QMetaEnum e = QMetaEnum::fromType<QHttpServerRequest::Method>();
    return QString::fromLatin1(e.valueToKey(int(method))).toUpper();
}

// Called by respond only for a verdict other than Valid, so the default stands for the remaining
// refusals.
QString tokenProblem(Tokens::Verdict verdict)
{
    switch (verdict) {
    case Tokens::Verdict::Missing:
        return QStringLiteral("Token de acesso não informado");
    case Tokens::Verdict::Expired:
        return QStringLiteral("Token de acesso expirado");
    default:
        return QStringLiteral("Token de acesso inválido");
    }
}

} // namespace

// The first header of that name wins. An absent header and one sent empty both give an empty
// array.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Json RecordedRequest::json() const
{
    return parseBody(body);
}

// The times argument comes last here but third in the struct, before the reply; the braces below
// follow the struct's order.
Override Override::json(
    const QString &method, const QString &path, int status, const Json &body, int times)
{
    return { method, path, times, Reply::json(body, status) };
}

Override Override::error(
    const QString &method, const QString &path, int status, const QString &message, int times)
{
    return { method, path, times, Reply::error(status, message) };
}

Override Override::text(
    const QString &method, const QString &path, int status, const QString &text, int times)
{
    return { method, path, times, Reply::text(status, text) };
}

// handle aborts the connection after any matching Delay, and the request is recorded with status
// 0.
Override Override::drop(const QString &method, const QString &path, int times)
{
    return { method, path, times, Reply::dropConnection() };
}

// A matching Delay is still used up by a held request, though it has no effect on it.
Override Override::hold(const QString &method, const QString &path, int times)
{
    return { method, path, times, Reply::holdConnection() };
}

Override Override::cut(const QString &method, const QString &path, int times)
{
    return { method, path, times, Reply::cutMidReply() };
}

// The lifetime is read from m_options, not from the parameter, which has been moved from by then;
// this relies on m_options being declared before m_tokenLifetime.
Server::Server(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_tokenLifetime(m_options.tokenLifetime)
{
    if (m_options.seed.is_object())
        m_seed = m_options.seed;
    else
        m_seed = State::readSeedFile(m_options.seedFile, &m_loadError);
    // When the seed could not be read, the state stays empty and m_loadError keeps the reason;
    // loadSeed would overwrite it.
    if (m_loadError.isEmpty())
        loadSeed();

    // The lifetime is passed by pointer, so a later setTokenLifetime or reset shows through it
    // without registering the routes again.
    addAuthRoutes(m_router, m_state, m_tokens, AuthSettings { &m_tokenLifetime });
    addProductRoutes(m_router, m_state);
    addPersonRoutes(m_router, m_state);
    addOrderRoutes(m_router, m_state);
    addTableRoutes(m_router, m_state);
    addCardRoutes(m_router, m_state);
    addPaymentRoutes(m_router, m_state);
    addFiscalRoutes(m_router, m_state);
    addReportRoutes(m_router, m_state);
    addTestReplyRoutes(m_router);
}

// Defined here because the header only declares Listener, and unique_ptr needs the complete type
// to delete it.
Server::~Server() = default;

// Any earlier listener is closed first, along with its connections. On failure the new one is
// discarded, so isListening tells the truth and m_port is 0.
quint16 Server::listen(quint16 port)
{
    close();
    m_listener = std::make_unique<Listener>(this);
    m_port = m_listener->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        m_listener.reset();
    return m_port;
}

void Server::close()
{
    // Deleting the listener deletes its TCP servers and, with them, every open connection.
    m_listener.reset();
}

bool Server::isListening() const
{
    return m_listener != nullptr;
}

// close leaves m_port as it was, so after it this is still the last address used.
QString Server::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Compares exactly: the method in upper case, the path decoded and without its query.
QList<RecordedRequest> Server::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        if (r.method == method && r.path == path)
            out.append(r);
    }
    return out;
}

// The supervisor's name is tried first and stops the search among the people. A name found nowhere
// still gets a token, but without a pessoaId. The -1 stands for a missing supervisor id, which
// leaves pessoaId empty too.
QString Server::issueToken(const QString &usuario)
{
    Identity who { usuario, std::nullopt, false };
    if (usuario.compare(textOf(m_state.autenticacao, "usuarioSupervisor"), Qt::CaseInsensitive)
        == 0) {
        who.supervisor = true;
        const qint64 id = intOf(m_state.autenticacao, "pessoaSupervisorId", -1);
        if (id >= 0)
            who.pessoaId = id;
    }
    for (const Json &p : m_state.pessoas) {
        if (!who.supervisor && textOf(p, "usuario").compare(usuario, Qt::CaseInsensitive) == 0)
            who.pessoaId = intOf(p, "id");
    }
    return m_tokens.issue(who, m_tokenLifetime);
}

// The account from the options is written after the load, over the seed's values; as reset comes
// through here, it survives each reset.
void Server::loadSeed()
{
    m_loadError = m_state.load(m_seed);
    if (m_options.supervisorUser)
        m_state.autenticacao["usuarioSupervisor"] = m_options.supervisorUser->toStdString();
    if (m_options.supervisorPassword) {
        m_state.autenticacao["senhaSupervisor"] = m_options.supervisorPassword->toStdString();
        if (Json *person = m_state.pessoa(intOf(m_state.autenticacao, "pessoaSupervisorId", -1)))
            (*person)["senhaIdentificacao"] = m_options.supervisorPassword->toStdString();
    }
}

// A seed that was never read is not loaded again, and the state is then left as it is. The
// listener is not touched, so the port stays open.
void Server::reset()
{
    if (m_seed.is_object())
        loadSeed();
    m_overrides.clear();
    m_delays.clear();
    m_requests.clear();
    m_tokenLifetime = m_options.tokenLifetime;
    m_tokenRequired = true;
    m_faults = {};
    m_faultCounts = {};
}

// Seeding again here makes the same faults fall on the same sequence of requests. The counts go on
// from where they were.
void Server::setFaults(const Faults &faults)
{
    m_faults = faults;
    m_faultSource.seed(faults.seed);
}

void Server::refuseFor(int milliseconds)
{
    // On the next turns of the loop, so that the answer of the request asking for it leaves.
    const quint16 port = m_port;
    // The port is captured because m_port may change before the timers fire. For refuseFor(2000)
    // the port closes after about 50 ms and opens again about 2 seconds later, unless something
    // else has called listen meanwhile. With this as context, the timers die with the Server.
    QTimer::singleShot(50, this, [this, port, milliseconds] {
        if (!isListening())
            return;
        ++m_faultCounts.refusals;
        close();
        QTimer::singleShot(std::max(0, milliseconds), this, [this, port] {
            if (!isListening())
                listen(port);
        });
    });
}

// One draw is held against growing bounds, so a request gets at most one fault. With shares of
// 0.1, 0.05 and 0.2 the bounds are 0.1, 0.15 and 0.35: a draw of 0.12 cuts the reply, 0.3 slows it
// and 0.5 does nothing. Spared paths return before the draw and so do not shift the sequence.
Server::Fault Server::drawFault(const Request &request)
{
    if (!m_faults.any())
        return Fault::None;
    for (const QString &prefix : std::as_const(m_faults.spared)) {
        if (request.path.startsWith(prefix))
            return Fault::None;
    }
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(m_faultSource);
    double bound = m_faults.serverErrors;
    if (draw < bound) {
        ++m_faultCounts.serverErrors;
        return Fault::ServerError;
    }
    bound += m_faults.cutReplies;
    if (draw < bound) {
        ++m_faultCounts.cutReplies;
        return Fault::Cut;
    }
    bound += m_faults.slowReplies;
    if (draw < bound) {
        ++m_faultCounts.slowReplies;
        return Fault::Slow;
    }
    return Fault::None;
}

void Server::handle(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    Request request;
    request.method = methodName(httpRequest.method());
    // The path is decoded but the query stays encoded, so overrides and delays must be written the
    // same way to match.
    request.path = httpRequest.url().path(QUrl::FullyDecoded);
    request.rawQuery = httpRequest.url().query(QUrl::FullyEncoded).toUtf8();
    request.query = parseQuery(request.rawQuery);
    request.headers = httpRequest.headers();
    request.body = httpRequest.body();
    // A blank body becomes JSON null, which keeps "no body" apart from a body that fails to parse.
    request.json = request.body.trimmed().isEmpty() ? Json() : parseBody(request.body);

    // Paths under "/__test/reply/" are treated as ordinary requests: recorded, open to faults and
    // sent through respond.
    const bool isControl = request.path.startsWith(QStringLiteral("/__test/"))
        && !request.path.startsWith(QStringLiteral("/__test/reply/"));
    qsizetype recordIndex = -1;
    if (!isControl) {
        m_requests.append({ request.method, request.path, QString::fromUtf8(request.rawQuery),
            request.headers, request.body, 0 });
        recordIndex = m_requests.size() - 1;
    }

    // Drawn before respond, so a request answered 500 or cut changes no data and uses up no
    // override. A slow one is served normally.
    const Fault fault = isControl ? Fault::None : drawFault(request);
    Reply reply;
    if (isControl)
        reply = control(request);
    else if (fault == Fault::ServerError)
        reply = Reply::text(500, QStringLiteral("Erro interno do servidor"));
    else if (fault == Fault::Cut)
        reply = Reply::dropConnection();
    else
        reply = respond(request);

    if (m_options.logRequests) {
        // The time of day (to set beside the terminals' logs) and, for an item, what it holds.
        QString what;
        if (request.method == u"POST" && request.path.endsWith(u"/item") && request.json.is_object()
            && request.json.contains("produtoId"))
            what = QStringLiteral(" produto %1 quantidade %2")
                       .arg(QString::fromStdString(request.json["produtoId"].dump()),
                           QString::fromStdString(request.json.value("quantidade", Json()).dump()));
        // Logged when the reply is made, before any pause, so the time is not that of the writing.
        qDebug().noquote() << QStringLiteral("[backoffice %1]>> %2 %3 %4%5")
                                  .arg(
                                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                      request.method, request.path,
                                      reply.closeConnection || reply.cut ? QStringLiteral("dropped")
                                          : reply.hold                   ? QStringLiteral("held")
                                                       : QString::number(reply.status),
                                      what);
    }
    // The longer pause wins: a Delay of 500 with a slow fault of 3000 waits 3000 ms.
    int pause = isControl ? 0 : takeDelay(request);
    if (fault == Fault::Slow)
        pause = std::max(pause, m_faults.slowMilliseconds);
    if (reply.hold) {
        // No answer: the connection stays open until the client closes it.
    } else if (fault == Fault::Cut || reply.cut) {
        // The status line, the headers and the start of a body that never ends.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 4096\r\n\r\n{\"data\": [{\"id\": ");
        // abort discards unsent bytes, so the fragment is flushed first and given 20 ms to leave.
        // The client has been promised 4096 bytes and sees the body break off.
        socket->flush();
        QTimer::singleShot(20, socket, &QTcpSocket::abort);
    } else if (reply.closeConnection) {
        // Even with no pause the abort waits for the event loop, so the socket is not torn down
        // inside handleRequest.
        QTimer::singleShot(pause, socket, &QTcpSocket::abort);
    } else if (pause == 0) {
        Listener::write(httpRequest, socket, reply);
    } else {
        // The request object lives as long as its connection, and the client sends nothing more
        // on a connection that waits for an answer.
        const QHttpServerRequest *held = &httpRequest;
        // The socket is the timer's context, so a deleted connection cancels the write; the state
        // check covers one that is closed but not yet deleted.
        QTimer::singleShot(pause, socket, [held, socket, reply] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                Listener::write(*held, socket, reply);
        });
    }
    // Control requests have index -1 and emit nothing. For a delayed answer the signal comes
    // before the writing.
    if (recordIndex >= 0 && recordIndex < m_requests.size()) {
        m_requests[recordIndex].status
            = reply.closeConnection || reply.hold || reply.cut ? 0 : reply.status;
        emit requestHandled(m_requests.at(recordIndex));
    }
}

namespace {

// The first entry whose method and path fit the request; its use is counted (and the entry dropped
// after its last one). -1 when none fits.
template<typename Entry> qsizetype takeMatch(QList<Entry> &entries, const Request &request)
{
    // Only the index is returned; counting is left to countUse, so the caller can read the entry
    // before it is removed.
    const QString withQuery = request.rawQuery.isEmpty()
        ? request.path
        : request.path + u'?' + QString::fromUtf8(request.rawQuery);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry &e = entries[i];
        const bool methodFits
            = e.method.isEmpty() || e.method.compare(request.method, Qt::CaseInsensitive) == 0;
        // An entry "/a" fits "/a?x=1" as well, while "/a?x=1" fits only that exact query text.
        const bool pathFits = e.path.contains(u'?') ? e.path == withQuery : e.path == request.path;
        if (methodFits && pathFits)
            return i;
    }
    return -1;
}

// A count of 2 becomes 1 and the entry stays; 1 becomes 0 and it goes. Zero and negative counts
// are never reduced, so such entries last until cleared.
template<typename Entry> void countUse(QList<Entry> &entries, qsizetype i)
{
    if (entries[i].times > 0 && --entries[i].times == 0)
        entries.removeAt(i);
}

} // namespace

std::optional<Reply> Server::takeOverride(const Request &request)
{
    const qsizetype i = takeMatch(m_overrides, request);
    if (i < 0)
        return std::nullopt;
    // Copied before countUse, which may remove the entry.
    const Reply reply = m_overrides.at(i).reply;
    countUse(m_overrides, i);
    return reply;
}

int Server::takeDelay(const Request &request)
{
    const qsizetype i = takeMatch(m_delays, request);
    if (i < 0)
        return 0;
    const int milliseconds = std::max(0, m_delays.at(i).milliseconds);
    countUse(m_delays, i);
    return milliseconds;
}

// A canned reply comes before the token check and routing, so it works for unknown paths and
// without a token. An unknown path gives 404 even when the token is bad.
Reply Server::respond(Request &request)
{
    if (auto canned = takeOverride(request))
        return *canned;
    Identity who;
    const Tokens::Verdict verdict = m_tokens.verify(request.header("Authorization"), &who);
    // Set whether or not the route asks for a token. With m_tokenRequired off, a handler can
    // therefore run with no user.
    if (verdict == Tokens::Verdict::Valid)
        request.user = who;
    const auto match = m_router.match(request.method, request.path);
    if (!match)
        return Reply::error(
            404, QStringLiteral("Recurso não encontrado: %1 %2").arg(request.method, request.path));
    if (match->access == Access::Token && m_tokenRequired && verdict != Tokens::Verdict::Valid)
        return Reply::error(401, tokenProblem(verdict));
    request.params = match->params;
    return (*match->handler)(request);
}

} // namespace backoffice
