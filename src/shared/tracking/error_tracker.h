#pragma once

#include "shared/tracking/tracking_endpoint.h"
#include "shared/tracking/tracking_report.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQueue>

#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vn {

struct TrackingOptions
{
    QString connectionString; // empty or invalid: nothing is reported
    bool reportPersonalDetails = false;
    QString release;
    QString crashFolder; // where fatal signals leave their report; empty: none
    int queueLimit = 50; // reports waiting beyond this are dropped
    int sendTimeoutMs = 15000;

    // From the installation settings: connection string, personal details, the application's
    // version, and "crashes" in the application's data folder.
    static TrackingOptions fromInstallation();
};

// Sends error and crash reports as JSON (POST) to the error-tracking service. Capturing only
// queues the report: sending happens later on the event loop, one report at a time, so no caller
// ever waits on the network. Nothing is built or sent when the connection string is not usable.
class ErrorTracker : public QObject
{
    Q_OBJECT
public:
    explicit ErrorTracker(TrackingOptions options, QObject *parent = nullptr);
    ~ErrorTracker() override;

    // The process-wide tracker: replaces any earlier one, receives the failures of detached tasks
    // and of event handlers, installs the crash handler and sends the crash reports of earlier
    // runs. Lives until stop() or the end of the application object.
    static ErrorTracker *start(TrackingOptions options);
    static ErrorTracker *current();
    static void stop();

    bool isEnabled() const { return m_endpoint.has_value(); }
    const TrackingOptions &options() const { return m_options; }

    // Each returns the event id of the queued report, or an empty text when nothing is sent.
    QString captureException(
        std::exception_ptr error, const QString &source = QStringLiteral("explicit"));
    QString captureMessage(const QString &message, TrackingLevel level = TrackingLevel::Info);
    QString capture(TrackingReport report, const QString &crashFile = {});

    // Queues the crash report files of earlier runs; each file is removed once the service took it.
    int sendCrashReports();

    int pendingCount() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }
    int droppedCount() const { return m_dropped; }

    // Waits until every queued report has been answered or the time is up; true when all were.
    QCoro::Task<bool> flush(int timeoutMs);

signals:
    void reportFinished(const QString &eventId, bool accepted);
    void idle();

private:
    struct Pending
    {
        QString eventId;
        QByteArray body;
        QString crashFile;
    };

    void scheduleSend();
    void sendNext();
    void onFinished(QNetworkReply *reply, const Pending &pending);

    TrackingOptions m_options;
    std::optional<TrackingEndpoint> m_endpoint;
    QNetworkAccessManager *m_network = nullptr;
    QQueue<Pending> m_queue;
    bool m_inFlight = false;
    bool m_sendScheduled = false;
    int m_dropped = 0;
};

// Report through the process-wide tracker; nothing happens when none runs.
QString captureException(
    std::exception_ptr error, const QString &source = QStringLiteral("explicit"));
QString captureMessage(const QString &message, TrackingLevel level = TrackingLevel::Info);

// Starts the process-wide tracker with the options, then runs the application runner. A failure
// of the runner is reported, given a short time to leave, and rethrown to the caller.
QCoro::Task<void> runWithErrorTracking(
    TrackingOptions options, std::function<QCoro::Task<void>()> runner);

} // namespace vn
