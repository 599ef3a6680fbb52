#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

class QWebSocket;

namespace scalehub {

using Json = nlohmann::ordered_json;

// One thing the hub saw or did, in order.
struct Event
{
    // "negotiate", "websocket", "rejected", "handshake", "invocation", "ping", "close", "push",
    // "drop", "disconnect"
    QString kind;
    QString detail; // the target of an invocation, the text of a push, the reason of a rejection
};

class Front;

// A scale service speaking the JSON hub protocol at "/balancaHub" on 127.0.0.1: negotiation, the
// WebSocket, the handshake, pings both ways and the close message. An invocation of
// "CapturaPeso" is completed and answered by a "CapturaPeso" call carrying the current reply
// arguments ([{"peso": weight}]); weights can also be pushed unsolicited, and links dropped.
// Test hooks over HTTP (for tools outside the process):
//   POST /__test/weight   body: the reply arguments (a JSON array) or a bare number (the weight)
//   POST /__test/push     body: the same; sent to every client at once
//   POST /__test/drop     drops every link
//   GET  /__test/events   the events as JSON [{"kind", "detail"}]
class ScaleHub : public QObject
{
    Q_OBJECT
public:
    explicit ScaleHub(QObject *parent = nullptr);
    ~ScaleHub() override;

    // Listens on 127.0.0.1 (port 0: any free one); the bound port, 0 on failure.
    quint16 listen(quint16 port = 0);
    // Stops listening and drops every link.
    void close();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/balancaHub"
    QString hubUrl() const;

    // The arguments of the "CapturaPeso" answer.
    void setWeight(double kilograms);
    void setReplyArguments(Json arguments);
    const Json &replyArguments() const { return m_reply; }
    // false: invocations are completed but no weight is sent back.
    void setAnswering(bool answering) { m_answering = answering; }
    // true: negotiation answers 503, so connecting and reconnecting fail.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // How often the hub pings each client (15 s by default).
    void setPingInterval(std::chrono::milliseconds interval);

    // A "CapturaPeso" call with these arguments to every client that finished its handshake.
    void push(const Json &arguments);
    void pushWeight(double kilograms);
    // Aborts every WebSocket, as a lost network would.
    void dropConnections();
    // Sends the close message, with allowReconnect as given, and closes every link.
    void closeConnections(const QString &error, bool allowReconnect);

    // Links that finished their handshake.
    int clientCount() const;
    QList<Event> events() const { return m_events; }
    int count(const QString &kind) const;
    void clearEvents() { m_events.clear(); }

signals:
    void eventRecorded(const scalehub::Event &event);

private:
    friend class Front;
    struct Client;

    QByteArray negotiate();
    bool acceptsToken(const QString &token) const { return m_tokens.contains(token); }
    void accept(std::unique_ptr<QWebSocket> socket);
    void onText(Client *client, const QString &text);
    void onMessage(Client *client, const Json &message);
    void send(Client *client, const Json &message);
    void removeClient(Client *client);
    QByteArray control(const QString &method, const QString &path, const QByteArray &body);
    void record(const QString &kind, const QString &detail = {});

    std::unique_ptr<Front> m_front;
    quint16 m_port = 0;
    Json m_reply;
    bool m_answering = true;
    bool m_refusing = false;
    std::chrono::milliseconds m_pingInterval = std::chrono::seconds(15);
    QSet<QString> m_tokens;
    quint64 m_nextConnection = 0;
    QList<Client *> m_clients;
    QList<Event> m_events;
};

} // namespace scalehub
