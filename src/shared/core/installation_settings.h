#pragma once

#include <QString>

namespace vn {

// Settings of one installation, never compiled-in constants. They come from
// "installation.json" in the application's configuration folder; environment variables override
// each value (VN_SUPERVISOR_USER, VN_SUPERVISOR_PASSWORD, VN_ERROR_TRACKING_DSN,
// VN_REPORT_PERSONAL_DETAILS, VN_SERVER_ADDRESS, VN_DATABASE) and VN_INSTALLATION_FILE names
// another file.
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

    // The settings of this process, read once on first use.
    static const InstallationSettings &current();
    // Replaces the settings of this process (tests, and re-reading after a change of the file).
    static void setCurrent(const InstallationSettings &settings);

    static QString defaultFilePath();
    // Reads a file (missing or unreadable file: defaults), then applies the environment overrides.
    static InstallationSettings load(const QString &filePath);
};

} // namespace vn
