#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

namespace vn {

enum class TrackingLevel { Info, Warning, Error, Fatal };

// One error or crash report as it is sent: a JSON object.
struct TrackingReport
{
    QString eventId; // UUID v4
    QString timestamp; // UTC, ISO 8601 with milliseconds
    TrackingLevel level = TrackingLevel::Error;
    QString source; // "explicit", "event-handler", "detached-task", "runner", "crash"
    QString message; // captureMessage
    QString exceptionType; // captureException, crashes (the signal's name)
    QString exceptionValue;
    QStringList stack;
    QString release;

    // Filled only when the installation allows personal and device details.
    bool hasDeviceDetails = false;
    QString userName;
    QString hostName;
    QString os;

    // A new report with a fresh id and the current time.
    static TrackingReport create(TrackingLevel level, QString source);
    // User name, host name and operating system of this machine.
    void addDeviceDetails();

    QByteArray toJson() const;
};

QString levelName(TrackingLevel level);

// Removes the query, fragment and user information of every URL or absolute path in a text, so
// that no query value or credential reaches a report.
QString stripUrlQueries(const QString &text);

struct ExceptionDescription
{
    QString type; // the dynamic type, demangled where the platform allows
    QString value; // the exception's text
};
ExceptionDescription describeException(std::exception_ptr error);

} // namespace vn
