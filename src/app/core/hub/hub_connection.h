#pragma once

#include "app/core/hub/hub_protocol.h"
#include "shared/core/vn_error.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QWebSocket;

namespace vn {

// A start that failed, an invocation that was refused or lost with its connection.
class HubError : public Error
{
public:
    using Error::Error;
};

enum class HubConnectionState { Disconnected, Connecting, Connected, Reconnecting };

// "Disconnected", "Connecting"...
QString stateName(HubConnectionState state);

struct HubOptions
{
    // Waits before each reconnection try after the link was lost; empty: no reconnection. After
    // the last failed try the connection stays disconnected.
    QList<std::chrono::milliseconds> reconnectDelays { std::chrono::seconds(0),
        std::chrono::seconds(2), std::chrono::seconds(10), std::chrono::seconds(30) };
    // A ping goes out when nothing was sent for this long.
    std::chrono::milliseconds keepAliveInterval = std::chrono::seconds(15);
    // The link counts as lost when nothing arrived for this long.
    std::chrono::milliseconds serverTimeout = std::chrono::seconds(30);
    // Negotiation, WebSocket opening and handshake together.
    std::chrono::milliseconds startTimeout = std::chrono::seconds(15);
};

// A client of a real-time hub speaking the JSON hub protocol over WebSockets: negotiation
// (POST <url>/negotiate?negotiateVersion=1), the WebSocket at <url>?id=<connection token>, the
// handshake, invocations in both directions, pings, the close message, and automatic
// reconnection after a lost link.
//
//     HubConnection hub(QUrl(u"http://127.0.0.1:5050/balancaHub"_s));
//     hub.on(u"CapturaPeso"_s, [](const Json &arguments) { ... });
//     co_await hub.start();                       // throws HubError
//     hub.send(u"CapturaPeso"_s);                 // no completion expected
//     Json r = co_await hub.invoke(u"Soma"_s, Json::array({ 1, 2 }));
class HubConnection : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Json &arguments)>;

    explicit HubConnection(QUrl url, HubOptions options = {}, QObject *parent = nullptr);
    ~HubConnection() override;

    const QUrl &url() const { return m_url; }
    const HubOptions &options() const { return m_options; }
    HubConnectionState state() const { return m_state; }
    bool isConnected() const { return m_state == HubConnectionState::Connected; }
    // The connection id the server gave at the last negotiation.
    const QString &connectionId() const { return m_connectionId; }

    // Connects; completes once the handshake was answered. Throws HubError when the connection is
    // not disconnected, when a step fails or times out, or when stop() comes first.
    QCoro::Task<void> start();
    // Closes the link and cancels a start or a reconnection; pending invocations fail. Nothing
    // happens when already disconnected.
    void stop();

    // Handlers of a target the server invokes (names compared without letter case), run in the
    // order they were added with the message's "arguments" member as it came.
    void on(const QString &target, Handler handler);
    void off(const QString &target);
    bool hasHandlers(const QString &target) const;

    // An invocation without id: the server sends no completion. Throws HubError when not
    // connected.
    void send(const QString &target, const Json &arguments = Json::array());
    // An invocation with an id; yields the completion's result. The message is sent before the
    // first suspension, so a caller may drop the task. Throws HubError when not connected, for an
    // error completion and when the connection closes first.
    QCoro::Task<Json> invoke(const QString &target, const Json &arguments = Json::array());

signals:
    void stateChanged(vn::HubConnectionState state);
    // The link was lost; reconnection tries begin.
    void reconnecting(const QString &error);
    void reconnected();
    // The connection became disconnected: stopped, closed by the server, or given up.
    void closed(const QString &error);

private:
    // Something a coroutine waits for: resumed on the next turn of the event loop once done.
    struct Waiter
    {
        bool done = false;
        Json result;
        std::optional<QString> error;
        std::coroutine_handle<> handle;
    };
    struct WaiterAwaitable
    {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
        void await_resume() const { }
    };
    static void complete(
        const std::shared_ptr<Waiter> &waiter, Json result, std::optional<QString> error);

    void setState(HubConnectionState state);
    void beginAttempt();
    void negotiated(quint64 attempt, QNetworkReply *reply);
    void openSocket(quint64 attempt, const QString &token);
    void onSocketConnected(quint64 attempt);
    void onText(quint64 attempt, const QString &text);
    void onSocketClosed(quint64 attempt);
    void attemptFinished(std::optional<QString> error);
    void handleMessage(const Json &message);
    void linkLost(const QString &error);
    void scheduleReconnect();
    void closeWith(const QString &error);
    void dropTransport();
    void failPending(const QString &error);
    void write(const Json &message);

    QUrl m_url;
    HubOptions m_options;
    HubConnectionState m_state = HubConnectionState::Disconnected;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_negotiation;
    QWebSocket *m_socket = nullptr;
    hub::FrameReader m_reader;
    bool m_handshakeDone = false;
    quint64 m_attempt = 0; // each try and each stop starts a new one; late signals are dropped
    std::shared_ptr<Waiter> m_start; // the start() waiting for the current try
    int m_reconnectTry = 0;
    QString m_lostError;
    QString m_connectionId;
    QTimer m_attemptTimer;
    QTimer m_reconnectTimer;
    QTimer m_keepAlive;
    QTimer m_serverTimeout;
    qint64 m_nextInvocationId = 0;
    QHash<QString, std::shared_ptr<Waiter>> m_pending;
    QList<std::pair<QString, Handler>> m_handlers;
};

} // namespace vn
