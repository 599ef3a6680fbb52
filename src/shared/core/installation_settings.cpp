#include "shared/core/installation_settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <optional>

namespace vn {

namespace {

std::optional<InstallationSettings> &slot()
{
    static std::optional<InstallationSettings> s;
    return s;
}

void overrideFromEnv(const char *name, QString &target)
{
    if (qEnvironmentVariableIsSet(name))
        target = qEnvironmentVariable(name);
}

QString textOf(const nlohmann::json &obj, const char *key, const QString &fallback)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// A number of seconds of at least 0 (and below a year), as milliseconds.
std::optional<std::chrono::milliseconds> durationOf(double seconds)
{
    if (!(seconds >= 0 && seconds < 365.0 * 24 * 3600))
        return std::nullopt;
    return std::chrono::milliseconds(qint64(seconds * 1000 + 0.5));
}

} // namespace

const InstallationSettings &InstallationSettings::current()
{
    if (!slot())
        slot() = load(qEnvironmentVariableIsSet("VN_INSTALLATION_FILE")
                ? qEnvironmentVariable("VN_INSTALLATION_FILE")
                : defaultFilePath());
    return *slot();
}

void InstallationSettings::setCurrent(const InstallationSettings &settings)
{
    slot() = settings;
}

QString InstallationSettings::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/installation.json");
}

InstallationSettings InstallationSettings::load(const QString &filePath)
{
    InstallationSettings s;
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const auto obj = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
        if (obj.is_object()) {
            s.supervisorUser = textOf(obj, "supervisorUser", s.supervisorUser);
            s.supervisorPassword = textOf(obj, "supervisorPassword", s.supervisorPassword);
            s.errorTrackingDsn = textOf(obj, "errorTrackingDsn", s.errorTrackingDsn);
            s.serverAddress = textOf(obj, "serverAddress", s.serverAddress);
            s.database = textOf(obj, "database", s.database);
            const auto it = obj.find("reportPersonalDetails");
            if (it != obj.end() && it->is_boolean())
                s.reportPersonalDetails = it->get<bool>();
            const auto timeout = obj.find("requestTimeoutSeconds");
            if (timeout != obj.end() && timeout->is_number())
                s.requestTimeout = durationOf(timeout->get<double>()).value_or(s.requestTimeout);
        }
    }
    overrideFromEnv("VN_SUPERVISOR_USER", s.supervisorUser);
    overrideFromEnv("VN_SUPERVISOR_PASSWORD", s.supervisorPassword);
    overrideFromEnv("VN_ERROR_TRACKING_DSN", s.errorTrackingDsn);
    overrideFromEnv("VN_SERVER_ADDRESS", s.serverAddress);
    overrideFromEnv("VN_DATABASE", s.database);
    if (qEnvironmentVariableIsSet("VN_REPORT_PERSONAL_DETAILS"))
        s.reportPersonalDetails
            = qEnvironmentVariable("VN_REPORT_PERSONAL_DETAILS") == QLatin1String("1");
    if (qEnvironmentVariableIsSet("VN_REQUEST_TIMEOUT_SECONDS")) {
        bool ok = false;
        const double seconds = qEnvironmentVariable("VN_REQUEST_TIMEOUT_SECONDS").toDouble(&ok);
        if (ok)
            s.requestTimeout = durationOf(seconds).value_or(s.requestTimeout);
    }
    return s;
}

} // namespace vn
