/*
 * Converts keys, values and whole frames to bytes and back. BoxWriter appends to one growing
 * buffer and BoxReader advances a position over borrowed bytes, and the two must agree on the
 * order and width of what they handle. Basic types are encoded inline in readValue and writeValue,
 * while other type codes go to an adapter found in BoxAdapterRegistry, which reads or writes its
 * payload through the same reader or writer. writeFrame wraps a key and an optional value with a
 * length and checksum, and BoxFrameScanner checks both before it hands out a frame. The scanner
 * decodes just the key and leaves the value as raw bytes, to be decoded by a reader that has a
 * registry.
 */
#include "shared/store/box_codec.h"

#include "shared/store/box_error.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vn {

namespace {

// These numbers are the type bytes stored in files, so changing one makes existing data unreadable
// or misread. Codes 0 to 12 are handled directly by readValue and writeValue; 16 to 18 belong to
// the adapters the registry adds in its constructor.
enum Code : quint8 {
    NullCode = 0,
    IntegerCode = 1,
    RealCode = 2,
    BooleanCode = 3,
    TextCode = 4,
    BytesCode = 5,
    IntegerListCode = 6,
    RealListCode = 7,
    BooleanListCode = 8,
    TextListCode = 9,
    ListCode = 10,
    MapCode = 11,
    ReferencesCode = 12,
    LocalDateTimeCode = 16,
    BigIntCode = 17,
    DateTimeCode = 18,
};

// The first byte of a stored key, also part of the file format.
enum KeyType : quint8 { IntegerKey = 0, TextKey = 1 };

// Nesting deeper than this is not something the system writes; it would only exhaust the stack.
constexpr int kMaxDepth = 256;

[[noreturn]] void notEnoughBytes()
{
    throw BoxError(QStringLiteral("Not enough bytes available."));
}

// Integers are stored as doubles and read back truncated toward zero.
qint64 integerFromDouble(double d)
{
    // NaN and infinities have no integer counterpart, and casting them would be undefined
    // behaviour.
    if (!std::isfinite(d))
        throw BoxError(QStringLiteral("Cannot read an integer: the stored number is not finite."));
    // 2^63 is exactly representable as a double, but the largest qint64, 2^63 - 1, is not and
    // rounds up to 2^63 when written. Clamping here therefore brings that value back unchanged.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (d >= kLimit)
        return std::numeric_limits<qint64>::max();
    // The comparison is strict because -2^63 is itself a valid qint64 and casts exactly.
    if (d < -kLimit)
        return std::numeric_limits<qint64>::min();
    // Now within range, so the cast is defined: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(d);
}

// Built-in adapters for dates and big integers (codes 18, 16, 17).

class DateTimeAdapter : public BoxRecordAdapterOf<QDateTime>
{
public:
    // registerAdapter works with ids relative to kFirstRecordCode, so the stored code is turned
    // into such an id by subtraction.
    int typeId() const override { return DateTimeCode - BoxAdapterRegistry::kFirstRecordCode; }
    void write(BoxWriter &w, const QDateTime &value) const override
    {
        // The payload is 9 bytes: the instant in milliseconds as a double, then a flag that is 1
        // for UTC. Any other time spec is written as 0, so the instant is kept but the value is
        // read back in local time.
        w.writeDouble(static_cast<double>(value.toMSecsSinceEpoch()));
        w.writeByte(value.timeSpec() == Qt::UTC ? 1 : 0);
    }
    QDateTime read(BoxReader &r) const override
    {
        const qint64 ms = integerFromDouble(r.readDouble());
        const bool utc = r.readByte() != 0;
        return QDateTime::fromMSecsSinceEpoch(ms, utc ? Qt::UTC : Qt::LocalTime);
    }
};

// Stores the instant alone, in 8 bytes. No UTC flag is needed because the type code already says
// that the value is read in local time.
class LocalDateTimeAdapter : public BoxRecordAdapterOf<BoxLocalDateTime>
{
public:
    int typeId() const override { return LocalDateTimeCode - BoxAdapterRegistry::kFirstRecordCode; }
    void write(BoxWriter &w, const BoxLocalDateTime &value) const override
    {
        w.writeDouble(static_cast<double>(value.value.toMSecsSinceEpoch()));
    }
    BoxLocalDateTime read(BoxReader &r) const override
    {
        return { QDateTime::fromMSecsSinceEpoch(integerFromDouble(r.readDouble()), Qt::LocalTime) };
    }
};

// Accepts an optional leading minus and then at least one ASCII digit. "-12" and "007" pass; "",
// "-" and "+5" do not.
bool isDecimalText(QByteArrayView digits)
{
    if (digits.startsWith('-'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

class BigIntAdapter : public BoxRecordAdapterOf<BoxBigInt>
{
public:
    int typeId() const override { return BigIntCode - BoxAdapterRegistry::kFirstRecordCode; }
    void write(BoxWriter &w, const BoxBigInt &value) const override
    {
        // The size is tested before it is narrowed to the one-byte count below, and it includes a
        // minus sign. Both tests come before the first write, so a rejected number adds no payload
        // bytes.
        if (value.digits.size() > 255 || !isDecimalText(value.digits))
            throw BoxError(QStringLiteral("Cannot write a big integer: it must be at most 255 "
                                          "decimal digits."));
        w.writeByte(static_cast<quint8>(value.digits.size()));
        w.writeBytes(value.digits);
    }
    BoxBigInt read(BoxReader &r) const override
    {
        // The inner call consumes the count byte first, then that many digits are taken as a view
        // into the reader's input.
        const QByteArrayView digits = r.readBytes(r.readByte());
        if (!isDecimalText(digits))
            throw BoxError(QStringLiteral("Cannot read a big integer: invalid digits."));
        // Copies the digits, so that the result does not depend on the lifetime of the input
        // bytes.
        return { digits.toByteArray() };
    }
};

} // namespace

// Registry

BoxAdapterRegistry::BoxAdapterRegistry()
{
    // The built-in adapters go through add, which takes the final code and makes none of the
    // checks in registerAdapter. Being added first, they also come first in the search order of
    // adapterFor.
    add(DateTimeCode, std::make_shared<DateTimeAdapter>());
    add(LocalDateTimeCode, std::make_shared<LocalDateTimeAdapter>());
    add(BigIntCode, std::make_shared<BigIntAdapter>());
}

void BoxAdapterRegistry::registerAdapter(std::shared_ptr<const BoxRecordAdapter> adapter)
{
    const int id = adapter->typeId();
    if (id < 0 || id > kMaxTypeId)
        throw BoxError(QStringLiteral("TypeId %1 not allowed.").arg(id));
    // Replacing an adapter would change how stored bytes of that code are read, so a second
    // registration fails and leaves the first in place.
    if (m_byCode[id + kFirstRecordCode])
        throw BoxError(QStringLiteral("An adapter for typeId %1 is already registered.").arg(id));
    add(id + kFirstRecordCode, std::move(adapter));
}

// Updates both views of the registry together: m_byCode finds an adapter by its code when reading,
// m_codesInOrder is walked when writing.
void BoxAdapterRegistry::add(int code, std::shared_ptr<const BoxRecordAdapter> adapter)
{
    m_byCode[code] = std::move(adapter);
    m_codesInOrder.append(code);
}

// Searches in the order of adding, so if two adapters handle the same type, the earlier one is
// used for writing. The returned pointer stays owned by the registry; a null pointer with code -1
// means no match.
std::pair<const BoxRecordAdapter *, int> BoxAdapterRegistry::adapterFor(
    const BoxRecordType &type) const
{
    for (int code : m_codesInOrder) {
        if (m_byCode[code]->recordType().id == type.id)
            return { m_byCode[code].get(), code };
    }
    return { nullptr, -1 };
}

// Reader

void BoxReader::need(qsizetype count) const
{
    // Comparing with the bytes left, instead of adding count to the position, avoids an overflow
    // for a huge count.
    if (count < 0 || count > remaining())
        notEnoughBytes();
}

quint8 BoxReader::readByte()
{
    need(1);
    return static_cast<quint8>(m_bytes[m_pos++]);
}

quint32 BoxReader::readUint32()
{
    need(4);
    // Reads byte by byte order, not host order, and works at unaligned positions, which are normal
    // here because fields are packed without padding.
    const auto v = qFromLittleEndian<quint32>(m_bytes.data() + m_pos);
    m_pos += 4;
    return v;
}

double BoxReader::readDouble()
{
    need(8);
    const auto bits = qFromLittleEndian<quint64>(m_bytes.data() + m_pos);
    m_pos += 8;
    return std::bit_cast<double>(bits);
}

qint64 BoxReader::readIntegerDouble()
{
    return integerFromDouble(readDouble());
}

// Returns a view, not a copy: it is valid only while the bytes given to the reader are.
QByteArrayView BoxReader::readBytes(qsizetype count)
{
    need(count);
    const QByteArrayView v = m_bytes.sliced(m_pos, count);
    m_pos += count;
    return v;
}

QString BoxReader::readUtf8(qsizetype byteCount)
{
    // Stateless: a sequence cut at the end is an error; ConvertInitialBom: a leading U+FEFF is
    // part of the text, not a mark to drop.
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(readBytes(byteCount));
    // The decoder converts when its result is turned into a QString, so the error flag means
    // something only after the line above.
    if (decoder.hasError())
        throw BoxError(QStringLiteral("Cannot read a text: invalid UTF-8."));
    return text;
}

// The text count is a single byte here, unlike the u32 count of a text value.
BoxKey BoxReader::readKey()
{
    switch (readByte()) {
    case IntegerKey:
        return BoxKey(readUint32());
    case TextKey:
        return BoxKey(readUtf8(readByte()));
    default:
        throw BoxError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
    }
}

BoxValue BoxReader::readValue()
{
    // Each element of a collection takes at least `min` bytes: checking the count against the
    // bytes left keeps a damaged count from reserving memory it could never fill.
    const auto count = [this](qsizetype min) {
        const qsizetype n = readUint32();
        need(n * min);
        return n;
    };
    // Counts nested readValue calls through m_depth. Since the counter belongs to the reader,
    // values that an adapter reads from the same reader count too. The outermost value is level 1,
    // so level 256 is accepted and level 257 throws.
    struct DepthGuard
    {
        int &depth;
        explicit DepthGuard(int &d) : depth(d)
        {
            if (++depth > kMaxDepth)
                throw BoxError(QStringLiteral("Cannot read a value: nested too deeply."));
        }
        ~DepthGuard() { --depth; }
    } guard(m_depth);

    const quint8 code = readByte();
    switch (code) {
    case NullCode:
        return {};
    case IntegerCode:
        return readIntegerDouble();
    case RealCode:
        return readDouble();
    case BooleanCode:
        // Any non-zero byte reads as true, though the writer stores only 0 or 1.
        return readByte() != 0;
    case TextCode:
        return readUtf8(readUint32());
    case BytesCode:
        return readBytes(readUint32()).toByteArray();
    case IntegerListCode: {
        // Each element is a double of 8 bytes: a count of 1000 with fewer than 8000 bytes left
        // throws before the list is allocated.
        const qsizetype n = count(8);
        QList<qint64> list(n);
        for (qint64 &v : list)
            v = readIntegerDouble();
        return list;
    }
    case RealListCode: {
        const qsizetype n = count(8);
        QList<double> list(n);
        for (double &v : list)
            v = readDouble();
        return list;
    }
    case BooleanListCode: {
        const qsizetype n = count(1);
        QList<bool> list(n);
        for (bool &v : list)
            v = readByte() != 0;
        return list;
    }
    case TextListCode: {
        // An empty text still takes its 4-byte count, which makes 4 the minimum.
        const qsizetype n = count(4);
        QStringList list;
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            list.append(readUtf8(readUint32()));
        return list;
    }
    case ListCode: {
        // The smallest element is a null, which is just its code byte.
        const qsizetype n = count(1);
        BoxList list;
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            list.append(readValue());
        return list;
    }
    case MapCode: {
        // An entry is at least two code bytes, one for the key and one for the value.
        const qsizetype n = count(2);
        BoxMap map;
        map.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            // The key is read in its own statement, ahead of the value, as that is their order in
            // the bytes. Entries are appended as they come, without a check for duplicate keys.
            BoxValue key = readValue();
            map.append({ std::move(key), readValue() });
        }
        return map;
    }
    case ReferencesCode: {
        // The smallest key is an empty text: a type byte and a zero count. The box name lies
        // between this count and the keys, so the check is a lower bound on the bytes needed, and
        // each key read still checks its own.
        const qsizetype n = count(2);
        BoxReferences refs;
        refs.boxName = QString::fromLatin1(readBytes(readByte()));
        refs.keys.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            refs.keys.append(readKey());
        return refs;
    }
    default:
        // Every code without a case above is treated as a record and looked up in the registry.
        return readRecord(code);
    }
}

BoxValue BoxReader::readRecord(int code)
{
    const BoxRecordAdapter *adapter = m_registry ? m_registry->adapterForCode(code) : nullptr;
    if (!adapter)
        throw BoxError(QStringLiteral("Cannot read, unknown typeId: %1. Did you forget to register "
                                      "an adapter?")
                           .arg(code));
    // No length is stored before a record's payload, so the adapter must consume exactly what its
    // write produced; otherwise the next value would start at the wrong byte.
    return BoxValue::fromRecord(adapter->readRecord(*this), adapter->recordType());
}

// Writer

BoxWriter::BoxWriter(const BoxAdapterRegistry *registry)
    : m_buffer(kInitialCapacity, Qt::Uninitialized), m_registry(registry)
{ }

// Makes room for count more bytes and returns where they go, without changing m_size; the caller
// adds what it really wrote. The pointer lasts only until the buffer is next replaced. For
// example, with 4090 bytes used and 10 more asked for, needed is 4100 and the new capacity is the
// power of two from 8200 up, 16384.
char *BoxWriter::reserve(qsizetype count)
{
    const qsizetype needed = m_size + count;
    if (needed > m_buffer.size()) {
        QByteArray grown(qsizetype(std::bit_ceil(quint64(2 * needed))), Qt::Uninitialized);
        std::memcpy(grown.data(), m_buffer.constData(), m_size);
        m_buffer = std::move(grown);
    }
    return m_buffer.data() + m_size; // clazy:exclude=detaching-member (the writer's own buffer)
}

void BoxWriter::clear()
{
    m_size = 0;
    // A buffer of up to 65,536 bytes is kept for reuse, so that small operations do not allocate
    // each time.
    if (m_buffer.size() > 64 * 1024)
        m_buffer = QByteArray(kInitialCapacity, Qt::Uninitialized);
}

void BoxWriter::writeByte(quint8 byte)
{
    *reserve(1) = static_cast<char>(byte);
    m_size += 1;
}

void BoxWriter::writeUint32(quint32 number)
{
    qToLittleEndian(number, reserve(4));
    m_size += 4;
}

void BoxWriter::writeDouble(double number)
{
    qToLittleEndian(std::bit_cast<quint64>(number), reserve(8));
    m_size += 8;
}

void BoxWriter::writeBytes(QByteArrayView bytes)
{
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (bytes.isEmpty())
        return;
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    m_size += bytes.size();
}

void BoxWriter::writeUtf8(QStringView text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Reserves the worst case and encodes straight into the buffer, leaving a 4-byte gap in front,
    // since the UTF-8 length is known only afterwards. "é" yields n = 2, and m_size grows by 6,
    // not by the reserved amount.
    char *start = reserve(4 + encoder.requiredSpace(text.size())) + 4;
    const qsizetype n = encoder.appendToBuffer(start, text) - start;
    qToLittleEndian(quint32(n), start - 4);
    m_size += 4 + n;
}

void BoxWriter::writeKey(const BoxKey &key)
{
    if (key.isInteger()) {
        // Checked before anything is written, because the cast to quint32 below would silently
        // wrap.
        if (key.integer() < 0 || key.integer() > BoxKey::kMaxInteger)
            throw BoxError(QStringLiteral("Integer keys must be from 0 to 4294967295, not %1.")
                               .arg(key.integer()));
        writeByte(IntegerKey);
        writeUint32(static_cast<quint32>(key.integer()));
        return;
    }
    // The text goes in as a u32-counted text, whose count is then replaced by the u8 count.
    const qsizetype start = m_size;
    writeByte(TextKey);
    writeUtf8(key.text());
    // The 5 bytes taken off are the key type and the u32 count.
    const qsizetype n = m_size - start - 5;
    if (n > BoxKey::kMaxTextBytes) {
        // Drops the partly written key, so that the buffer is as it was before the call.
        m_size = start;
        throw BoxError(QStringLiteral("Text keys must be at most 255 bytes of UTF-8: %1")
                           .arg(key.text().left(64)));
    }
    // The pointer is taken only now because writeUtf8 may have replaced the buffer. The text moves
    // 3 bytes down over the unused part of the count, with memmove as the ranges can overlap. For
    // "ab", the 7 bytes 1, 2, 0, 0, 0, a, b become the 4 bytes 1, 2, a, b.
    char *p = m_buffer.data() + start + 1; // clazy:exclude=detaching-member (written in place)
    p[0] = static_cast<char>(n);
    std::memmove(p + 1, p + 4, n);
    m_size -= 3;
}

// Writes the type code and then the payload, recursing for lists and maps. A failure part-way
// leaves the bytes written so far in the buffer; writeFrame rolls them back, and other callers can
// use truncate.
void BoxWriter::writeValue(const BoxValue &value)
{
    const auto count = [this](qsizetype n) {
        if (n > std::numeric_limits<quint32>::max())
            throw BoxError(
                QStringLiteral("Cannot write a value of more than 4294967295 elements."));
        writeUint32(static_cast<quint32>(n));
    };
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::same_as<T, std::monostate>) {
                writeByte(NullCode);
            } else if constexpr (std::same_as<T, qint64>) {
                writeByte(IntegerCode);
                // Doubles hold integers exactly up to 2^53; beyond that the nearest double is
                // stored, so 9007199254740993 becomes 9007199254740992.
                writeDouble(static_cast<double>(v));
            } else if constexpr (std::same_as<T, double>) {
                writeByte(RealCode);
                writeDouble(v);
            } else if constexpr (std::same_as<T, bool>) {
                writeByte(BooleanCode);
                writeByte(v ? 1 : 0);
            } else if constexpr (std::same_as<T, QString>) {
                writeByte(TextCode);
                writeUtf8(v);
            } else if constexpr (std::same_as<T, QByteArray>) {
                writeByte(BytesCode);
                count(v.size());
                writeBytes(v);
            } else if constexpr (std::same_as<T, QList<qint64>>) {
                writeByte(IntegerListCode);
                count(v.size());
                for (qint64 x : v)
                    writeDouble(static_cast<double>(x));
            } else if constexpr (std::same_as<T, QList<double>>) {
                writeByte(RealListCode);
                count(v.size());
                for (double x : v)
                    writeDouble(x);
            } else if constexpr (std::same_as<T, QList<bool>>) {
                writeByte(BooleanListCode);
                count(v.size());
                for (bool x : v)
                    writeByte(x ? 1 : 0);
            } else if constexpr (std::same_as<T, QStringList>) {
                writeByte(TextListCode);
                count(v.size());
                for (const QString &x : v)
                    writeUtf8(x);
            } else if constexpr (std::same_as<T, std::shared_ptr<const BoxList>>) {
                writeByte(ListCode);
                count(v->size());
                for (const BoxValue &x : *v)
                    writeValue(x);
            } else if constexpr (std::same_as<T, std::shared_ptr<const BoxMap>>) {
                writeByte(MapCode);
                count(v->size());
                for (const auto &[key, x] : *v) {
                    writeValue(key);
                    writeValue(x);
                }
            } else if constexpr (std::same_as<T, std::shared_ptr<const BoxReferences>>) {
                const QByteArray name = v->boxName.toLatin1();
                // toLatin1 replaces characters it cannot represent, so converting back and
                // comparing reveals a name that would be stored altered.
                if (name.size() > 255 || QString::fromLatin1(name) != v->boxName)
                    throw BoxError(QStringLiteral("Cannot write references to the box \"%1\": its "
                                                  "name must be at most 255 Latin-1 characters.")
                                       .arg(v->boxName));
                writeByte(ReferencesCode);
                // The key count precedes the name, as readValue expects.
                count(v->keys.size());
                writeByte(static_cast<quint8>(name.size()));
                writeBytes(name);
                for (const BoxKey &key : v->keys)
                    writeKey(key);
            } else {
                // If the variant gains an alternative without a branch above, this stops the build
                // instead of treating it as a record.
                static_assert(std::same_as<T, BoxValue::Record>);
                // Without a registry the pair holds a null adapter, which leads to the same error
                // as an unregistered type.
                const auto [adapter, code] = m_registry
                    ? m_registry->adapterFor(*v.type)
                    : std::pair<const BoxRecordAdapter *, int> {};
                if (!adapter)
                    throw BoxError(QStringLiteral("Cannot write, unknown type: %1. Did you forget "
                                                  "to register an adapter?")
                                       .arg(v.type->name()));
                writeByte(static_cast<quint8>(code));
                adapter->writeRecord(*this, v.data.get());
            }
        },
        value.m_data);
}

quint32 BoxWriter::writeFrame(const BoxKey &key, const BoxValue *value)
{
    // Kept as an offset, not a pointer, because the buffer may be replaced while the frame is
    // written.
    const qsizetype start = m_size;
    try {
        // Placeholder for the length, which is filled in once the key and value are written.
        writeUint32(0);
        writeKey(key);
        if (value)
            writeValue(*value);
        // The extra 4 bytes are the checksum still to come. A deletion frame with an integer key
        // has 4 + 5 + 4 = 13 bytes; storing a null value instead gives 14, so the two stay
        // distinct.
        const qsizetype length = m_size - start + 4;
        if (length > std::numeric_limits<quint32>::max())
            throw BoxError(QStringLiteral("Cannot write a frame of more than 4294967295 bytes."));
        // Must happen before the checksum is computed, since the checksum covers the length field
        // too.
        qToLittleEndian(quint32(length), m_buffer.data() + start); // clazy:exclude=detaching-member
        writeUint32(boxChecksum(QByteArrayView(m_buffer.constData() + start, m_size - start)));
        return static_cast<quint32>(length);
    } catch (...) {
        // Removes the unfinished frame but keeps any frames written before it in the same buffer.
        m_size = start;
        throw;
    }
}

// Frames

quint32 boxChecksum(QByteArrayView bytes)
{
    // Both callers here pass less than 2^32 bytes, so the cast to uInt loses nothing.
    return static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size())));
}

bool BoxFrameScanner::next(BoxFrame &frame)
{
    const qint64 left = m_file.size() - m_offset;
    // Damage is final: later calls return false too, and the offset stays at the start of the bad
    // frame.
    if (m_damaged || left == 0)
        return false;
    const char *start = m_file.data() + m_offset;
    quint32 length = 0;
    if (left >= 4)
        length = qFromLittleEndian<quint32>(start);
    // The order of these tests matters. A length of at least 8 keeps the subtractions from
    // wrapping, and a length within the bytes left keeps the checksum from being read past the
    // end.
    if (left < 4 || length < 8 || length > left
        || boxChecksum(QByteArrayView(start, length - 4))
            != qFromLittleEndian<quint32>(start + length - 4)) {
        m_damaged = true;
        return false;
    }
    // Covers what lies between the length and the checksum. No registry is given because only the
    // key is decoded here.
    BoxReader reader(QByteArrayView(start + 4, length - 8));
    frame.key = reader.readKey();
    // What follows the key is the encoded value, as a view into the file's bytes, so it must not
    // outlive them. In a 13-byte deletion frame the key uses all 5 bytes and the view is empty.
    frame.value = QByteArrayView(start + 4 + reader.position(), reader.remaining());
    frame.offset = m_offset;
    frame.length = length;
    // Advanced only after the key was read: if readKey throws, the offset still points at this
    // frame.
    m_offset += length;
    return true;
}

} // namespace vn
