// The hub frame reader: text as the WebSocket delivers it, in pieces whose sizes the first byte
// picks, through the frame reader, then each frame decoded as the connection decodes it and its
// message type read. Every record separator ends exactly one frame.
#include "app/core/hub/hub_protocol.h"
#include "fuzz_support.h"
#include "shared/core/vn_error.h"

using namespace vn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] % 16 + 1;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
    hub::FrameReader reader;
    QList<QByteArray> frames;
    QByteArray fed;
    // Each message is whole characters: a piece never ends between the halves of a surrogate pair.
    for (qsizetype at = 0, n = piece; at < text.size(); at += n, n = piece) {
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
            ++n;
        const QByteArray bytes = text.mid(at, n).toUtf8();
        fed += bytes;
        frames += reader.feed(bytes);
    }
    fuzz::check(frames.size() == fed.count(hub::kRecordSeparator), "one frame per separator");
    fuzz::check(reader.hasPartialFrame() == !(fed.isEmpty() || fed.endsWith(hub::kRecordSeparator)),
        "only what follows the last separator waits");
    for (const QByteArray &frame : std::as_const(frames)) {
        fuzz::check(!frame.contains(hub::kRecordSeparator), "a frame holds no separator");
        try {
            hub::messageType(json::parse(frame));
        } catch (const Error &) { }
    }
    return 0;
}
