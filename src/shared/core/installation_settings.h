#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace vn {

// Settings of one installation, never compiled-in constants. They come from
// "installation.json" in the application's configuration folder; environment variables override
// each value (VN_SUPERVISOR_USER, VN_SUPERVISOR_PASSWORD, VN_ERROR_TRACKING_DSN,
// VN_REPORT_PERSONAL_DETAILS, VN_SERVER_ADDRESS, VN_DATABASE, VN_REQUEST_TIMEOUT_SECONDS) and
// VN_INSTALLATION_FILE names another file.
struct InstallationSettings
{
    QString supervisorUser = QStringLiteral("supervisor");
    QString supervisorPassword; // no built-in value: each installation sets it
    QString errorTrackingDsn; // empty: nothing is reported
    bool reportPersonalDetails = false;
    // What the first-start form proposes while no server is stored: the back-office's base address
    // ("http://host:port") and its database name. Empty: the form starts empty.
    QString serverAddress;
    QString database;
    // The longest a server request may take, reply included ("requestTimeoutSeconds", a number of
    // seconds, fractions allowed); 0: no limit. A value that is not a number of at least 0 keeps
    // the default.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(120);
    // What was wrong with the file, one text a fault, each naming the file (never a value from
    // it): content that is not a JSON object, a member of the wrong type. The values concerned
    // keep their defaults. A missing file is no fault.
    QStringList problems;

    // The settings of this process, read once on first use.
    static const InstallationSettings &current();
    // Replaces the settings of this process (tests, and re-reading after a change of the file).
    static void setCurrent(const InstallationSettings &settings);

    static QString defaultFilePath();
    // Reads a file (missing or unreadable file: defaults, the latter with a problem), then applies
    // the environment overrides.
    static InstallationSettings load(const QString &filePath);
};

} // namespace vn
