#include "shared/store/box_codec.h"
#include "shared/store/box_error.h"
#include "support/box_fixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vn::BoxKey;
using vn::BoxValue;
using vn::test::errorOf;

Q_DECLARE_METATYPE(vn::BoxValue)

namespace {

struct TestPoint
{
    std::optional<qint64> x;
    std::optional<QString> label;
    static QString typeName() { return u"TestPoint"_s; }
    friend bool operator==(const TestPoint &, const TestPoint &) = default;
};

class TestPointAdapter : public vn::BoxRecordAdapterOf<TestPoint>
{
public:
    explicit TestPointAdapter(int id = 5) : m_id(id) { }
    int typeId() const override { return m_id; }
    void write(vn::BoxWriter &w, const TestPoint &p) const override
    {
        w.writeByte(2);
        w.writeValue(p.x);
        w.writeValue(p.label);
    }
    TestPoint read(vn::BoxReader &r) const override
    {
        TestPoint p;
        r.readByte();
        p.x = r.readValue().as<qint64>();
        p.label = r.readValue().as<QString>();
        return p;
    }

private:
    int m_id;
};

BoxKey toKey(const BoxValue &v)
{
    if (v.kind() == BoxValue::Kind::Text)
        return *v.as<QString>();
    return *v.as<qint64>();
}

QByteArray encodeValue(const BoxValue &value, const vn::BoxAdapterRegistry &registry)
{
    vn::BoxWriter writer(&registry);
    writer.writeValue(value);
    return writer.bytes().toByteArray();
}

BoxValue decodeValue(const QByteArray &bytes, const vn::BoxAdapterRegistry &registry)
{
    vn::BoxReader reader(bytes, &registry);
    return reader.readValue();
}

} // namespace

class TestBoxCodec : public QObject
{
    Q_OBJECT

private slots:
    // Whole frames against bytes computed by hand (CRC-32 by zlib.crc32, offline).
    void frameBytes_data()
    {
        QTest::addColumn<BoxValue>("key");
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<BoxValue>("value");
        QTest::addColumn<QByteArray>("hex");

        QTest::newRow("updateDelay = 45")
            << BoxValue(u"Keys.updateDelay"_s) << false << BoxValue(45)
            << "2300000001104b6579732e75706461746544656c6179"
               "010000000000804640e2113105"_ba;
        QTest::newRow("integer key 7 = true")
            << BoxValue(7) << false << BoxValue(true) << "0f00000000070000000301c71650b9"_ba;
        QTest::newRow("deletion of a")
            << BoxValue(u"a"_s) << true << BoxValue() << "0b0000000101613c8107bd"_ba;
        QTest::newRow("null") << BoxValue(u"k"_s) << false << BoxValue()
                              << "0c00000001016b001875fa0d"_ba;
        QTest::newRow("real 1.5") << BoxValue(u"x"_s) << false << BoxValue(1.5)
                                  << "1400000001017802000000000000f83f8101ed25"_ba;
        QTest::newRow("UTF-8 text")
            << BoxValue(u"Keys.employeeName"_s) << false << BoxValue(u"João"_s)
            << "2500000001114b6579732e656d706c6f7965654e616d65"
               "04050000004a6fc3a36fe347bd8e"_ba;
        QTest::newRow("map") << BoxValue(u"Keys.memoryPrinter"_s) << false
                             << BoxValue(vn::BoxMap { { BoxValue(u"12"_s), BoxValue(u"PDF"_s) } })
                             << "3000000001124b6579732e6d656d6f72795072696e7465720b0100000004020000"
                                "0031320403000000504446c90fdb83"_ba;
    }
    void frameBytes()
    {
        QFETCH(BoxValue, key);
        QFETCH(bool, deletion);
        QFETCH(BoxValue, value);
        QFETCH(QByteArray, hex);
        const QByteArray expected = QByteArray::fromHex(hex);

        vn::BoxAdapterRegistry registry;
        vn::BoxWriter writer(&registry);
        const quint32 length = writer.writeFrame(toKey(key), deletion ? nullptr : &value);
        QCOMPARE(writer.bytes().toByteArray().toHex(), expected.toHex());
        QCOMPARE(length, quint32(expected.size()));

        vn::BoxFrameScanner scanner(expected);
        vn::BoxFrame frame;
        QVERIFY(scanner.next(frame));
        QCOMPARE(frame.key, toKey(key));
        QCOMPARE(frame.isDeletion(), deletion);
        if (!deletion)
            QCOMPARE(decodeValue(frame.value.toByteArray(), registry), value);
        QVERIFY(!scanner.next(frame));
        QVERIFY(!scanner.damaged());
    }

    void updateDelayKeyBytes()
    {
        vn::BoxWriter writer;
        writer.writeKey(u"Keys.updateDelay"_s);
        QCOMPARE(writer.bytes().toByteArray(), QByteArray("\x01\x10Keys.updateDelay"));
    }

    void valueRoundTrip_data()
    {
        QTest::addColumn<BoxValue>("value");
        QTest::addColumn<BoxValue>("readBack");
        QTest::addColumn<int>("code");

        const qint64 p53 = qint64(1) << 53;
        QTest::newRow("null") << BoxValue() << BoxValue() << 0;
        QTest::newRow("negative integer") << BoxValue(-12) << BoxValue(-12) << 1;
        QTest::newRow("2^53 + 1 reads back 2^53") << BoxValue(p53 + 1) << BoxValue(p53) << 1;
        QTest::newRow("integer stays integer") << BoxValue(2) << BoxValue(2) << 1;
        QTest::newRow("real stays real") << BoxValue(2.0) << BoxValue(2.0) << 2;
        QTest::newRow("false") << BoxValue(false) << BoxValue(false) << 3;
        QTest::newRow("empty text") << BoxValue(u""_s) << BoxValue(u""_s) << 4;
        QTest::newRow("text with BOM and emoji")
            << BoxValue(u"\uFEFFa😀"_s) << BoxValue(u"\uFEFFa😀"_s) << 4;
        QTest::newRow("bytes") << BoxValue("\x00\xff"_ba) << BoxValue("\x00\xff"_ba) << 5;
        QTest::newRow("integer list") << BoxValue(QList<qint64> { 1, -2, p53 + 1 })
                                      << BoxValue(QList<qint64> { 1, -2, p53 }) << 6;
        QTest::newRow("real list")
            << BoxValue(QList<double> { 0.1, -3 }) << BoxValue(QList<double> { 0.1, -3 }) << 7;
        QTest::newRow("bool list")
            << BoxValue(QList<bool> { true, false }) << BoxValue(QList<bool> { true, false }) << 8;
        QTest::newRow("text list") << BoxValue(QStringList { u"a"_s, u"é"_s })
                                   << BoxValue(QStringList { u"a"_s, u"é"_s }) << 9;
        const BoxValue mixed(vn::BoxList { BoxValue(), BoxValue(1), BoxValue(u"x"_s) });
        QTest::newRow("list with null") << mixed << mixed << 10;
        const BoxValue map(vn::BoxMap { { BoxValue(u"z"_s), BoxValue(1) }, { BoxValue(3), mixed },
            { BoxValue(u"a"_s), BoxValue(vn::BoxMap {}) } });
        QTest::newRow("map keeps its order") << map << map << 11;
        const BoxValue refs(vn::BoxReferences { u"other"_s, { BoxKey(4), BoxKey(u"k"_s) } });
        QTest::newRow("references") << refs << refs << 12;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::LocalTime);
        QTest::newRow("date without zone") << BoxValue(vn::BoxLocalDateTime { local })
                                           << BoxValue(vn::BoxLocalDateTime { local }) << 16;
        QTest::newRow("big integer")
            << BoxValue(vn::BoxBigInt { "-123456789012345678901234567890" })
            << BoxValue(vn::BoxBigInt { "-123456789012345678901234567890" }) << 17;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
        QTest::newRow("UTC date") << BoxValue(utc) << BoxValue(utc) << 18;
        QTest::newRow("local date") << BoxValue(local) << BoxValue(local) << 18;
        const BoxValue point = BoxValue::fromRecord(TestPoint { 3, u"p"_s });
        QTest::newRow("record") << point << point << 37;
    }
    void valueRoundTrip()
    {
        QFETCH(BoxValue, value);
        QFETCH(BoxValue, readBack);
        QFETCH(int, code);
        vn::BoxAdapterRegistry registry;
        registry.registerAdapter(std::make_shared<TestPointAdapter>());
        const QByteArray bytes = encodeValue(value, registry);
        QCOMPARE(int(quint8(bytes.at(0))), code);
        QCOMPARE(decodeValue(bytes, registry), readBack);
    }

    void utcFlagIsKept()
    {
        vn::BoxAdapterRegistry registry;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(5, Qt::UTC);
        const QByteArray bytes = encodeValue(BoxValue(utc), registry);
        QCOMPARE(bytes.toHex(), "120000000000001440"_ba + "01");
        QCOMPARE(decodeValue(bytes, registry).as<QDateTime>()->timeSpec(), Qt::UTC);
        const auto local
            = decodeValue(encodeValue(BoxValue(utc.toLocalTime()), registry), registry);
        QCOMPARE(local.as<QDateTime>()->timeSpec(), Qt::LocalTime);
        QCOMPARE(local.as<QDateTime>()->toMSecsSinceEpoch(), 5);
    }

    void decodeErrors_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << ""_ba << u"Not enough bytes available."_s;
        QTest::newRow("text longer than its bytes")
            << "040500000061"_ba << u"Not enough bytes available."_s;
        QTest::newRow("short double") << "01000000"_ba << u"Not enough bytes available."_s;
        QTest::newRow("list count past the end")
            << "0affffffff00"_ba << u"Not enough bytes available."_s;
        QTest::newRow("unused code 13")
            << "0d"_ba
            << u"Cannot read, unknown typeId: 13. Did you forget to register an adapter?"_s;
        QTest::newRow("unregistered record 162")
            << "a20400"_ba
            << u"Cannot read, unknown typeId: 162. Did you forget to register an adapter?"_s;
        QTest::newRow("invalid UTF-8")
            << "0402000000c328"_ba << u"Cannot read a text: invalid UTF-8."_s;
        QTest::newRow("encoded surrogate")
            << "0403000000eda080"_ba << u"Cannot read a text: invalid UTF-8."_s;
        QTest::newRow("integer NaN")
            << "01000000000000f87f"_ba
            << u"Cannot read an integer: the stored number is not finite."_s;
        QTest::newRow("big integer not digits")
            << "11020a2b"_ba << u"Cannot read a big integer: invalid digits."_s;
        QTest::newRow("lists nested too deeply") << QByteArray("0a01000000").repeated(300)
                                                 << u"Cannot read a value: nested too deeply."_s;
    }
    void decodeErrors()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, error);
        vn::BoxAdapterRegistry registry;
        QCOMPARE(errorOf([&] { decodeValue(QByteArray::fromHex(hex), registry); }), error);
    }

    void unsupportedKeyTypeFailsEvenWithGoodChecksum()
    {
        QByteArray body = QByteArray::fromHex("0a000000"
                                              "02"
                                              "00");
        body.append(QByteArray(4, 0));
        const quint32 crc = vn::boxChecksum(QByteArrayView(body).first(6));
        qToLittleEndian(crc, body.data() + 6);
        vn::BoxFrameScanner scanner(body);
        vn::BoxFrame frame;
        QCOMPARE(errorOf([&] { scanner.next(frame); }),
            u"Unsupported key type. Frame might be corrupted."_s);
    }

    // A good frame, then something bad: the scanner keeps the first and marks the cut.
    void scannerStopsAtBadFrame_data()
    {
        QTest::addColumn<QByteArray>("tail");
        const QByteArray good = QByteArray::fromHex("0c00000001016b001875fa0d");
        QTest::newRow("three bytes") << good.first(3);
        QTest::newRow("cut frame") << good.first(good.size() - 1);
        QTest::newRow("length below 8") << QByteArray::fromHex("07000000aabbccdd");
        QTest::newRow("length past the end") << QByteArray::fromHex("ff000000") + good;
        QByteArray flipped = good;
        flipped[6] = 'K';
        QTest::newRow("wrong checksum") << flipped;
    }
    void scannerStopsAtBadFrame()
    {
        QFETCH(QByteArray, tail);
        const QByteArray good = QByteArray::fromHex("0b0000000101613c8107bd");
        const QByteArray file = good + tail;
        vn::BoxFrameScanner scanner(file);
        vn::BoxFrame frame;
        QVERIFY(scanner.next(frame));
        QCOMPARE(frame.key, BoxKey(u"a"_s));
        QVERIFY(!scanner.next(frame));
        QVERIFY(scanner.damaged());
        QCOMPARE(scanner.offset(), good.size());
    }

    void keyLimits_data()
    {
        QTest::addColumn<BoxValue>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << BoxValue(0) << true;
        QTest::newRow("4294967295") << BoxValue(4294967295LL) << true;
        QTest::newRow("-1") << BoxValue(-1) << false;
        QTest::newRow("4294967296") << BoxValue(4294967296LL) << false;
        QTest::newRow("255 bytes") << BoxValue(QString(255, u'k')) << true;
        QTest::newRow("256 bytes") << BoxValue(QString(256, u'k')) << false;
        QTest::newRow("128 two-byte letters") << BoxValue(QString(128, u'é')) << false;
        QTest::newRow("empty text") << BoxValue(u""_s) << true;
    }
    void keyLimits()
    {
        QFETCH(BoxValue, key);
        QFETCH(bool, accepted);
        vn::BoxWriter writer;
        writer.writeByte(9);
        bool threw = false;
        try {
            writer.writeFrame(toKey(key), nullptr);
        } catch (const vn::BoxError &) {
            threw = true;
        }
        QCOMPARE(!threw, accepted);
        if (threw)
            QCOMPARE(writer.size(), 1); // nothing of the frame stays in the buffer
    }

    void keyOrder()
    {
        // Integers first, ascending; then texts by UTF-16 code units: a surrogate (U+D83D) comes
        // before U+FFFF, upper case before lower case.
        QList<BoxKey> keys { BoxKey(u"b"_s), BoxKey(u"\uFFFF"_s), BoxKey(10), BoxKey(u"😀"_s),
            BoxKey(u"B"_s), BoxKey(2), BoxKey(u""_s) };
        std::sort(keys.begin(), keys.end());
        const QList<BoxKey> expected { BoxKey(2), BoxKey(10), BoxKey(u""_s), BoxKey(u"B"_s),
            BoxKey(u"b"_s), BoxKey(u"😀"_s), BoxKey(u"\uFFFF"_s) };
        QCOMPARE(keys, expected);
    }

    void adapterRegistration()
    {
        vn::BoxAdapterRegistry registry;
        QCOMPARE(
            errorOf([&] { registry.registerAdapter(std::make_shared<TestPointAdapter>(224)); }),
            u"TypeId 224 not allowed."_s);
        QCOMPARE(errorOf([&] { registry.registerAdapter(std::make_shared<TestPointAdapter>(-1)); }),
            u"TypeId -1 not allowed."_s);
        const BoxValue point = BoxValue::fromRecord(TestPoint { 1, {} });
        QCOMPARE(errorOf([&] { encodeValue(point, registry); }),
            u"Cannot write, unknown type: TestPoint. Did you forget to register an adapter?"_s);

        registry.registerAdapter(std::make_shared<TestPointAdapter>(223));
        QCOMPARE(quint8(encodeValue(point, registry).at(0)), quint8(255));
        QCOMPARE(
            errorOf([&] { registry.registerAdapter(std::make_shared<TestPointAdapter>(223)); }),
            u"An adapter for typeId 223 is already registered."_s);
        QCOMPARE(decodeValue(encodeValue(point, registry), registry).as<TestPoint>(),
            TestPoint({ 1, {} }));
    }

    void typedAccess()
    {
        QCOMPARE(BoxValue().as<qint64>(), std::nullopt);
        QCOMPARE(BoxValue(3).as<double>(), 3.0);
        QCOMPARE(errorOf([] { BoxValue(u"7"_s).as<qint64>(); }),
            u"Expected an integer, found a text."_s);
        QCOMPARE(errorOf([] { BoxValue(1.5).as<qint64>(); }),
            u"Expected an integer, found a real number."_s);
        QCOMPARE(errorOf([] { BoxValue(1).as<TestPoint>(); }),
            u"Expected a TestPoint record, found an integer."_s);
        const BoxValue map(
            vn::BoxMap { { BoxValue(1), BoxValue(u"one"_s) }, { BoxValue(u"1"_s), BoxValue(2) } });
        QCOMPARE(map.value(u"1"_s), BoxValue(2));
        QCOMPARE(map.value(u"x"_s), BoxValue());
    }

    // The buffer starts at 4,096 bytes and grows to the next power of two at or above twice the
    // bytes it must hold.
    void bufferGrowth_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("capacity");
        QTest::newRow("1") << 1 << 4096;
        QTest::newRow("4096") << 4096 << 4096;
        QTest::newRow("4097") << 4097 << 16384;
        QTest::newRow("8192") << 8192 << 16384;
        QTest::newRow("8193") << 8193 << 32768;
        QTest::newRow("100000") << 100000 << 262144;
    }
    void bufferGrowth()
    {
        QFETCH(int, bytes);
        QFETCH(int, capacity);
        vn::BoxWriter writer;
        QCOMPARE(writer.capacity(), 4096);
        writer.writeBytes(QByteArray(bytes, 'x'));
        QCOMPARE(writer.capacity(), capacity);
        QCOMPARE(writer.size(), bytes);
    }

    void jsonForm()
    {
        const BoxValue value(vn::BoxList {
            BoxValue(),
            BoxValue(2),
            BoxValue(2.0),
            BoxValue(qQNaN()),
            BoxValue(u"é"_s),
            BoxValue("\x01\xab"_ba),
            BoxValue(vn::BoxMap { { BoxValue(u"a"_s), BoxValue(true) } }),
            BoxValue(vn::BoxMap { { BoxValue(1), BoxValue(false) } }),
            BoxValue(QDateTime::fromMSecsSinceEpoch(1, Qt::UTC)),
            BoxValue(vn::BoxBigInt { "12" }),
        });
        QCOMPARE(QString::fromStdString(vn::boxValueToJson(value).dump()),
            uR"([null,2,2.0,"NaN","é",{"bytes":"01ab"},{"a":true},{"map":[[1,false]]},)"
            uR"({"dateTime":"1970-01-01T00:00:00.001Z"},{"bigInt":"12"}])"_s);
    }
};

QTEST_GUILESS_MAIN(TestBoxCodec)
#include "tst_box_codec.moc"
