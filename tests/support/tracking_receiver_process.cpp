/*
 * Runs the receiver as a child process and turns its output into JSON reports. start() must
 * succeed first, because connectionString() uses the port it reads from standard error. After
 * that, reports() and waitForReports() both drain standard output through readOutput(), which adds
 * to one growing list.
 */
#include "support/tracking_receiver_process.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace vn::test {

TrackingReceiverProcess::TrackingReceiverProcess(QString key, QString outputFile)
    : m_key(std::move(key)), m_outputFile(std::move(outputFile))
{ }

TrackingReceiverProcess::~TrackingReceiverProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TrackingReceiverProcess::start(int timeoutMs)
{
    // Port 0 leaves the choice of a free port to the system, so the real one has to be read back
    // from the receiver's output.
    QStringList args { QStringLiteral("--port"), QStringLiteral("0") };
    if (!m_key.isEmpty())
        args << QStringLiteral("--key") << m_key;
    if (!m_outputFile.isEmpty())
        args << QStringLiteral("--out") << m_outputFile;
    m_process.start(
        QStringLiteral(VN_BINARY_DIR "/tools/tracking_receiver/vn-tracking-receiver"), args);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray errors;
    QDeadlineTimer deadline(timeoutMs);
    // Errors accumulate across the 50 ms reads, so text split between reads can still match. A
    // receiver that exits ends the loop early.
    while (m_port == 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(50);
        errors += m_process.readAllStandardError();
        const auto m = listening.match(QString::fromUtf8(errors));
        if (m.hasMatch())
            m_port = quint16(m.captured(1).toUInt());
    }
    return m_port != 0;
}

QString TrackingReceiverProcess::connectionString(const QString &project) const
{
    return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(m_key).arg(m_port).arg(project);
}

void TrackingReceiverProcess::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    // Only complete lines are parsed: with {"a":1}, a newline and {"b" buffered, one report is
    // added and {"b" waits for the next read.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_reports << doc.object();
    }
}

QList<QJsonObject> TrackingReceiverProcess::reports()
{
    readOutput();
    return m_reports;
}

bool TrackingReceiverProcess::waitForReports(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return reports().size() >= count; }, timeoutMs);
}

} // namespace vn::test
