/*
 * Builds the report record and what fills it: id and time, device details, the type and text of an
 * exception, and the JSON body. describeException() rethrows the stored exception to learn what it
 * is. toJson() passes messages and exception texts through stripUrlQueries() at the moment of
 * writing, so the record itself still holds the full text.
 */
#include "shared/tracking/tracking_report.h"

#include "shared/core/vn_error.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <nlohmann/json.hpp>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace vn {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString currentExceptionTypeName()
{
#if defined(__GNUG__)
    // Null when no exception is being handled, so callers must ask from within a catch block.
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return {};
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    // The demangler allocates with malloc; free() accepts the null it gives on failure.
    std::free(demangled);
    return name;
#else
    return {};
#endif
}

} // namespace

TrackingReport TrackingReport::create(TrackingLevel level, QString source)
{
    TrackingReport r;
    r.eventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    r.level = level;
    r.source = std::move(source);
    return r;
}

void TrackingReport::addDeviceDetails()
{
    hasDeviceDetails = true;
    // USERNAME counts only when USER is not set at all.
    userName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    hostName = QSysInfo::machineHostName();
    os = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + u' '
        + QSysInfo::kernelVersion() + u')';
}

QString levelName(TrackingLevel level)
{
    switch (level) {
    case TrackingLevel::Info:
        return QStringLiteral("info");
    case TrackingLevel::Warning:
        return QStringLiteral("warning");
    case TrackingLevel::Error:
        return QStringLiteral("error");
    case TrackingLevel::Fatal:
        return QStringLiteral("fatal");
    }
    // Reached only by a value cast from outside the enumeration.
    return QStringLiteral("error");
}

QByteArray TrackingReport::toJson() const
{
    nlohmann::ordered_json j;
    j["eventId"] = utf8(eventId);
    j["timestamp"] = utf8(timestamp);
    j["level"] = utf8(levelName(level));
    j["source"] = utf8(source);
    if (!message.isEmpty())
        j["message"] = utf8(stripUrlQueries(message));
    if (!exceptionType.isEmpty() || !exceptionValue.isEmpty())
        j["exception"] = { { "type", utf8(exceptionType) },
            { "value", utf8(stripUrlQueries(exceptionValue)) } };
    auto frames = nlohmann::ordered_json::array();
    for (const QString &frame : stack)
        frames.push_back(utf8(frame));
    j["stack"] = std::move(frames);
    j["release"] = utf8(release);
    j["platform"] = "native";
    if (hasDeviceDetails)
        j["device"] = { { "userName", utf8(userName) }, { "hostName", utf8(hostName) },
            { "os", utf8(os) } };
    // Bytes that are not valid UTF-8 become the replacement character; by default dump() would
    // throw and the report would be lost.
    const std::string text
        = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

QString stripUrlQueries(const QString &text)
{
    // An absolute URL, or an absolute path at the start of a word, up to the next blank or quote.
    static const QRegularExpression reference(
        QStringLiteral(R"((?:\b[A-Za-z][A-Za-z0-9+.\-]*://|(?<![\w/.:~-])/)[^\s"'<>]*)"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString ref = m.captured();
        // Closing punctuation right after a reference belongs to the sentence around it.
        qsizetype keep = ref.size();
        while (keep > 0 && QStringLiteral(")]},;.").contains(ref.at(keep - 1)))
            --keep;
        const QString trailing = ref.mid(keep);
        ref.truncate(keep);
        static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
        // Cut before the user part is looked for, so an @ in a query cannot be taken for one.
        const qsizetype cut = ref.indexOf(queryOrFragment);
        if (cut >= 0)
            ref.truncate(cut);
        const qsizetype authority = ref.indexOf(QStringLiteral("://"));
        if (authority >= 0) {
            const qsizetype hostStart = authority + 3;
            const qsizetype slash = ref.indexOf(u'/', hostStart);
            const qsizetype at = ref.lastIndexOf(u'@', slash < 0 ? -1 : slash);
            if (at >= hostStart)
                ref.remove(hostStart, at + 1 - hostStart);
        }
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += ref + trailing;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

ExceptionDescription describeException(std::exception_ptr error)
{
    ExceptionDescription d;
    if (!error)
        return d;
    // An exception_ptr gives no access to its object except by throwing it again. Error comes
    // first so that its text() is used and not what().
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        d = { currentExceptionTypeName(), e.text() };
    } catch (const std::exception &e) {
        d = { currentExceptionTypeName(), QString::fromUtf8(e.what()) };
    } catch (const QString &text) {
        d = { currentExceptionTypeName(), text };
    } catch (...) {
        d = { currentExceptionTypeName(), QString() };
    }
    // Other compilers name no type here; with this word toJson() still writes the exception when
    // its text is empty.
    if (d.type.isEmpty())
        d.type = QStringLiteral("unknown");
    return d;
}

} // namespace vn
