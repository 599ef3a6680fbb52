/*
 * Answers HTTP requests and WebSocket messages as a scale would, on the loopback address. A client
 * posts to negotiate for a token, opens the WebSocket with it and sends a handshake; after that
 * onText() cuts its text into frames and onMessage() answers them from the shared reply. The HTTP
 * front and the hub work on the same tokens, clients and event list, and the test requests change
 * that state through control(). Links can end inside a handler, so code that goes on using a
 * client must first check that it is still listed.
 */
#include "scalehub/scale_hub.h"

#include <QAbstractHttpServer>
#include <QDebug>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

namespace scalehub {

namespace {

// Ends each frame. It cannot occur inside one, because the JSON writer escapes control characters.
constexpr char kSeparator = '\x1e';
const QString kHubPath = QStringLiteral("/balancaHub");

QByteArray framed(const Json &message)
{
    QByteArray bytes = QByteArray::fromStdString(message.dump());
    bytes.append(kSeparator);
    return bytes;
}

// Yields a null string for a value that is not a string, where get() alone would throw.
QString text(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

// The HTTP side: negotiation, the WebSocket upgrade and the test hooks.
class Front : public QAbstractHttpServer
{
public:
    explicit Front(ScaleHub *hub) : m_hub(hub)
    {
        connect(this, &QAbstractHttpServer::newWebSocketConnection, hub, [this] {
            // Drains the queue, so connections that are already waiting are taken along with the
            // announced one.
            while (hasPendingWebSocketConnections())
                m_hub->accept(nextPendingWebSocketConnection());
        });
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const QString path = request.url().path();
        const bool upgrade
            = request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
        if (upgrade) {
            // Returning true without an answer hands the socket to the WebSocket server.
            const QString token = QUrlQuery(request.url()).queryItemValue(QStringLiteral("id"));
            // The token is only looked up here; accept() uses it up once the link exists.
            if (path == kHubPath && m_hub->acceptsToken(token)) {
                m_hub->record(QStringLiteral("websocket"));
                return true;
            }
            m_hub->record(QStringLiteral("rejected"), QStringLiteral("unknown connection"));
            return false;
        }
        QHttpServerResponder responder = makeResponder(request, socket);
        const bool post = request.method() == QHttpServerRequest::Method::Post;
        if (post && path == kHubPath + QStringLiteral("/negotiate")) {
            // Refusing affects negotiation only: open links go on, and a token already handed out
            // still opens a WebSocket.
            if (m_hub->m_refusing) {
                m_hub->record(QStringLiteral("rejected"), QStringLiteral("refusing"));
                responder.write(QHttpServerResponder::StatusCode::ServiceUnavailable);
                return true;
            }
            responder.write(m_hub->negotiate(), "application/json");
            return true;
        }
        if (path.startsWith(u"/__test/")) {
            // Anything but POST counts as GET from here on, so a PUT to the events path gets the
            // list.
            const QString method = post ? QStringLiteral("POST") : QStringLiteral("GET");
            const QByteArray answer = m_hub->control(method, path, request.body());
            // Null means control() did not accept the request; its "{}" answer is not null and is
            // sent as success.
            if (answer.isNull())
                responder.write(QHttpServerResponder::StatusCode::NotFound);
            else
                responder.write(answer, "application/json");
            return true;
        }
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    ScaleHub *m_hub;
};

// Owned through the raw pointers in m_clients and freed only by removeClient().
struct ScaleHub::Client
{
    std::unique_ptr<QWebSocket> socket;
    QByteArray pending; // a frame not finished yet
    bool handshaken = false;
    QTimer ping;
};

ScaleHub::ScaleHub(QObject *parent) : QObject(parent)
{
    setWeight(0.735);
}

ScaleHub::~ScaleHub()
{
    close();
}

// Calling it again moves the hub to the new port, dropping the present links first. On failure no
// front is kept and the port reads 0.
quint16 ScaleHub::listen(quint16 port)
{
    close();
    m_front = std::make_unique<Front>(this);
    m_port = m_front->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        m_front.reset();
    return m_port;
}

void ScaleHub::close()
{
    // A copy, because removeClient() takes entries out of m_clients during the loop. The other
    // loops that may remove clients copy it for the same reason.
    const QList<Client *> clients = m_clients;
    for (Client *client : clients)
        removeClient(client);
    m_front.reset();
}

QString ScaleHub::hubUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + kHubPath;
}

// Replaces the whole reply: 1.2 gives [{"peso":1.2}], an array holding one object.
void ScaleHub::setWeight(double kilograms)
{
    m_reply = Json::array({ Json { { "peso", kilograms } } });
}

void ScaleHub::setReplyArguments(Json arguments)
{
    m_reply = std::move(arguments);
}

// Reaches timers already running as well as links accepted later.
void ScaleHub::setPingInterval(std::chrono::milliseconds interval)
{
    m_pingInterval = interval;
    for (Client *client : std::as_const(m_clients))
        client->ping.setInterval(interval);
}

// Leaves the stored reply untouched. Clients still in their handshake are skipped, since the first
// frame they expect is the handshake answer.
void ScaleHub::push(const Json &arguments)
{
    record(QStringLiteral("push"), QString::fromStdString(arguments.dump()));
    const Json call { { "type", 1 }, { "target", "CapturaPeso" }, { "arguments", arguments } };
    const QList<Client *> clients = m_clients;
    for (Client *client : clients) {
        if (client->handshaken)
            send(client, call);
    }
}

void ScaleHub::pushWeight(double kilograms)
{
    push(Json::array({ Json { { "peso", kilograms } } }));
}

void ScaleHub::dropConnections()
{
    record(QStringLiteral("drop"));
    const QList<Client *> clients = m_clients;
    for (Client *client : clients) {
        // abort() may emit disconnected at once and so remove the client already. The call below
        // then finds the pointer gone from the list and returns without following it.
        client->socket->abort();
        removeClient(client);
    }
}

void ScaleHub::closeConnections(const QString &error, bool allowReconnect)
{
    Json message { { "type", 7 } };
    if (!error.isEmpty())
        message["error"] = error.toStdString();
    message["allowReconnect"] = allowReconnect;
    const QList<Client *> clients = m_clients;
    for (Client *client : clients) {
        // The message has to go out before the socket closes. Unlike push(), this also reaches
        // clients that have not finished their handshake.
        send(client, message);
        client->socket->close();
        removeClient(client);
    }
}

int ScaleHub::clientCount() const
{
    return int(std::count_if(
        m_clients.cbegin(), m_clients.cend(), [](const Client *c) { return c->handshaken; }));
}

int ScaleHub::count(const QString &kind) const
{
    return int(std::count_if(
        m_events.cbegin(), m_events.cend(), [&kind](const Event &e) { return e.kind == kind; }));
}

// Only the token is remembered, and the client must bring it back as "id" when opening the
// WebSocket; the connection id is merely reported.
QByteArray ScaleHub::negotiate()
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_tokens.insert(token);
    record(QStringLiteral("negotiate"));
    const Json reply { { "negotiateVersion", 1 }, { "connectionId", id.toStdString() },
        { "connectionToken", token.toStdString() },
        { "availableTransports",
            Json::array({ Json { { "transport", "WebSockets" },
                { "transferFormats", Json::array({ "Text", "Binary" }) } } }) } };
    return QByteArray::fromStdString(reply.dump());
}

void ScaleHub::accept(std::unique_ptr<QWebSocket> socket)
{
    // A connection token serves one link.
    m_tokens.remove(QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("id")));
    auto *client = new Client;
    client->socket = std::move(socket);
    m_clients.append(client);
    QWebSocket *ws = client->socket.get();
    // The handlers hold the bare client pointer. That works because removeClient() cuts these
    // connections before it deletes the client.
    connect(ws, &QWebSocket::textMessageReceived, this,
        [this, client](const QString &message) { onText(client, message); });
    connect(ws, &QWebSocket::disconnected, this, [this, client] {
        record(QStringLiteral("disconnect"));
        removeClient(client);
    });
    // Set but not started: onText() starts the timer at the handshake, so no ping can precede the
    // handshake answer.
    client->ping.setInterval(m_pingInterval);
    connect(&client->ping, &QTimer::timeout, this, [this, client] {
        send(client, Json { { "type", 6 } });
    });
}

// Frames need not match WebSocket messages: one message may carry several, or only part of one.
// The text is collected in pending, cut at each separator, and an unfinished rest waits for the
// next message.
void ScaleHub::onText(Client *client, const QString &message)
{
    client->pending.append(message.toUtf8());
    qsizetype end;
    while ((end = client->pending.indexOf(kSeparator)) >= 0) {
        const QByteArray frame = client->pending.left(end);
        client->pending.remove(0, end + 1);
        // With exceptions turned off, bad JSON gives a discarded value, which fails the
        // is_object() checks that follow.
        const Json parsed = Json::parse(frame.toStdString(), nullptr, false);
        if (!client->handshaken) {
            const bool json
                = parsed.is_object() && text(parsed.value("protocol", Json())) == u"json";
            if (!json) {
                send(client, Json { { "error", "Only the json protocol is served" } });
                client->socket->close();
                removeClient(client);
                return;
            }
            record(QStringLiteral("handshake"));
            client->handshaken = true;
            client->ping.start();
            // An empty object accepts the handshake. The loop then goes on, since the same message
            // may already hold the first call.
            send(client, Json::object());
            continue;
        }
        onMessage(client, parsed);
        // onMessage() may have deleted the client, as on a close message, and the loop condition
        // would then read freed memory. The check compares the pointer without following it.
        if (!m_clients.contains(client))
            return;
    }
}

void ScaleHub::onMessage(Client *client, const Json &message)
{
    // A missing or non-integer type, or a frame that is no object, becomes 0 and is ignored.
    const int type = message.is_object() && message.value("type", Json()).is_number_integer()
        ? message.at("type").get<int>()
        : 0;
    if (type == 6) {
        record(QStringLiteral("ping"));
        return;
    }
    if (type == 7) {
        record(QStringLiteral("close"));
        client->socket->close();
        removeClient(client);
        return;
    }
    if (type != 1)
        return;
    const QString target = text(message.value("target", Json()));
    record(QStringLiteral("invocation"), target);
    // Only a call with an id gets a completion, sent ahead of the weight. The id is echoed as
    // received, whatever its JSON type.
    if (message.contains("invocationId")) {
        const Json &id = message.at("invocationId");
        if (target == u"CapturaPeso")
            send(client, Json { { "type", 3 }, { "invocationId", id }, { "result", nullptr } });
        else
            send(client,
                Json {
                    { "type", 3 }, { "invocationId", id }, { "error", "Method does not exist." } });
    }
    // Independent of the completion: a call without an id still gets the weight, and with
    // answering off a call with an id is completed but gets none.
    if (target == u"CapturaPeso" && m_answering) {
        send(client, Json { { "type", 1 }, { "target", "CapturaPeso" }, { "arguments", m_reply } });
    }
}

void ScaleHub::send(Client *client, const Json &message)
{
    client->socket->sendTextMessage(QString::fromUtf8(framed(message)));
}

// May be called twice for one client, as the list check ends the second call. The signals are cut
// first so that a later disconnect cannot reach the deleted client; links ended by the hub may
// therefore leave no "disconnect" event.
void ScaleHub::removeClient(Client *client)
{
    if (!m_clients.removeOne(client))
        return;
    client->socket->disconnect(this);
    client->ping.stop();
    // This can run inside one of the socket's own signals, so the socket is released and deleted
    // later by the event loop, not together with the client.
    client->socket.release()->deleteLater();
    delete client;
}

QByteArray ScaleHub::control(const QString &method, const QString &path, const QByteArray &body)
{
    const Json parsed = Json::parse(body.toStdString(), nullptr, false);
    // A bare 1.5 becomes [{"peso":1.5}]; other JSON is used as it is.
    const Json arguments
        = parsed.is_number() ? Json::array({ Json { { "peso", parsed } } }) : parsed;
    // A body that does not parse falls through to the null answer at the end. The drop and events
    // requests ignore the body, so an empty one does no harm there.
    if (method == u"POST" && path == u"/__test/weight" && !parsed.is_discarded()) {
        setReplyArguments(arguments);
        return "{}";
    }
    if (method == u"POST" && path == u"/__test/push" && !parsed.is_discarded()) {
        push(arguments);
        return "{}";
    }
    if (method == u"POST" && path == u"/__test/drop") {
        dropConnections();
        return "{}";
    }
    if (method == u"GET" && path == u"/__test/events") {
        Json list = Json::array();
        for (const Event &e : std::as_const(m_events))
            list.push_back(
                Json { { "kind", e.kind.toStdString() }, { "detail", e.detail.toStdString() } });
        return QByteArray::fromStdString(list.dump());
    }
    return {};
}

// The event is stored before the signal goes out, so a slot that reads events() or count() finds
// it included.
void ScaleHub::record(const QString &kind, const QString &detail)
{
    m_events.append({ kind, detail });
    qDebug().noquote() << QStringLiteral("[scalehub]>> ") + kind
            + (detail.isEmpty() ? QString() : QStringLiteral(" ") + detail);
    emit eventRecorded(m_events.constLast());
}

} // namespace scalehub
