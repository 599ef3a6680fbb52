/*
 * Builds the installation's settings in layers: the defaults, then the members of a JSON file,
 * then environment variables, each layer overriding the one before. Trouble with the file does not
 * stop the load; it is added to the problems list as a message in Portuguese, and the settings
 * concerned keep their defaults. The first call of current() loads the result into one
 * process-wide slot, which setCurrent() can fill or replace.
 */
#include "shared/core/installation_settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace vn {

namespace {

// Empty until current() or setCurrent() first fills it; it is not emptied again.
std::optional<InstallationSettings> &slot()
{
    static std::optional<InstallationSettings> s;
    return s;
}

// A variable that is set but empty still overrides, and clears the setting.
void overrideFromEnv(const char *name, QString &target)
{
    if (qEnvironmentVariableIsSet(name))
        target = qEnvironmentVariable(name);
}

// Reads the members of the file, each into its setting when it has the expected type; a member
// of another type (null counts as unset) leaves the default and is noted.
class MemberReader
{
public:
    // Keeps references only, so the JSON object, the path and the list must outlive the reader.
    MemberReader(const nlohmann::json &object, const QString &filePath, QStringList &problems)
        : m_object(object), m_filePath(filePath), m_problems(problems)
    { }

    void text(const char *key, QString &target)
    {
        if (const nlohmann::json *value = member(key, &nlohmann::json::is_string, u"um texto"))
            target = QString::fromStdString(value->get<std::string>());
    }
    void flag(const char *key, bool &target)
    {
        if (const nlohmann::json *value
            = member(key, &nlohmann::json::is_boolean, u"true ou false"))
            target = value->get<bool>();
    }
    // Returns the raw number, or null when absent or of another type, so that the caller can check
    // its range and call refuse() itself.
    const nlohmann::json *number(const char *key)
    {
        return member(key, &nlohmann::json::is_number, u"um número");
    }
    void refuse(const char *key, QStringView expected)
    {
        m_problems.append(QStringLiteral("Em %1, \"%2\" deveria ser %3.")
                              .arg(m_filePath, QLatin1String(key), expected));
    }

private:
    // The type test is passed as a pointer to a member function of json, which lets all readers
    // share this lookup. The pointer returned points into the object read.
    const nlohmann::json *member(
        const char *key, bool (nlohmann::json::*hasType)() const noexcept, QStringView expected)
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null())
            return nullptr;
        if (!((*it).*hasType)()) {
            refuse(key, expected);
            return nullptr;
        }
        return &*it;
    }

    const nlohmann::json &m_object;
    const QString &m_filePath;
    QStringList &m_problems;
};

// A number of seconds of at least 0 (and below a year), as milliseconds.
std::optional<std::chrono::milliseconds> durationOf(double seconds)
{
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well. The upper bound also keeps the rounding below within range.
    if (!(seconds >= 0 && seconds < 365.0 * 24 * 3600))
        return std::nullopt;
    // Rounds to the nearest millisecond: 2.5 gives 2500, and 0.0004 gives 0.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

} // namespace

const InstallationSettings &InstallationSettings::current()
{
    // Loads once, so later changes to the file or the environment go unnoticed. The reference
    // returned stays valid after setCurrent(), which assigns in place, and then shows the new
    // values.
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
    // The folder depends on the application's name, so that must be set before the first load.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/installation.json");
}

InstallationSettings InstallationSettings::load(const QString &filePath)
{
    InstallationSettings s;
    QFile file(filePath);
    // A file that does not exist is no problem: neither branch runs and the defaults stand.
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        s.problems.append(QStringLiteral("O arquivo %1 não pôde ser lido: %2.")
                              .arg(filePath, file.errorString()));
    } else if (file.isOpen()) {
        const std::string text = file.readAll().toStdString();
        nlohmann::json obj;
        try {
            // On a parse error obj stays null, so no member is read. The position is capped at the
            // text's length because the parser counts the end of input as one more byte: a lone
            // "{" fails at byte 2 and is reported as 1.
            obj = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error &e) {
            // The position only: the file holds a password, its text is never repeated.
            s.problems.append(text.empty()
                    ? QStringLiteral("O arquivo %1 está vazio.").arg(filePath)
                    : QStringLiteral("O arquivo %1 não contém um JSON válido (erro na posição %2).")
                          .arg(filePath)
                          .arg(qMin(e.byte, text.size())));
        }
        // The list is still empty here unless parsing failed, so a broken file gets one message,
        // not two.
        if (!obj.is_object() && s.problems.isEmpty())
            s.problems.append(
                QStringLiteral("O arquivo %1 não contém um objeto JSON.").arg(filePath));
        if (obj.is_object()) {
            MemberReader read(obj, filePath, s.problems);
            read.text("supervisorUser", s.supervisorUser);
            read.text("supervisorPassword", s.supervisorPassword);
            read.text("errorTrackingDsn", s.errorTrackingDsn);
            read.text("serverAddress", s.serverAddress);
            read.text("database", s.database);
            read.flag("reportPersonalDetails", s.reportPersonalDetails);
            if (const nlohmann::json *timeout = read.number("requestTimeoutSeconds")) {
                // A number out of range, such as -1, keeps the default and is noted like a wrong
                // type.
                if (const auto limit = durationOf(timeout->get<double>()))
                    s.requestTimeout = *limit;
                else
                    read.refuse("requestTimeoutSeconds", u"um número de segundos, 0 ou mais");
            }
        }
    }
    // These run after the file is read, so that the environment wins, and also when there is no
    // usable file.
    overrideFromEnv("VN_SUPERVISOR_USER", s.supervisorUser);
    overrideFromEnv("VN_SUPERVISOR_PASSWORD", s.supervisorPassword);
    overrideFromEnv("VN_ERROR_TRACKING_DSN", s.errorTrackingDsn);
    overrideFromEnv("VN_SERVER_ADDRESS", s.serverAddress);
    overrideFromEnv("VN_DATABASE", s.database);
    // Only "1" turns it on; any other value, "true" included, turns it off, even if the file
    // turned it on.
    if (qEnvironmentVariableIsSet("VN_REPORT_PERSONAL_DETAILS"))
        s.reportPersonalDetails
            = qEnvironmentVariable("VN_REPORT_PERSONAL_DETAILS") == QLatin1String("1");
    if (qEnvironmentVariableIsSet("VN_REQUEST_TIMEOUT_SECONDS")) {
        bool ok = false;
        const double seconds = qEnvironmentVariable("VN_REQUEST_TIMEOUT_SECONDS").toDouble(&ok);
        // Text that is not a number, or a number out of range, keeps the value set so far.
        if (ok)
            s.requestTimeout = durationOf(seconds).value_or(s.requestTimeout);
    }
    return s;
}

} // namespace vn
