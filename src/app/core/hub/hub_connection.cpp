/*
 * Keeps one client link to a message hub in steps: an HTTP negotiation, a WebSocket, a handshake,
 * then framed JSON messages. A step that fails ends in attemptFinished; a lost link goes through
 * linkLost to timed retries or to closeWith. The counter m_attempt ties callbacks to their
 * attempt: dropTransport raises it, so late signals of an older transport are ignored. Callers of
 * start and invoke wait on shared Waiter objects, which complete fills and resumes from the event
 * loop.
 */
#include "app/core/hub/hub_connection.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

namespace vn {

namespace {

void log(const QString &text)
{
    qDebug().noquote() << QStringLiteral("[HubConnection]>> ") + text;
}

QString textOf(const Json &value)
{
    return value.is_string() ? json::toQString(value.get<std::string>()) : QString();
}

// Needs an entry named WebSockets that also lists the Text format: WebSockets with Binary alone
// gives false, since messages are sent as text.
bool offersWebSockets(const Json &negotiation)
{
    const auto transports = negotiation.find("availableTransports");
    if (transports == negotiation.end() || !transports->is_array())
        return false;
    for (const Json &t : *transports) {
        if (!t.is_object() || textOf(t.value("transport", Json())) != u"WebSockets")
            continue;
        const Json formats = t.value("transferFormats", Json::array());
        for (const Json &f : formats) {
            if (textOf(f) == u"Text")
                return true;
        }
    }
    return false;
}

} // namespace

QString stateName(HubConnectionState state)
{
    switch (state) {
    case HubConnectionState::Disconnected:
        return QStringLiteral("Disconnected");
    case HubConnectionState::Connecting:
        return QStringLiteral("Connecting");
    case HubConnectionState::Connected:
        return QStringLiteral("Connected");
    case HubConnectionState::Reconnecting:
        return QStringLiteral("Reconnecting");
    }
    return {};
}

HubConnection::HubConnection(QUrl url, HubOptions options, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_options(std::move(options))
{
    // Covers the whole attempt, from the negotiation request to the handshake answer;
    // attemptFinished stops it.
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this,
        [this] { attemptFinished(QStringLiteral("Tempo esgotado ao conectar ao hub")); });
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &HubConnection::beginAttempt);
    // A repeating timer that write restarts after each message sent while connected, so a ping
    // goes out only after a full interval without sending.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (isConnected())
            write(hub::ping());
    });
    // Restarted by onText once the handshake is done; when it runs out, the link counts as lost
    // even if the socket still looks open.
    m_serverTimeout.setSingleShot(true);
    connect(&m_serverTimeout, &QTimer::timeout, this, [this] {
        linkLost(QStringLiteral("Nenhuma mensagem do servidor dentro do tempo limite"));
    });
}

HubConnection::~HubConnection()
{
    // Raised first, because aborting the reply can emit finished at once, and negotiated must then
    // see an old attempt and return.
    ++m_attempt;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (m_negotiation)
        m_negotiation->abort();
    const QString error = QStringLiteral("A conexão com o hub foi descartada");
    failPending(error);
    if (auto waiter = std::exchange(m_start, {}))
        complete(waiter, {}, error);
}

// Finishes a waiter once; later calls for it change nothing. The result and error are stored
// before the handle is resumed, and a waiter that has no handle yet just gets its fields set.
void HubConnection::complete(
    const std::shared_ptr<Waiter> &waiter, Json result, std::optional<QString> error)
{
    if (waiter->done)
        return;
    waiter->done = true;
    waiter->result = std::move(result);
    waiter->error = std::move(error);
    // Taking the handle out prevents a second resume. The call is queued on the application
    // object, not on this one, so destroying the connection does not cancel it.
    if (const std::coroutine_handle<> h = std::exchange(waiter->handle, {})) {
        // Resumed from the event loop, never from inside the signal that completed it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

void HubConnection::setState(HubConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Allowed only from Disconnected. Finishes once the handshake is accepted and throws HubError if
// the first attempt fails: retries apply only to a link that was already connected.
QCoro::Task<void> HubConnection::start()
{
    if (m_state != HubConnectionState::Disconnected) {
        throw HubError(
            QStringLiteral("A conexão não pode ser iniciada no estado ") + stateName(m_state));
    }
    auto waiter = std::make_shared<Waiter>();
    m_start = waiter;
    setState(HubConnectionState::Connecting);
    beginAttempt();
    WaiterAwaitable started { waiter };
    co_await started;
    if (waiter->error)
        throw HubError(*waiter->error);
}

void HubConnection::stop()
{
    if (m_state == HubConnectionState::Disconnected)
        return;
    // Taken out before closeWith: a listener of closed may call start again, and the new waiter in
    // m_start must not receive this error.
    const auto waiter = std::exchange(m_start, {});
    closeWith(QString());
    if (waiter)
        complete(waiter, {}, QStringLiteral("A conexão foi parada antes de iniciar"));
}

void HubConnection::on(const QString &target, Handler handler)
{
    m_handlers.append({ target, std::move(handler) });
}

void HubConnection::off(const QString &target)
{
    m_handlers.removeIf([&target](const auto &entry) {
        return entry.first.compare(target, Qt::CaseInsensitive) == 0;
    });
}

bool HubConnection::hasHandlers(const QString &target) const
{
    return std::any_of(m_handlers.cbegin(), m_handlers.cend(), [&target](const auto &entry) {
        return entry.first.compare(target, Qt::CaseInsensitive) == 0;
    });
}

void HubConnection::send(const QString &target, const Json &arguments)
{
    if (!isConnected())
        throw HubError(QStringLiteral("Envio sem conexão com o hub (") + stateName(m_state) + u')');
    write(hub::invocation(target, arguments, std::nullopt));
}

// The id ties the server's completion to the waiter in m_pending, which handleMessage takes out
// when the answer comes. A lost or closed link fails it through failPending; no timer of its own
// limits the wait.
QCoro::Task<Json> HubConnection::invoke(const QString &target, const Json &arguments)
{
    if (!isConnected())
        throw HubError(
            QStringLiteral("Chamada sem conexão com o hub (") + stateName(m_state) + u')');
    const QString id = QString::number(m_nextInvocationId++);
    auto waiter = std::make_shared<Waiter>();
    m_pending.insert(id, waiter);
    write(hub::invocation(target, arguments, id));
    WaiterAwaitable completed { waiter };
    co_await completed;
    if (waiter->error)
        throw HubError(*waiter->error);
    co_return waiter->result;
}

void HubConnection::beginAttempt()
{
    // Also raises m_attempt, so the number must be copied after this call.
    dropTransport();
    const quint64 attempt = m_attempt;
    m_handshakeDone = false;
    m_reader.clear();
    m_attemptTimer.start(m_options.startTimeout);

    QUrl negotiate = m_url;
    negotiate.setPath(m_url.path() + QStringLiteral("/negotiate"));
    QUrlQuery query(m_url);
    query.addQueryItem(QStringLiteral("negotiateVersion"), QStringLiteral("1"));
    negotiate.setQuery(query);
    QNetworkRequest request(negotiate);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain;charset=UTF-8"));
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network.post(request, QByteArray());
    m_negotiation = reply;
    connect(reply, &QNetworkReply::finished, this,
        [this, attempt, reply] { negotiated(attempt, reply); });
}

void HubConnection::negotiated(quint64 attempt, QNetworkReply *reply)
{
    // Comes before the check so that the reply of a dropped attempt is freed too.
    reply->deleteLater();
    if (attempt != m_attempt)
        return;
    m_negotiation = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        attemptFinished(
            QStringLiteral("Falha na negociação (%1): %2").arg(status).arg(reply->errorString()));
        return;
    }
    Json negotiation;
    try {
        negotiation = json::parse(reply->readAll());
    } catch (const Error &) {
        attemptFinished(QStringLiteral("Resposta de negociação inválida"));
        return;
    }
    if (!negotiation.is_object()) {
        attemptFinished(QStringLiteral("Resposta de negociação inválida"));
        return;
    }
    if (negotiation.contains("error")) {
        attemptFinished(QStringLiteral("Negociação recusada: ") + textOf(negotiation.at("error")));
        return;
    }
    if (negotiation.contains("url")) {
        attemptFinished(QStringLiteral("Redirecionamento do hub não suportado"));
        return;
    }
    if (!offersWebSockets(negotiation)) {
        attemptFinished(QStringLiteral("O hub não oferece WebSockets em texto"));
        return;
    }
    m_connectionId = textOf(negotiation.value("connectionId", Json()));
    // Version 1 or later gives a separate connectionToken for the socket. A missing version reads
    // as 0, and then the connectionId serves as the token.
    const bool v1 = negotiation.value("negotiateVersion", Json(0)).is_number_integer()
        && negotiation.value("negotiateVersion", Json(0)).get<int>() >= 1;
    const QString token
        = v1 ? textOf(negotiation.value("connectionToken", Json())) : m_connectionId;
    if (token.isEmpty()) {
        attemptFinished(QStringLiteral("Negociação sem identificador de conexão"));
        return;
    }
    openSocket(attempt, token);
}

void HubConnection::openSocket(quint64 attempt, const QString &token)
{
    QUrl url = m_url;
    url.setScheme(m_url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    QUrlQuery query(m_url);
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, and servers commonly read
    // that as a space: a+b becomes a%2Bb.
    query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(
        m_socket, &QWebSocket::connected, this, [this, attempt] { onSocketConnected(attempt); });
    connect(m_socket, &QWebSocket::textMessageReceived, this,
        [this, attempt](const QString &text) { onText(attempt, text); });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this,
        [this, attempt](const QByteArray &data) { onText(attempt, QString::fromUtf8(data)); });
    connect(
        m_socket, &QWebSocket::disconnected, this, [this, attempt] { onSocketClosed(attempt); });
    m_socket->open(url);
}

void HubConnection::onSocketConnected(quint64 attempt)
{
    if (attempt != m_attempt || !m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(hub::frame(hub::handshakeRequest())));
}

void HubConnection::onText(quint64 attempt, const QString &text)
{
    if (attempt != m_attempt)
        return;
    if (m_handshakeDone)
        m_serverTimeout.start(m_options.serverTimeout);
    // One text can yield several frames: the handshake answer may be followed at once by hub
    // messages, which then go to handleMessage in the same loop.
    const QList<QByteArray> frames = m_reader.feed(text.toUtf8());
    for (const QByteArray &bytes : frames) {
        if (attempt != m_attempt)
            return; // a handler stopped the connection
        Json message;
        try {
            message = json::parse(bytes);
        } catch (const Error &) {
            log(QStringLiteral("mensagem inválida descartada"));
            continue;
        }
        if (!m_handshakeDone) {
            if (!message.is_object() || message.contains("error")) {
                attemptFinished(QStringLiteral("Handshake recusado: ")
                    + (message.is_object() ? textOf(message.at("error")) : QString()));
                return;
            }
            // Set before the call: a listener may stop the connection there, and dropTransport's
            // reset to false must then remain.
            m_handshakeDone = true;
            attemptFinished(std::nullopt);
            continue;
        }
        handleMessage(message);
    }
}

void HubConnection::onSocketClosed(quint64 attempt)
{
    if (attempt != m_attempt || !m_socket)
        return;
    QString reason = m_socket->closeReason();
    if (reason.isEmpty())
        reason = m_socket->errorString();
    const QString error = QStringLiteral("WebSocket fechado: ") + reason;
    if (isConnected())
        linkLost(error);
    else
        attemptFinished(error);
}

// Ends an attempt. An error while Reconnecting leads to the next try, but while Connecting it
// returns to Disconnected and fails start; std::nullopt means that the handshake was accepted.
void HubConnection::attemptFinished(std::optional<QString> error)
{
    m_attemptTimer.stop();
    if (error) {
        dropTransport();
        if (m_state == HubConnectionState::Reconnecting) {
            log(QStringLiteral("tentativa %1 de reconexão falhou: ").arg(m_reconnectTry + 1)
                + *error);
            // The latest failure replaces the earlier reason and is what closed reports if the
            // retries run out.
            m_lostError = *error;
            ++m_reconnectTry;
            scheduleReconnect();
        } else {
            setState(HubConnectionState::Disconnected);
            if (auto waiter = std::exchange(m_start, {}))
                complete(waiter, {}, error);
        }
        return;
    }
    const bool reconnected = m_state == HubConnectionState::Reconnecting;
    m_reconnectTry = 0;
    m_keepAlive.start(m_options.keepAliveInterval);
    m_serverTimeout.start(m_options.serverTimeout);
    setState(HubConnectionState::Connected);
    if (auto waiter = std::exchange(m_start, {}))
        complete(waiter, {}, std::nullopt);
    if (reconnected)
        emit this->reconnected();
}

void HubConnection::handleMessage(const Json &message)
{
    const std::optional<int> type = hub::messageType(message);
    switch (type.value_or(0)) {
    case int(hub::MessageType::Invocation): {
        const QString target = textOf(message.value("target", Json()));
        const Json arguments = message.value("arguments", Json());
        const std::optional<QString> id = message.contains("invocationId")
            ? std::optional(textOf(message.at("invocationId")))
            : std::nullopt;
        // Copied out first, because a handler may call on or off and change m_handlers during the
        // loop.
        QList<Handler> handlers;
        for (const auto &[name, handler] : std::as_const(m_handlers)) {
            if (name.compare(target, Qt::CaseInsensitive) == 0)
                handlers.append(handler);
        }
        // A server that sent an id expects an answer, so it gets an error completion even when no
        // handler exists.
        if (handlers.isEmpty()) {
            log(QStringLiteral("nenhum tratador para ") + target);
            if (id)
                write(hub::completion(
                    *id, Json(), QStringLiteral("Client didn't provide a result.")));
            return;
        }
        const quint64 attempt = m_attempt;
        for (const Handler &handler : std::as_const(handlers))
            handler(arguments);
        // A handler may have stopped or restarted the connection; the id belongs to the old link,
        // so no answer goes out on a new one.
        if (id && attempt == m_attempt && isConnected())
            write(hub::completion(*id, Json(), std::nullopt));
        return;
    }
    case int(hub::MessageType::Completion): {
        // Taking the waiter out means that an unknown id or a second completion finds none and is
        // ignored.
        const auto waiter = m_pending.take(textOf(message.value("invocationId", Json())));
        if (!waiter)
            return;
        if (message.contains("error"))
            complete(waiter, {}, textOf(message.at("error")));
        else
            complete(waiter, message.value("result", Json()), std::nullopt);
        return;
    }
    case int(hub::MessageType::Ping):
        return;
    case int(hub::MessageType::Close): {
        const QString error = textOf(message.value("error", Json()));
        const Json allow = message.value("allowReconnect", Json(false));
        // Only a boolean true permits retries; an absent or other value ends the connection.
        if (allow.is_boolean() && allow.get<bool>())
            linkLost(QStringLiteral("O servidor fechou a conexão: ") + error);
        else
            closeWith(error);
        return;
    }
    default:
        log(QStringLiteral("mensagem de tipo %1 ignorada").arg(type.value_or(0)));
    }
}

void HubConnection::linkLost(const QString &error)
{
    if (!isConnected())
        return;
    log(QStringLiteral("conexão perdida: ") + error);
    dropTransport();
    m_keepAlive.stop();
    m_serverTimeout.stop();
    // Pending calls fail here rather than wait for the new link: they are not sent again.
    failPending(error);
    if (m_options.reconnectDelays.isEmpty()) {
        closeWith(error);
        return;
    }
    m_reconnectTry = 0;
    m_lostError = error;
    setState(HubConnectionState::Reconnecting);
    emit reconnecting(error);
    scheduleReconnect();
}

void HubConnection::scheduleReconnect()
{
    // A listener of stateChanged or reconnecting may have called stop meanwhile.
    if (m_state != HubConnectionState::Reconnecting)
        return;
    // The counter is the index of the next delay: with four delays, indexes 0 to 3 are used, and
    // the fourth failure sets it to 4, which ends the retries.
    if (m_reconnectTry >= m_options.reconnectDelays.size()) {
        log(QStringLiteral("reconexão abandonada após %1 tentativas").arg(m_reconnectTry));
        closeWith(m_lostError);
        return;
    }
    m_reconnectTimer.start(m_options.reconnectDelays.at(m_reconnectTry));
}

// An empty error means a close without a given reason, as from stop: pending calls then get a
// general text, while closed carries the empty string.
void HubConnection::closeWith(const QString &error)
{
    dropTransport();
    m_attemptTimer.stop();
    m_reconnectTimer.stop();
    m_keepAlive.stop();
    m_serverTimeout.stop();
    failPending(error.isEmpty() ? QStringLiteral("A conexão com o hub foi fechada") : error);
    // Read before the change, so that closed is emitted only when another state was left.
    const bool wasDisconnected = m_state == HubConnectionState::Disconnected;
    setState(HubConnectionState::Disconnected);
    if (!wasDisconnected)
        emit closed(error);
}

void HubConnection::dropTransport()
{
    ++m_attempt;
    if (m_negotiation) {
        QNetworkReply *reply = m_negotiation;
        m_negotiation = nullptr;
        reply->abort();
    }
    if (m_socket) {
        QWebSocket *socket = std::exchange(m_socket, nullptr);
        // Disconnected before close, so that closing on purpose does not reach onSocketClosed.
        // Deletion is deferred because this may run inside one of the socket's own signals.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    m_handshakeDone = false;
    m_reader.clear();
}

void HubConnection::failPending(const QString &error)
{
    const auto pending = std::exchange(m_pending, {});
    for (const auto &waiter : pending)
        complete(waiter, {}, error);
}

void HubConnection::write(const Json &message)
{
    // Without a socket the message is dropped silently.
    if (!m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(hub::frame(message)));
    if (isConnected())
        m_keepAlive.start(m_options.keepAliveInterval);
}

} // namespace vn
