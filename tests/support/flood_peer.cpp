/*
 * Serves one connection at a time from a thread without an event loop, which is why the sockets
 * are driven by blocking waitFor calls. The test's thread shares only atomics with it: the port,
 * the stop flag and the counters. The waits are short so that the stop flag is seen soon.
 */
#include "support/flood_peer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace vn::test {

FloodPeer::FloodPeer(QByteArray head, QByteArray piece)
    : m_head(std::move(head)), m_piece(std::move(piece))
{
    start();
    // The port becomes non-zero once the server listens, so url() is usable when the constructor
    // returns. If listening fails the thread ends, which also ends this loop, and the port stays
    // 0.
    while (m_port == 0 && !isFinished())
        QThread::yieldCurrentThread();
}

FloodPeer::~FloodPeer()
{
    // The flag must come before wait(), or run() would not end. The thread has to finish before
    // the members it uses are destroyed.
    m_stop = true;
    wait();
}

QString FloodPeer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port.load()) + path;
}

void FloodPeer::run()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return;
    m_port = server.serverPort();
    while (!m_stop) {
        if (!server.waitForNewConnection(50))
            continue;
        QTcpSocket *socket = server.nextPendingConnection();
        QByteArray request;
        bool flooding = false;
        while (!flooding && !m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            // A request may arrive in pieces, so bytes are gathered until the blank line that ends
            // its headers.
            if (!request.contains("\r\n\r\n")) {
                if (socket->waitForReadyRead(50))
                    request += socket->readAll();
                continue;
            }
            // "/redirect…" first leads to "/flood" on the same host.
            if (request.split(' ').value(1).startsWith("/redirect")) {
                socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: /flood\r\n"
                              "Content-Length: 0\r\n\r\n");
                socket->waitForBytesWritten(1000);
                // The answered request is forgotten so that the next one on this same connection,
                // such as the one for "/flood", is read afresh.
                request.clear();
                continue;
            }
            flooding = true;
        }
        socket->write(m_head + "\r\n");
        // Blocks while the loopback's buffers are full: the client's reading sets the pace.
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(m_piece);
            // Counts bytes when they are queued, so the total can run ahead of what the client has
            // read.
            m_written += m_piece.size();
            // Waits until the piece has left the socket's own buffer before queueing another,
            // which keeps memory use bounded.
            while (!m_stop && socket->bytesToWrite() > 0
                && socket->state() == QAbstractSocket::ConnectedState)
                socket->waitForBytesWritten(50);
        }
        // Also counts a connection that ends because the peer is being stopped.
        ++m_hangUps;
        delete socket;
    }
}

} // namespace vn::test
