#include "support/hostile_peer.h"

#include <QTcpSocket>

namespace vn::test {

HostilePeer::HostilePeer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

// The connections go while the peer is whole: their handlers use its members, and a socket
// closed by the QObject destructor would call them on a peer already half gone.
HostilePeer::~HostilePeer()
{
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect();
        delete socket;
    }
}

void HostilePeer::answer(QByteArray head, QByteArray body)
{
    m_head = std::move(head);
    m_body = std::move(body);
    m_endless = false;
}

void HostilePeer::answerEndlessly(QByteArray head, QByteArray chunk)
{
    m_head = std::move(head);
    m_body = std::move(chunk);
    m_endless = true;
}

QString HostilePeer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path;
}

void HostilePeer::serve(QTcpSocket *socket)
{
    socket->setParent(this);
    auto request = std::make_shared<QByteArray>();
    // Keeps about 1 MB in flight: the peer writes as fast as the client reads, no faster.
    const auto more = [this, socket] {
        while (socket->state() == QAbstractSocket::ConnectedState
            && socket->bytesToWrite() < 1024 * 1024) {
            socket->write(m_body);
            m_written += m_body.size();
        }
    };
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, more] {
        const bool answered = request->contains("\r\n\r\n");
        *request += socket->readAll();
        if (answered || !request->contains("\r\n\r\n"))
            return;
        socket->write(m_head + "\r\n");
        if (m_endless) {
            more();
            return;
        }
        socket->write(m_body);
        m_written += m_body.size();
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, more] {
        if (m_endless)
            more();
    });
    connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        ++m_hangUps;
        socket->deleteLater();
    });
}

} // namespace vn::test
