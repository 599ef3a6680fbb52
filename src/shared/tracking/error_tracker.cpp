/*
 * Turns exceptions, messages and leftover crash files into JSON bodies and posts them one at a
 * time. A capture builds the body in the calling thread and queues it on the tracker's thread; a
 * zero timer then starts sendNext(), and each finished reply starts the next until the queue is
 * empty and idle() goes out. Process-wide use hangs on one pointer that start() sets and stop()
 * clears; without it the free functions return an empty text.
 */
#include "shared/tracking/error_tracker.h"

#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/tracking/crash_handler.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace vn {

namespace {

// With 25 files on disk the 5 oldest are deleted unsent and 20 are read.
constexpr int kCrashFilesKept = 20;

// A QPointer, because the application object owns the tracker and may delete it first; current()
// then gives null instead of a dangling pointer.
QPointer<ErrorTracker> &processTracker()
{
    static QPointer<ErrorTracker> tracker;
    return tracker;
}

} // namespace

TrackingOptions TrackingOptions::fromInstallation()
{
    const InstallationSettings &settings = InstallationSettings::current();
    TrackingOptions o;
    o.connectionString = settings.errorTrackingDsn;
    o.reportPersonalDetails = settings.reportPersonalDetails;
    o.release = QCoreApplication::applicationVersion();
    o.crashFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/crashes");
    return o;
}

ErrorTracker::ErrorTracker(TrackingOptions options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_endpoint(TrackingEndpoint::parse(m_options.connectionString))
{
    // Blank text means reporting is off and stays silent. The warning leaves the rejected text
    // out, because it can hold the key.
    if (!m_endpoint && !m_options.connectionString.trimmed().isEmpty())
        qWarning().noquote() << "[ErrorTracker]>> unusable connection string: nothing is reported";
}

ErrorTracker::~ErrorTracker()
{
    // The pointer still equals this here, since QObject's own destructor clears it later. A
    // tracker built without start() leaves the process-wide hooks alone.
    if (processTracker() == this) {
        setDetachedFailureSink({});
        uninstallCrashHandler();
    }
}

ErrorTracker *ErrorTracker::start(TrackingOptions options)
{
    // Comes first, while the pointer still names the old tracker, so that its destructor unhooks
    // the old sink and crash handler before new ones are set.
    stop();
    auto *tracker = new ErrorTracker(std::move(options), QCoreApplication::instance());
    processTracker() = tracker;
    setDetachedFailureSink([](std::exception_ptr error) {
        vn::captureException(error, QStringLiteral("detached-task"));
    });
    if (tracker->isEnabled()) {
        installCrashHandler(tracker->m_options.crashFolder, tracker->m_options.release);
        tracker->sendCrashReports();
    }
    return tracker;
}

ErrorTracker *ErrorTracker::current()
{
    return processTracker();
}

void ErrorTracker::stop()
{
    delete processTracker().data();
    processTracker() = nullptr;
}

QString ErrorTracker::captureException(std::exception_ptr error, const QString &source)
{
    if (!isEnabled() || !error)
        return {};
    TrackingReport report = TrackingReport::create(TrackingLevel::Error, source);
    const ExceptionDescription d = describeException(error);
    report.exceptionType = d.type;
    report.exceptionValue = d.value;
    return capture(std::move(report));
}

QString ErrorTracker::captureMessage(const QString &message, TrackingLevel level)
{
    if (!isEnabled())
        return {};
    TrackingReport report = TrackingReport::create(level, QStringLiteral("explicit"));
    report.message = message;
    return capture(std::move(report));
}

QString ErrorTracker::capture(TrackingReport report, const QString &crashFile)
{
    if (!isEnabled())
        return {};
    if (report.release.isEmpty())
        report.release = m_options.release;
    if (m_options.reportPersonalDetails)
        report.addDeviceDetails();
    // The body is final from here on, so release and device details must be set before this line.
    Pending pending { report.eventId, report.toJson(), crashFile };

    if (QThread::currentThread() != thread()) {
        // The queue belongs to the tracker's thread, so another thread posts the finished body
        // there. The id goes back before the limit is checked; a drop shows only in m_dropped.
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                if (m_queue.size() < m_options.queueLimit) {
                    m_queue.enqueue(pending);
                    scheduleSend();
                } else {
                    ++m_dropped;
                }
            },
            Qt::QueuedConnection);
        return pending.eventId;
    }
    if (m_queue.size() >= m_options.queueLimit) {
        ++m_dropped;
        qWarning().noquote() << "[ErrorTracker]>> queue full, report dropped";
        return {};
    }
    m_queue.enqueue(pending);
    scheduleSend();
    return report.eventId;
}

int ErrorTracker::sendCrashReports()
{
    if (!isEnabled())
        return 0;
    QStringList files = crashReportFiles(m_options.crashFolder);
    while (files.size() > kCrashFilesKept)
        QFile::remove(files.takeFirst());
    int queued = 0;
    for (const QString &file : std::as_const(files)) {
        std::optional<TrackingReport> report = readCrashReport(file);
        if (!report) {
            qWarning().noquote() << "[ErrorTracker]>> unreadable crash report removed";
            QFile::remove(file);
            continue;
        }
        if (!capture(std::move(*report), file).isEmpty())
            ++queued;
    }
    return queued;
}

void ErrorTracker::scheduleSend()
{
    // Three captures in one turn of the event loop share one timer; while a reply is awaited none
    // is needed, because onFinished() goes on by itself.
    if (m_inFlight || m_sendScheduled)
        return;
    m_sendScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_sendScheduled = false;
        sendNext();
    });
}

void ErrorTracker::sendNext()
{
    // Happens when a slot on reportFinished() captures: that schedules a timer, onFinished() then
    // posts the next report itself, and the timer fires while it is under way.
    if (m_inFlight)
        return;
    if (m_queue.isEmpty()) {
        emit idle();
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    const Pending pending = m_queue.dequeue();
    QNetworkRequest request(m_endpoint->storeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(TrackingEndpoint::kKeyHeader, m_endpoint->key);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // A stalled transfer ends as an error after this time, so m_inFlight is released and the queue
    // moves on.
    request.setTransferTimeout(m_options.sendTimeoutMs);
    m_inFlight = true;
    QNetworkReply *reply = m_network->post(request, pending.body);
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, pending] { onFinished(reply, pending); });
}

// A refused or failed report is not queued again; only one with a crash file gets another chance,
// as its file stays.
void ErrorTracker::onFinished(QNetworkReply *reply, const Pending &pending)
{
    reply->deleteLater();
    m_inFlight = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool accepted = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (accepted) {
        qDebug().noquote() << QStringLiteral("[ErrorTracker]>> report sent ") + pending.eventId;
        if (!pending.crashFile.isEmpty())
            QFile::remove(pending.crashFile);
    } else {
        qWarning().noquote() << QStringLiteral(
            "[ErrorTracker]>> report not sent %1 (status %2, error %3)")
                                    .arg(pending.eventId)
                                    .arg(status)
                                    .arg(int(reply->error()));
    }
    // The flag is already down, so a slot reading pendingCount() no longer counts this report, and
    // the last reportFinished() comes before idle().
    emit reportFinished(pending.eventId, accepted);
    sendNext();
}

QCoro::Task<bool> ErrorTracker::flush(int timeoutMs)
{
    if (pendingCount() == 0)
        co_return true;
    QPointer<ErrorTracker> self(this);
    const auto done
        = co_await qCoro(this, &ErrorTracker::idle, std::chrono::milliseconds(timeoutMs));
    // No value means the time ran out. The tracker may be deleted during the wait, so only the
    // local self is read afterwards. True says answered, not accepted.
    co_return done.has_value() && self;
}

QString captureException(std::exception_ptr error, const QString &source)
{
    ErrorTracker *tracker = ErrorTracker::current();
    return tracker ? tracker->captureException(std::move(error), source) : QString();
}

QString captureMessage(const QString &message, TrackingLevel level)
{
    ErrorTracker *tracker = ErrorTracker::current();
    return tracker ? tracker->captureMessage(message, level) : QString();
}

QCoro::Task<void> runWithErrorTracking(
    TrackingOptions options, std::function<QCoro::Task<void>()> runner)
{
    ErrorTracker::start(std::move(options));
    std::exception_ptr failure;
    try {
        co_await runner();
    } catch (...) {
        // co_await is not allowed inside a handler, so the exception is kept and dealt with after
        // the block.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qWarning().noquote() << "[ErrorTracker]>> the application runner failed";
    if (QPointer<ErrorTracker> tracker = ErrorTracker::current()) {
        tracker->captureException(failure, QStringLiteral("runner"));
        co_await tracker->flush(3000);
    }
    std::rethrow_exception(failure);
}

} // namespace vn
