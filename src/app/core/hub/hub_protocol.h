#pragma once

// The JSON hub protocol, version 1: every message is a JSON object followed by the record
// separator (0x1E); one transport message may carry several of them.

#include "shared/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vn::hub {

inline constexpr char kRecordSeparator = '\x1e';

// Message types of the protocol.
enum class MessageType {
    Invocation = 1,
    StreamItem = 2,
    Completion = 3,
    StreamInvocation = 4,
    CancelInvocation = 5,
    Ping = 6,
    Close = 7,
};

// Collects the frames of a text stream: whole frames are returned, a trailing partial frame waits
// for the rest.
class FrameReader
{
public:
    // The complete frames (without their separator) that `data` finished, in order.
    QList<QByteArray> feed(const QByteArray &data);
    bool hasPartialFrame() const { return !m_pending.isEmpty(); }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

// The message as written on the wire, separator included.
QByteArray frame(const Json &message);

// {"protocol":"json","version":1}
Json handshakeRequest();
// {"type":1,["invocationId":id,]"target":target,"arguments":arguments}
Json invocation(const QString &target, const Json &arguments, std::optional<QString> invocationId);
// {"type":3,"invocationId":id,"error":error} or, without an error, with "result".
Json completion(const QString &invocationId, const Json &result, std::optional<QString> error);
Json ping();

// The "type" of a message; none when it has no integer type.
std::optional<int> messageType(const Json &message);

} // namespace vn::hub
