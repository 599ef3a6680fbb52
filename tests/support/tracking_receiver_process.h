#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace vn::test {

// The error-tracking test receiver (tools/tracking_receiver) run as a process on 127.0.0.1 with a
// free port; collects the reports it prints.
class TrackingReceiverProcess
{
public:
    explicit TrackingReceiverProcess(
        QString key = QStringLiteral("chave-teste"), QString outputFile = {});
    ~TrackingReceiverProcess();

    // Starts the receiver and waits for its port; false when it did not come up.
    bool start(int timeoutMs = 10000);
    quint16 port() const { return m_port; }
    // A connection string for this receiver.
    QString connectionString(const QString &project = QStringLiteral("7")) const;

    // Every report received so far, in order.
    QList<QJsonObject> reports();
    // Waits (running the event loop) until at least count reports arrived.
    bool waitForReports(int count, int timeoutMs = 10000);

private:
    void readOutput();

    QString m_key;
    QString m_outputFile;
    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_reports;
    quint16 m_port = 0;
};

} // namespace vn::test
