#pragma once

#include "shared/store/box_adapter.h"
#include "shared/store/box_key.h"
#include "shared/store/box_value.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vn {

// The byte layout of box files. All integers are little-endian, reals are IEEE 754 doubles.
//
// A file is a sequence of frames:
//   u32 L (the whole frame) | key | value (absent in a deletion frame) | u32 CRC-32 of the
//   first L - 4 bytes (zlib's crc32)
// key:   0, u32 integer  |  1, u8 n, n bytes of UTF-8
// value: one type code byte and its payload (see BoxValue for the codes).

// Reads primitives and store values from bytes. Every read past the end throws
// BoxError("Not enough bytes available.").
class BoxReader
{
public:
    // Without a registry, every record type code is unknown.
    explicit BoxReader(QByteArrayView bytes, const BoxAdapterRegistry *registry = nullptr)
        : m_bytes(bytes), m_registry(registry)
    { }

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    QByteArrayView readBytes(qsizetype count);
    // byteCount bytes of UTF-8; invalid UTF-8 throws.
    QString readUtf8(qsizetype byteCount);

    BoxKey readKey();
    // One value with its type code.
    BoxValue readValue();

private:
    void need(qsizetype count) const;
    qint64 readIntegerDouble();
    BoxValue readRecord(int code);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    const BoxAdapterRegistry *m_registry;
    int m_depth = 0;
};

// Encodes frames and values into one buffer. The buffer starts at 4,096 bytes and, when too
// small, grows to the next power of two at or above twice the bytes it must hold.
class BoxWriter
{
public:
    static constexpr qsizetype kInitialCapacity = 4096;

    explicit BoxWriter(const BoxAdapterRegistry *registry = nullptr);

    void writeByte(quint8 byte);
    void writeUint32(quint32 number);
    void writeDouble(double number);
    void writeBytes(QByteArrayView bytes);
    // A u32 byte count, then the UTF-8 bytes.
    void writeUtf8(QStringView text);

    // Fails (BoxError) for an integer key outside 0 to 4,294,967,295 or a text key over 255
    // bytes of UTF-8.
    void writeKey(const BoxKey &key);
    // One value with its type code. A record with no adapter fails with
    // "Cannot write, unknown type: {type}. Did you forget to register an adapter?".
    void writeValue(const BoxValue &value);

    // One whole frame; a null value pointer writes a deletion frame. Returns the frame length.
    quint32 writeFrame(const BoxKey &key, const BoxValue *value);

    QByteArrayView bytes() const { return { m_buffer.constData(), m_size }; }
    qsizetype size() const { return m_size; }
    qsizetype capacity() const { return m_buffer.size(); }
    // Empties the buffer for the next operation; a buffer grown large is given back.
    void clear();
    // Drops what was written after `size` (used when a value fails half-way).
    void truncate(qsizetype size) { m_size = size; }

private:
    char *reserve(qsizetype count);

    QByteArray m_buffer; // sized to the capacity; m_size bytes are used
    qsizetype m_size = 0;
    const BoxAdapterRegistry *m_registry;
};

// One frame of a box file, as the scanner finds it.
struct BoxFrame
{
    qint64 offset = 0;
    quint32 length = 0;
    BoxKey key { 0 };
    QByteArrayView value; // empty in a deletion frame
    bool isDeletion() const { return value.isEmpty(); }
};

// Walks the frames of a file from offset 0. It stops at the end or at the first bad frame
// (fewer than 4 bytes left, L < 8, L past the end, wrong checksum): damaged() then tells that
// the file should be cut at offset(). A key type other than 0 or 1 in a frame with a correct
// checksum throws "Unsupported key type. Frame might be corrupted.".
class BoxFrameScanner
{
public:
    explicit BoxFrameScanner(QByteArrayView file) : m_file(file) { }
    bool next(BoxFrame &frame);
    qint64 offset() const { return m_offset; }
    bool damaged() const { return m_damaged; }

private:
    QByteArrayView m_file;
    qint64 m_offset = 0;
    bool m_damaged = false;
};

// The CRC-32 the frames carry (zlib's).
quint32 boxChecksum(QByteArrayView bytes);

} // namespace vn
