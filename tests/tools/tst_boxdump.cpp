/*
 * Runs the boxdump binary as a separate process on box files built byte by byte, then compares
 * exit code, output lines, error text and the bytes left in the file. initTestCase writes one
 * damaged box and the lines expected for it. The next tests share that box and run in declaration
 * order: the read-only check first, then the repairing run, then the lock test, which writes
 * damaged content again. The remaining tests leave that box alone.
 */
#include "shared/store/box_codec.h"
#include "support/box_fixture.h"

#include <QProcess>
#include <QtTest>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const QString kBoxdump = QStringLiteral(VN_BINARY_DIR "/tools/boxdump/boxdump");

QByteArray frame(const QByteArray &keyAndValueHex)
{
    return vn::test::frameOf(QByteArray::fromHex(keyAndValueHex));
}

struct Run
{
    // -1 when the process did not start or finish in time, -2 when it crashed; otherwise the
    // tool's own code.
    int exitCode;
    QStringList lines;
    QByteArray errors;
};

// With `dataLimit` bytes of data memory at most (0: no limit).
Run run(const QStringList &args, rlim_t dataLimit = 0)
{
    QProcess p;
    if (dataLimit) {
        // The modifier runs in the child between fork and exec. The limit survives exec, so it
        // binds the tool and leaves the test process alone.
        p.setChildProcessModifier([dataLimit] {
            const rlimit limit { dataLimit, dataLimit };
            setrlimit(RLIMIT_DATA, &limit);
        });
    }
    p.start(kBoxdump, args);
    if (!p.waitForFinished(10000))
        return { -1, {}, "did not finish" };
    // A crash is no exit code of the tool's.
    return { p.exitStatus() == QProcess::CrashExit ? -2 : p.exitCode(),
        QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
        p.readAllStandardError() };
}

} // namespace

class TestBoxdump : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    QByteArray m_good;
    QStringList m_expected;

private slots:
    // A settings box with a replaced entry, a deletion, a product-group record the tool has no
    // adapter for, and a torn last frame.
    void initTestCase()
    {
        // Written out whole instead of through frame(): 4 length bytes (0x23 = 35), 2 + 16 for the
        // key, 1 type byte, an 8-byte little-endian double and 4 closing bytes add up to 35.
        const QByteArray updateDelay
            = QByteArray::fromHex("2300000001104b6579732e75706461746544656c6179"
                                  "010000000000804640e2113105"); // = 45
        const QByteArray name1 = frame("01024e6d"
                                       "0403000000416e61"); // "Nm" = "Ana"
        // The length counts UTF-8 bytes, not characters: "João" has four characters but five
        // bytes, as ã takes two.
        const QByteArray name2 = frame("01024e6d"
                                       "04050000004a6fc3a36f"); // "Nm" = "João"
        // Key "p", type 11, one entry; "12" and "PDF" each carry their own type byte and length.
        const QByteArray printers = frame("0101"
                                          "70"
                                          "0b01000000"
                                          "04020000003132"
                                          "0403000000504446");
        const QByteArray gone = frame("0101"
                                      "67"
                                      "00"); // "g" = null
        const QByteArray deletion = frame("0101"
                                          "67");
        // Type byte 0xa2 is 162, reported with typeId 130, which is 32 less. The bytes after it
        // are expected back unchanged as "raw".
        const QByteArray group = frame("0007000000" // integer key 7
                                       "a20400010000000000001c4001040300000041424302030003"
                                       "00");
        const QByteArray secret = frame("0101"
                                        "73"
                                        "04"
                                        "12000000"
                                        "766e2d7365616c65643a313a41424344"
                                        "3d3d"); // "s" = "vn-sealed:1:ABCD=="
        m_good = updateDelay + name1 + gone + group + name2 + printers + deletion + secret;
        m_file = m_dir.filePath(u"defaultdb.box"_s);
        // The first seven bytes of a frame end in the middle of it, so a repair has to cut the
        // file back to exactly m_good.
        vn::test::writeFile(m_file, m_good + name1.first(7));

        qint64 at = 0;
        // Returns the start of the next frame and moves past it. It must be called once per frame
        // in the order m_good joins them, even where the result is dropped; updateDelay starts at
        // 0, so name1 starts at 35.
        const auto offset = [&at](const QByteArray &f) {
            const qint64 o = at;
            at += f.size();
            return o;
        };
        const qint64 oUpdate = offset(updateDelay);
        offset(name1);
        offset(gone);
        // Declarators are evaluated left to right, so these three calls keep the file order.
        const qint64 oGroup = offset(group), oName2 = offset(name2), oPrinters = offset(printers);
        offset(deletion);
        const qint64 oSecret = offset(secret);
        // Sorted by key, not by position: the integer key comes first, then the strings in byte
        // order. "Nm" appears once, with its later value and offset. The two obsolete entries are
        // name1, replaced by name2, and gone, deleted later; the deletion frame itself is not
        // counted.
        m_expected = {
            u"{\"key\":7,\"type\":162,\"value\":{\"typeId\":130,\"raw\":"
            u"\"0400010000000000001c400104030000004142430203000300\"},\"offset\":%1,\"length\":%2}"_s
                .arg(oGroup)
                .arg(group.size()),
            u"{\"key\":\"Keys.updateDelay\",\"type\":1,\"value\":45,\"offset\":%1,\"length\":35}"_s
                .arg(oUpdate),
            u"{\"key\":\"Nm\",\"type\":4,\"value\":\"João\",\"offset\":%1,\"length\":%2}"_s
                .arg(oName2)
                .arg(name2.size()),
            u"{\"key\":\"p\",\"type\":11,\"value\":{\"12\":\"PDF\"},\"offset\":%1,\"length\":%2}"_s
                .arg(oPrinters)
                .arg(printers.size()),
            u"{\"key\":\"s\",\"type\":4,\"value\":\"vn-sealed:1:ABCD==\",\"offset\":%1,\"length\":%2}"_s
                .arg(oSecret)
                .arg(secret.size()),
            u"{\"obsolete\":2,\"recovered\":true}"_s,
        };
    }

    void checkOnlyReports()
    {
        // The tail is still torn here, so "recovered" is true in the output although the file must
        // keep every byte.
        const QByteArray before = vn::test::readFile(m_file);
        const Run r = run({ u"--check"_s, m_file });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines, m_expected);
        QCOMPARE(vn::test::readFile(m_file), before);
    }

    void defaultModeRepairsLikeAnOpening()
    {
        const Run r = run({ m_file });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines, m_expected);
        QCOMPARE(vn::test::readFile(m_file), m_good);
        // The lock file must be gone once the tool exits.
        QVERIFY(!QFile::exists(m_dir.filePath(u"defaultdb.lock"_s)));

        QStringList repaired = m_expected;
        // A second run finds nothing to cut, yet still counts two obsolete entries: the repair
        // drops the torn tail and does not compact the box.
        repaired.last() = u"{\"obsolete\":2,\"recovered\":false}"_s;
        QCOMPARE(run({ m_file }).lines, repaired);
    }

    void refusesToRepairAnOpenBox()
    {
        // The damaged tail gives the tool something to repair, so unchanged bytes prove that it
        // held back. The lock lasts until the end of this function.
        vn::test::writeFile(m_file, m_good + "xx");
        vn::FileLock held; // as a running terminal holds it
        QVERIFY(held.tryLock(m_dir.filePath(u"defaultdb.lock"_s)));
        const Run r = run({ m_file });
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(vn::test::readFile(m_file), m_good + "xx");
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no file") << QStringList {} << QByteArray() << 1;
        QTest::newRow("missing file")
            << QStringList { u"/nonexistent/x.box"_s } << QByteArray() << 1;
        QTest::newRow("unknown option")
            << QStringList { u"--repair"_s, u"FILE"_s } << QByteArray() << 1;
        // Key type 2; the frames above use 0 for integer keys and 1 for strings. Bad content is
        // expected to exit with 2, unlike the 1 for bad arguments or unreadable input.
        QTest::newRow("bad key type") << QStringList { u"FILE"_s } << frame("020000") << 2;
        // Reading without a bound would run into the limit in run() and give -1 instead of 1.
        QTest::newRow("a device that never ends")
            << QStringList { u"/dev/zero"_s } << QByteArray() << 1;
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        const QString file = m_dir.filePath(u"bad.box"_s);
        vn::test::writeFile(file, content);
        // Puts the real path in place of the FILE marker; rows without the marker ignore the file
        // just written.
        args.replaceInStrings(u"FILE"_s, file);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.lines.isEmpty());
        QVERIFY(!r.errors.isEmpty());
    }

    // A valid box too large for the memory at hand: said so, not a crash.
    void tooLittleMemoryIsSaidSo()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's shadow memory does not fit in a limited address space");
#endif
        // One 60 MiB copy fits under the 100 MiB limit set below, two do not.
        const QByteArray text(60 * 1024 * 1024, 'a');
        QByteArray keyAndValue = QByteArray::fromHex("010174"
                                                     "04");
        // Little-endian like the other lengths: 62914560 is 0x03c00000, stored as 00 00 c0 03.
        QByteArray length(4, 0);
        qToLittleEndian(quint32(text.size()), length.data());
        const QString file = m_dir.filePath(u"large.box"_s);
        vn::test::writeFile(file, vn::test::frameOf(keyAndValue + length + text));
        const Run r = run({ u"--check"_s, file }, 100 * 1024 * 1024);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errors.contains("not enough memory"), r.errors.constData());
        QFile::remove(file);
    }
};

QTEST_GUILESS_MAIN(TestBoxdump)
#include "tst_boxdump.moc"
