/*
 * Checks each posted report, rewrites it as one compact JSON line, and passes that line to the
 * optional file and then to the signal before answering the sender. A wrong key gets 401 and a
 * body that is not a JSON object gets 400, with nothing written or emitted.
 */
#include "tracking_receiver/tracking_receiver.h"

#include <QDebug>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

#include <nlohmann/json.hpp>

namespace tracking_receiver {

Receiver::Receiver(QByteArray key, const QString &outputPath, QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_output(outputPath)
{
    // A failed open only warns; receive() then finds the file closed and skips it.
    if (!outputPath.isEmpty() && !m_output.open(QIODevice::Append | QIODevice::Text))
        qWarning().noquote() << "[TrackingReceiver]>> cannot write " << outputPath;
    m_server.route(QStringLiteral("/api/<arg>/store/"), QHttpServerRequest::Method::Post,
        [this](const QString &, const QHttpServerRequest &request) { return receive(request); });
}

quint16 Receiver::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

QHttpServerResponse Receiver::receive(const QHttpServerRequest &request)
{
    if (!m_key.isEmpty() && request.value(QByteArrayLiteral("X-Tracking-Key")) != m_key)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::Unauthorized);
    const QByteArray body = request.body();
    // With exceptions off, malformed input yields a discarded value, which also fails the
    // is_object() test below.
    const auto report
        = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!report.is_object())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
    // Indent -1 adds no line breaks, and those inside strings stay escaped, so one report fills
    // exactly one line.
    const QByteArray line = QByteArray::fromStdString(
        report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (m_output.isOpen()) {
        m_output.write(line + '\n');
        m_output.flush();
    }
    emit reportReceived(line);
    nlohmann::ordered_json answer;
    answer["id"] = report.value("eventId", std::string());
    return QHttpServerResponse(
        QByteArrayLiteral("application/json"), QByteArray::fromStdString(answer.dump()));
}

} // namespace tracking_receiver
