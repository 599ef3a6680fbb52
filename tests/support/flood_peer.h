#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

namespace vn::test {

// A raw HTTP peer on 127.0.0.1 (a free port) in a thread of its own, answering each request with
// `head` and then `piece` again and again, as fast as the loopback takes them, until the client
// hangs up; a request for a path beginning "/redirect" is first sent on to "/flood" (307).
// Unlike HostilePeer it does not wait for the test's loop: it sends as a remote server
// does, faster than a busy terminal reads.
class FloodPeer : public QThread
{
public:
    FloodPeer(QByteArray head, QByteArray piece);
    ~FloodPeer() override;

    QString url(const QString &path = QStringLiteral("/")) const;
    qint64 bodyBytesWritten() const { return m_written; }
    int hangUps() const { return m_hangUps; }

protected:
    void run() override;

private:
    QByteArray m_head;
    QByteArray m_piece;
    std::atomic<quint16> m_port { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_written { 0 };
    std::atomic<int> m_hangUps { 0 };
};

} // namespace vn::test
