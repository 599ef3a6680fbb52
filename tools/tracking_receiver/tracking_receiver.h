#pragma once

#include <QFile>
#include <QHttpServer>
#include <QObject>

namespace tracking_receiver {

// Accepts reports on POST /api/<project>/store/ (127.0.0.1 only). Each report that carries the
// expected key (when one is set) and is a JSON object is emitted, and appended as one line to the
// output file when one is given.
class Receiver : public QObject
{
    Q_OBJECT
public:
    Receiver(QByteArray key, const QString &outputPath, QObject *parent = nullptr);

    // The bound port, 0 when listening failed.
    quint16 listen(quint16 port);

signals:
    void reportReceived(const QByteArray &jsonLine);

private:
    QHttpServerResponse receive(const QHttpServerRequest &request);

    QHttpServer m_server;
    QByteArray m_key;
    QFile m_output;
};

} // namespace tracking_receiver
