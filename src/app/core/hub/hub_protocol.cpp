/*
 * Turns hub messages into separator-terminated bytes and cuts received bytes back into frames. The
 * builders return plain Json objects that frame() makes ready to send. feed() only cuts and does
 * not parse, so the caller parses a frame before asking messageType() about it.
 */
#include "app/core/hub/hub_protocol.h"

namespace vn::hub {

QList<QByteArray> FrameReader::feed(const QByteArray &data)
{
    m_pending.append(data);
    QList<QByteArray> frames;
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf(kRecordSeparator); end >= 0;
         end = m_pending.indexOf(kRecordSeparator, start)) {
        frames.append(m_pending.mid(start, end - start));
        start = end + 1;
    }
    // Only bytes up to the last separator are dropped: after "A", separator, "B", the call returns
    // "A" and keeps "B" until later data brings its separator. Two separators in a row give an
    // empty frame.
    m_pending.remove(0, start);
    return frames;
}

QByteArray frame(const Json &message)
{
    QByteArray bytes = json::dump(message);
    bytes.append(kRecordSeparator);
    return bytes;
}

Json handshakeRequest()
{
    return Json { { "protocol", "json" }, { "version", 1 } };
}

Json invocation(const QString &target, const Json &arguments, std::optional<QString> invocationId)
{
    Json message { { "type", int(MessageType::Invocation) } };
    if (invocationId)
        message["invocationId"] = *invocationId;
    message["target"] = target;
    message["arguments"] = arguments;
    return message;
}

Json completion(const QString &invocationId, const Json &result, std::optional<QString> error)
{
    Json message { { "type", int(MessageType::Completion) }, { "invocationId", invocationId } };
    if (error)
        message["error"] = *error;
    else
        message["result"] = result;
    return message;
}

Json ping()
{
    return Json { { "type", int(MessageType::Ping) } };
}

std::optional<int> messageType(const Json &message)
{
    if (!message.is_object())
        return std::nullopt;
    const auto it = message.find("type");
    if (it == message.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

} // namespace vn::hub
