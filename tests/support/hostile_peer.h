#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace vn::test {

// A raw HTTP peer on 127.0.0.1 (a free port) that answers every request with the same reply,
// written as it is: a head, then a fixed body or one that never ends. For what the back-office
// would never send: endless bodies, sizes it announces and does not send.
class HostilePeer : public QObject
{
    Q_OBJECT

public:
    HostilePeer();
    ~HostilePeer() override;

    // The reply: `head` is the status line and headers (each ending "\r\n"; the blank line is
    // added), followed by `body`.
    void answer(QByteArray head, QByteArray body = {});
    // The head, then `chunk` again and again while the client reads, until it hangs up.
    void answerEndlessly(QByteArray head, QByteArray chunk);

    QString url(const QString &path = QStringLiteral("/")) const;
    qint64 bodyBytesWritten() const { return m_written; }
    int hangUps() const { return m_hangUps; }

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_body;
    bool m_endless = false;
    qint64 m_written = 0;
    int m_hangUps = 0;
};

} // namespace vn::test
