/*
 * Exercises a key-value store that keeps each box in one append-only file, guarded by a lock file
 * while it is open. Writes append frames, reads come from memory, replaced frames count as
 * obsolete, and enough of them trigger a compaction through a .boxc file. The tests change a box,
 * then compare both the live object and the raw bytes on disk, often after closing and reopening.
 * Asynchronous calls go through syncWait, which also brings their errors back to the test. The
 * program doubles as its own helper process, started with --hold-box to occupy a box from outside.
 */
#include "shared/store/box_codec.h"
#include "shared/store/box_store.h"
#include "support/box_fixture.h"
#include "support/sync_wait.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using vn::BoxKey;
using vn::BoxValue;
using vn::test::errorOf;
using vn::test::FileSizeLimit;
using vn::test::readFile;
using vn::test::syncWait;
using vn::test::TempStore;
using vn::test::writeFile;

namespace {

// Smallest possible record for the adapter tests. The defaulted equality lets lists of records be
// compared after a round trip.
struct Tag
{
    QString text;
    static QString typeName() { return u"Tag"_s; }
    friend bool operator==(const Tag &, const Tag &) = default;
};

// Stores a Tag as a single value. write and read must handle the same values in the same order, or
// the reader would be left at the wrong place in the frame.
class TagAdapter : public vn::BoxRecordAdapterOf<Tag>
{
public:
    // The code in the file is 32 higher: 130 is stored as 162, which recordsNeedTheirAdapter
    // checks.
    int typeId() const override { return 130; }
    void write(vn::BoxWriter &w, const Tag &t) const override { w.writeValue(t.text); }
    Tag read(vn::BoxReader &r) const override
    {
        // A value that is not a string yields an empty text instead of an error.
        return { r.readValue().as<QString>().value_or(QString()) };
    }
};

// Blocks until the box is open. A failed opening throws here, which is what the errorOf checks
// around it rely on.
std::shared_ptr<vn::Box> open(vn::BoxStore &store, const QString &name)
{
    return syncWait(store.openBox(name));
}

// The frames of a file as (key, offset, length).
struct FrameInfo
{
    QString key;
    qint64 offset;
    // Counts the whole frame, its length field and checksum included, so offset + length is where
    // the next frame starts.
    quint32 length;
    friend bool operator==(const FrameInfo &, const FrameInfo &) = default;
};
// Walks the raw bytes without asking the box, so a test sees what really reached the disk. Frames
// appear in file order, replaced ones included.
QList<FrameInfo> framesOf(const QByteArray &file)
{
    QList<FrameInfo> result;
    vn::BoxFrameScanner scanner(file);
    vn::BoxFrame frame;
    while (scanner.next(frame))
        result.append({ frame.key.toString(), frame.offset, frame.length });
    return result;
}

// Child mode: opens a box, says so, and holds it until killed.
int holdBox(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vn::BoxStore store;
    // argv[2] is the store folder and argv[3] the box name, as passed by the test that starts the
    // child.
    store.init(QString::fromLocal8Bit(argv[2]));
    try {
        // This handle ends with the try block. The hold rests on the store, which lives until the
        // function returns.
        auto box = syncWait(store.openBox(QString::fromLocal8Bit(argv[3])));
        std::printf("opened\n");
    } catch (const vn::Error &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    // Output to a pipe is buffered, so without the flush the parent would wait in vain for the
    // "opened" line.
    std::fflush(stdout);
    // Blocks while the parent keeps the input pipe open. If the parent goes away, end of file lets
    // the child finish instead of lingering.
    while (std::getchar() != EOF) { }
    return 0;
}

} // namespace

// The slots share no members. Each builds its own store and folder, so they can run alone or in
// any order.
class TestBox : public QObject
{
    Q_OBJECT

private slots:
    void freshBoxIsCreatedEmpty()
    {
        TempStore t;
        auto box = open(t.store, u"defaultDb"_s);
        QCOMPARE(box->length(), 0);
        // An absent key reads as the null value, so get cannot tell it from a stored null;
        // containsKey can.
        QCOMPARE(box->get(u"x"_s), BoxValue());
        // -1 means that there is no integer key. It cannot clash with a real one, since negative
        // keys are refused.
        QCOMPARE(box->highestIntegerKey(), -1);
        QVERIFY(QFile::exists(t.path(u"defaultdb.box"_s)));
        // The file has no header: it stays at zero bytes until the first frame.
        QCOMPARE(QFileInfo(t.path(u"defaultdb.box"_s)).size(), 0);
        QVERIFY(QFile::exists(t.path(u"defaultdb.lock"_s)));
    }

#ifdef Q_OS_UNIX
    // The store holds the server address and the login: the folder and every file in it are for
    // the owner only, an existing folder included, compacted files too.
    void storeIsForTheOwnerOnly()
    {
        QTemporaryDir dir;
        // Neither level of this path exists yet, so the store has to create both.
        const QString fresh = dir.filePath(u"config/store"_s);
        const QString existing = dir.filePath(u"old"_s);
        QVERIFY(QDir().mkdir(existing));
        // Starts the existing folder readable by group and others, so the checks below fail unless
        // the store tightens it.
        QVERIFY(QFile::setPermissions(existing, QFile::Permissions(0x7755)));
        constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        for (const QString &folder : { fresh, existing }) {
            vn::BoxStore store;
            store.init(folder);
            auto box = open(store, u"clientDb"_s);
            for (int i = 0; i < 100; ++i) // enough obsolete frames for a compaction
                syncWait(box->put(u"k"_s, BoxValue(i)));
            QCOMPARE(QFileInfo(folder).permissions() & kOthers, QFile::Permissions());
            QVERIFY(QFileInfo(folder).permissions().testFlag(QFile::ExeOwner));
            for (const QString &file : QDir(folder).entryList(QDir::Files)) {
                QCOMPARE(QFile::permissions(folder + u'/' + file) & kOthers, QFile::Permissions());
                QVERIFY(QFile::permissions(folder + u'/' + file).testFlag(QFile::WriteOwner));
            }
            // The exact list also shows that the compaction left no .boxc file behind.
            QCOMPARE(QDir(folder).entryList(QDir::Files),
                (QStringList { u"clientdb.box"_s, u"clientdb.lock"_s }));
            syncWait(box->close());
        }
    }
#endif

    void valuesSurviveReopening()
    {
        TempStore t;
        // Integers are stored as doubles, which are exact up to 2^53. 2^53 + 1 has no double and
        // comes back as 2^53 after reopening.
        const qint64 p53 = qint64(1) << 53;
        const BoxValue map(
            vn::BoxMap { { BoxValue(u"b"_s), BoxValue(1) }, { BoxValue(u"a"_s), BoxValue(2.5) } });
        {
            auto box = open(t.store, u"b"_s);
            syncWait(box->put(u"text"_s, BoxValue(u"olá"_s)));
            syncWait(
                box->putAll({ { 20, BoxValue(p53 + 1) }, { 3, BoxValue() }, { u"map"_s, map } }));
            syncWait(box->put(u"gone"_s, BoxValue(true)));
            syncWait(box->remove(u"gone"_s));
            QCOMPARE(box->get(20), BoxValue(p53 + 1)); // memory keeps what was put
            syncWait(box->close());
        }
        auto box = open(t.store, u"b"_s);
        // Integer keys come first in numeric order, then text keys in order, whatever the order of
        // the writes. values() follows the same order.
        QCOMPARE(box->keys(), (QList<BoxKey> { 3, 20, u"map"_s, u"text"_s }));
        QCOMPARE(box->values(),
            (QList<BoxValue> { BoxValue(), BoxValue(p53), map, BoxValue(u"olá"_s) }));
        QVERIFY(box->containsKey(3)); // a null value is still an entry
        QCOMPARE(box->highestIntegerKey(), 20);
        // The entry "gone" has left the index but still takes up room in the file, and counts
        // once.
        QCOMPARE(box->obsoleteCount(), 1);
    }

    void writeIsInTheFileWhenItCompletes()
    {
        TempStore t;
        auto box = open(t.store, u"w"_s);
        syncWait(box->putAll({ { u"a"_s, BoxValue(1) }, { u"b"_s, BoxValue(2) } }));
        // The file is read while the box is still open, so the frames cannot have been waiting for
        // close().
        const QList<FrameInfo> frames = framesOf(readFile(box->filePath()));
        // 20 bytes are 4 for the length, 3 for the key (type, size, one letter), 9 for the number
        // (type and double) and 4 for the checksum.
        QCOMPARE(frames, (QList<FrameInfo> { { u"a"_s, 0, 20 }, { u"b"_s, 20, 20 } }));
    }

    void deletingAbsentKeyWritesNothing()
    {
        TempStore t;
        auto box = open(t.store, u"d"_s);
        syncWait(box->put(u"a"_s, BoxValue(1)));
        const QByteArray before = readFile(box->filePath());
        syncWait(box->remove(u"nope"_s));
        // A text key and an integer key in one call, both absent: a removal needs a frame only if
        // there is an entry to cancel.
        syncWait(box->removeAll({ u"x"_s, 7 }));
        QCOMPARE(readFile(box->filePath()), before);
        QCOMPARE(box->obsoleteCount(), 0);
    }

    void invalidKeyChangesNothing()
    {
        TempStore t;
        auto box = open(t.store, u"k"_s);
        QVERIFY(!errorOf([&] {
            // The key is too long. The valid "ok" entry before it must not be stored either: a
            // batch is checked as a whole before anything is written.
            syncWait(
                box->putAll({ { u"ok"_s, BoxValue(1) }, { QString(300, u'x'), BoxValue(2) } }));
        }).isEmpty());
        QVERIFY_THROWS_EXCEPTION(vn::BoxError, syncWait(box->put(-1, BoxValue(1))));
        QCOMPARE(box->length(), 0);
        QCOMPARE(QFileInfo(box->filePath()).size(), 0);
    }

    void tornTailIsCutOff()
    {
        TempStore t;
        qint64 secondEnd = 0;
        {
            auto box = open(t.store, u"torn"_s);
            syncWait(box->put(u"one"_s, BoxValue(1)));
            syncWait(box->put(u"two"_s, BoxValue(2)));
            // Taken before the third write, this is the size the file must shrink back to.
            secondEnd = QFileInfo(box->filePath()).size();
            syncWait(box->put(u"three"_s, BoxValue(3)));
            syncWait(box->close());
        }
        const QString path = t.path(u"torn.box"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // One missing byte is enough to make the last frame incomplete.
        QVERIFY(f.resize(f.size() - 1));
        f.close();

        // Has to come before the opening. It also demands the message: the test fails if it is
        // never printed.
        QTest::ignoreMessage(QtDebugMsg, "Recovering corrupted box.");
        auto box = open(t.store, u"torn"_s);
        QCOMPARE(box->keys(), (QList<BoxKey> { u"one"_s, u"two"_s }));
        QCOMPARE(QFileInfo(path).size(), secondEnd);
        syncWait(box->put(u"three"_s, BoxValue(33))); // appends where the good frames end
        QCOMPARE(framesOf(readFile(path)).size(), 3);
    }

    void flippedByteInThirdOfFiveFrames()
    {
        TempStore t;
        {
            auto box = open(t.store, u"flip"_s);
            for (int i = 0; i < 5; ++i)
                syncWait(box->put(QString::number(i), BoxValue(i)));
            syncWait(box->close());
        }
        const QString path = t.path(u"flip.box"_s);
        QByteArray bytes = readFile(path);
        // The offsets are taken before the damage, since they are needed to find the frame to
        // spoil.
        const QList<FrameInfo> frames = framesOf(bytes);
        QCOMPARE(frames.size(), 5);
        // Byte 6 follows the 4-byte length, the key type and the key size, so it is the key's
        // single character: "2" turns into "3". The frame still looks well formed, and the
        // checksum alone gives it away.
        bytes[frames[2].offset + 6] = bytes[frames[2].offset + 6] ^ 0x01;
        writeFile(path, bytes);

        QTest::ignoreMessage(QtDebugMsg, "Recovering corrupted box.");
        auto box = open(t.store, u"flip"_s);
        QCOMPARE(box->keys(), (QList<BoxKey> { u"0"_s, u"1"_s }));
        // The file is cut at the first bad frame, so the intact fourth and fifth frames are lost
        // as well.
        QCOMPARE(QFileInfo(path).size(), frames[2].offset);
    }

    void onlyCompactionFileIsRestored()
    {
        TempStore t;
        {
            auto box = open(t.store, u"c"_s);
            syncWait(box->put(u"a"_s, BoxValue(u"A"_s)));
            syncWait(box->close());
        }
        // Imitates a compaction interrupted when its output was the sole file left.
        QVERIFY(QFile::rename(t.path(u"c.box"_s), t.path(u"c.boxc"_s)));
        QTest::ignoreMessage(QtDebugMsg, "Restoring compacted file.");
        auto box = open(t.store, u"c"_s);
        QCOMPARE(box->get(u"a"_s), BoxValue(u"A"_s));
        QVERIFY(QFile::exists(t.path(u"c.box"_s)));
        QVERIFY(!QFile::exists(t.path(u"c.boxc"_s)));
    }

    void compactionFileBesideBoxFileIsDeleted()
    {
        TempStore t;
        {
            auto box = open(t.store, u"c"_s);
            syncWait(box->put(u"a"_s, BoxValue(u"A"_s)));
            syncWait(box->close());
        }
        // While the box file exists it wins, so the content of the other file does not matter.
        writeFile(t.path(u"c.boxc"_s), "half a compaction");
        auto box = open(t.store, u"c"_s);
        QCOMPARE(box->values(), QList<BoxValue> { BoxValue(u"A"_s) });
        QVERIFY(!QFile::exists(t.path(u"c.boxc"_s)));
    }

    void compactionKeepsLiveFramesInOrder()
    {
        TempStore t;
        auto box = open(t.store, u"compact"_s);
        for (int i = 0; i < 10; ++i)
            syncWait(box->put(u"k%1"_s.arg(i), BoxValue(i)));
        // 60 replacements: obsolete 60 is not more than 60, so nothing happens yet.
        for (int i = 0; i < 60; ++i)
            syncWait(box->put(u"k%1"_s.arg(i % 10), BoxValue(100 + i)));
        QCOMPARE(box->obsoleteCount(), 60);
        // Snapshot just before the compaction: 10 first writes and 60 replacements make 70 frames.
        const QByteArray before = readFile(box->filePath());
        QCOMPARE(framesOf(before).size(), 70);

        // This frame is appended first and then takes part in the compaction, so it has to appear
        // in the result.
        syncWait(box->put(u"k0"_s, BoxValue(-1))); // the 61st
        QCOMPARE(box->obsoleteCount(), 0);

        // The live frames: the last of each key, in the order they stood in the file.
        QByteArray expected;
        QList<FrameInfo> beforeFrames = framesOf(before);
        // Stands for the new frame, which the snapshot does not hold. Length 0 marks that there
        // are no bytes to copy from it.
        beforeFrames.append({ u"k0"_s, before.size(), 0 });
        const QByteArray after = readFile(box->filePath());
        const QList<FrameInfo> afterFrames = framesOf(after);
        QStringList liveOrder;
        for (int i = 0; i < beforeFrames.size(); ++i) {
            const FrameInfo &f = beforeFrames[i];
            // A frame is live if no later frame has its key. The last round wrote k0 to k9 and k0
            // came again, so the live order is k1 to k9, then k0.
            const bool replacedLater = std::any_of(beforeFrames.begin() + i + 1, beforeFrames.end(),
                [&](const FrameInfo &g) { return g.key == f.key; });
            if (!replacedLater) {
                liveOrder.append(f.key);
                if (f.length)
                    expected += before.mid(f.offset, f.length);
            }
        }
        QCOMPARE(afterFrames.size(), 10);
        QStringList afterOrder;
        for (const FrameInfo &f : afterFrames)
            afterOrder.append(f.key);
        QCOMPARE(afterOrder, liveOrder);
        // Byte for byte, without the new k0 frame at the end: compaction must copy the live frames
        // unchanged.
        QCOMPARE(after.first(after.size() - afterFrames.last().length), expected);

        // Offsets were moved: later writes and a reopening still find everything.
        syncWait(box->put(u"k5"_s, BoxValue(u"five"_s)));
        syncWait(box->close());
        auto reopened = open(t.store, u"compact"_s);
        QCOMPARE(reopened->get(u"k0"_s), BoxValue(-1));
        QCOMPARE(reopened->get(u"k5"_s), BoxValue(u"five"_s));
        // k9 was last written with i = 59, hence 100 + 59.
        QCOMPARE(reopened->get(u"k9"_s), BoxValue(159));
    }

    void failedCompactionDoesNotFailTheWrite()
    {
        TempStore t;
        auto box = open(t.store, u"fc"_s);
        // A folder occupies the name, so creating a file there fails.
        QVERIFY(QDir(t.dir.path()).mkdir(u"fc.boxc"_s)); // the compaction file cannot be made
        // 61 writes to one key leave 60 obsolete frames, the highest count that does not trigger a
        // compaction.
        for (int i = 0; i < 61; ++i)
            syncWait(box->put(u"k"_s, BoxValue(i)));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"^\\[Box\\]>> compaction of \"fc\" failed"_s));
        syncWait(box->put(u"k"_s, BoxValue(61))); // obsolete 61 > 60 with one live entry
        QCOMPARE(box->get(u"k"_s), BoxValue(61));
        // The count must survive the failure, as it is what triggers the next attempt. The file
        // keeps 61 obsolete frames and the live one.
        QCOMPARE(box->obsoleteCount(), 61);
        QCOMPARE(framesOf(readFile(box->filePath())).size(), 62);

        // Retried at the next trigger, once possible.
        QVERIFY(QDir(t.dir.path()).rmdir(u"fc.boxc"_s));
        syncWait(box->put(u"k"_s, BoxValue(62)));
        QCOMPARE(box->obsoleteCount(), 0);
        QCOMPARE(framesOf(readFile(box->filePath())).size(), 1);
        syncWait(box->close());
        QCOMPARE(open(t.store, u"fc"_s)->get(u"k"_s), BoxValue(62));
    }

#ifdef Q_OS_LINUX
    void failedAppendLeavesIndexAsItWas()
    {
        TempStore t;
        auto box = open(t.store, u"full"_s);
        syncWait(box->put(u"a"_s, BoxValue(1)));
        const QByteArray before = readFile(box->filePath());

        // A file-size limit makes the next append fail as a full disk would.
        QString error;
        {
            // Leaves room for 10 more bytes, so part of the batch may reach the file before the
            // write fails. The limit ends with this block, which lets the later writes succeed.
            const FileSizeLimit full(before.size() + 10);
            error = errorOf([&] {
                syncWait(box->putAll(
                    { { u"a"_s, BoxValue(QString(100, u'x')) }, { u"b"_s, BoxValue(2) } }));
            });
        }

        // The system's reason, not "Unknown error".
        QVERIFY2(error.startsWith(u"Cannot write"_s) && error.endsWith(u": File too large"_s),
            qPrintable(error));
        // Memory must not run ahead of the file: "a" keeps its old value and "b" is unknown.
        QCOMPARE(box->get(u"a"_s), BoxValue(1));
        QVERIFY(!box->containsKey(u"b"_s));
        QCOMPARE(box->obsoleteCount(), 0);
        // No partial frame may remain, or the next append would land behind damaged bytes and be
        // cut off at reopening.
        QCOMPARE(readFile(box->filePath()), before);
        syncWait(box->put(u"b"_s, BoxValue(2)));
        syncWait(box->close());
        auto reopened = open(t.store, u"full"_s);
        QCOMPARE(reopened->values(), (QList<BoxValue> { BoxValue(1), BoxValue(2) }));
    }
#endif

    void clearEmptiesBoxAndFile()
    {
        TempStore t;
        auto box = open(t.store, u"clr"_s);
        syncWait(box->putAll({ { 5, BoxValue(1) }, { u"a"_s, BoxValue(2) } }));
        // clear() returns how many entries it removed.
        QCOMPARE(syncWait(box->clear()), 2);
        QCOMPARE(box->length(), 0);
        QCOMPARE(box->highestIntegerKey(), -1);
        QCOMPARE(QFileInfo(box->filePath()).size(), 0);
        // The next write must start at the beginning of the emptied file, not at the old end.
        syncWait(box->put(u"b"_s, BoxValue(3)));
        syncWait(box->close());
        QCOMPARE(open(t.store, u"clr"_s)->values(), QList<BoxValue> { BoxValue(3) });
    }

    void closedBoxRefusesEverything()
    {
        TempStore t;
        auto box = open(t.store, u"cl"_s);
        syncWait(box->put(u"a"_s, BoxValue(1)));
        syncWait(box->close());
        QVERIFY(!t.store.isBoxOpen(u"cl"_s));
        QVERIFY(!QFile::exists(t.path(u"cl.lock"_s)));
        const QString closed = u"Box has already been closed."_s;
        QCOMPARE(errorOf([&] { box->get(u"a"_s); }), closed);
        QCOMPARE(errorOf([&] { syncWait(box->put(u"a"_s, BoxValue(2))); }), closed);
        QCOMPARE(errorOf([&] { syncWait(box->clear()); }), closed);
        QCOMPARE(errorOf([&] { syncWait(box->close()); }), closed);
        auto again = open(t.store, u"cl"_s);
        // A closed box stays closed for good. Opening the name again gives a new object, and old
        // handles do not come back to life.
        QVERIFY(again != box);
        QCOMPARE(again->get(u"a"_s), BoxValue(1));
    }

    void boxNamesIgnoreCase()
    {
        TempStore t;
        auto a = open(t.store, u"produtoGrupo-offline"_s);
        auto b = open(t.store, u"produtogrupo-offline"_s);
        // The same object, not an equal one: two objects on one file would each append at their
        // own idea of its end.
        QCOMPARE(a, b);
        QCOMPARE(a->name(), u"produtogrupo-offline"_s);
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files),
            (QStringList { u"produtogrupo-offline.box"_s, u"produtogrupo-offline.lock"_s }));
    }

    void openingNeedsAFolderAndAPlainName()
    {
        vn::BoxStore store;
        QCOMPARE(errorOf([&] { open(store, u"a"_s); }),
            u"The local store has not been initialised with a folder."_s);
        TempStore t;
        // The name becomes part of a file path, so a name with path parts would lead out of the
        // store folder.
        QCOMPARE(errorOf([&] { open(t.store, u"../x"_s); }), u"Invalid box name \"../x\"."_s);
        QCOMPARE(errorOf([&] { open(t.store, u""_s); }), u"Invalid box name \"\"."_s);
    }

    void undecodableFrameFailsEveryOpening_data()
    {
        QTest::addColumn<QByteArray>("keyAndValue");
        QTest::addColumn<QString>("error");
        QTest::newRow("key type 2") << QByteArray::fromHex("020000")
                                    << u"Unsupported key type. Frame might be corrupted."_s;
        // 01 01 61 is the text key "a"; the code after it, 0d, is the 13 in the message.
        QTest::newRow("unknown type code")
            << QByteArray::fromHex("0101610d")
            << u"Cannot read, unknown typeId: 13. Did you forget to register an adapter?"_s;
        // The value announces nine bytes, but one is left in the frame.
        QTest::newRow("value longer than its frame")
            << QByteArray::fromHex("010161040900000061") << u"Not enough bytes available."_s;
    }
    void undecodableFrameFailsEveryOpening()
    {
        QFETCH(QByteArray, keyAndValue);
        QFETCH(QString, error);
        TempStore t;
        const QByteArray good
            = vn::test::frameOf(QByteArray::fromHex("010178") + QByteArray::fromHex("0301"));
        // frameOf wraps the content with a valid length and checksum, so the failure comes from
        // decoding and not from the checksum. The good frame in front shows that one bad frame
        // fails the whole opening.
        const QByteArray file = good + vn::test::frameOf(keyAndValue);
        writeFile(t.path(u"bad.box"_s), file);
        QCOMPARE(errorOf([&] { open(t.store, u"bad"_s); }), error);
        // The same error again shows that the first attempt left neither a half-open box nor a
        // lock in the way.
        QCOMPARE(errorOf([&] { open(t.store, u"bad"_s); }), error);
        QVERIFY(!t.store.isBoxOpen(u"bad"_s));
        QCOMPARE(readFile(t.path(u"bad.box"_s)), file); // not cut: only a bad checksum is repaired
        QVERIFY(!QFile::exists(t.path(u"bad.lock"_s)));
    }

    void recordsNeedTheirAdapter()
    {
        TempStore t;
        t.store.registerAdapter(std::make_shared<TagAdapter>());
        {
            auto box = open(t.store, u"tags"_s);
            // Written as 2, 1 but read back in key order, hence "a" before "b" below.
            syncWait(box->putAll({ { 2, BoxValue::fromRecord(Tag { u"b"_s }) },
                { 1, BoxValue::fromRecord(Tag { u"a"_s }) } }));
            QCOMPARE(box->valuesAs<Tag>(), (QList<Tag> { { u"a"_s }, { u"b"_s } }));
            syncWait(box->close());
        }
        // In the first frame, 4 bytes of length and 5 of integer key come before the type code at
        // byte 9.
        QCOMPARE(quint8(readFile(t.path(u"tags.box"_s)).at(9)), quint8(162));
        QCOMPARE(
            open(t.store, u"tags"_s)->valuesAs<Tag>(), (QList<Tag> { { u"a"_s }, { u"b"_s } }));

        vn::BoxStore bare; // no adapter for code 162
        // The first store must let go of the box before another one can open it from the same
        // folder.
        syncWait(t.store.closeAll());
        bare.init(t.dir.path());
        QCOMPARE(errorOf([&] { open(bare, u"tags"_s); }),
            u"Cannot read, unknown typeId: 162. Did you forget to register an adapter?"_s);
    }

    void secondProcessIsRefusedAndDeadOneDoesNotBlock()
    {
        TempStore t;
        QProcess child;
        // Starts this same program in its child mode; main recognises the first argument.
        child.start(QCoreApplication::applicationFilePath(),
            { u"--hold-box"_s, t.dir.path(), u"shared"_s });
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), "opened");

        // The capital letter checks that the name is lowered before the lock is looked up.
        QCOMPARE(errorOf([&] { open(t.store, u"Shared"_s); }),
            u"The box \"shared\" is open in another process."_s);
        QVERIFY(QFile::exists(t.path(u"shared.lock"_s))); // the holder's lock file is left alone

        // A kill gives the child no chance to clean up, unlike close(), which removes the lock
        // file.
        child.kill(); // dies holding the box: its lock file stays behind
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(QFile::exists(t.path(u"shared.lock"_s)));
        auto box = open(t.store, u"shared"_s);
        QVERIFY(box->isOpen());

        // And now this process holds it.
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(),
            { u"--hold-box"_s, t.dir.path(), u"shared"_s });
        // The child is refused, prints its reason and returns 1, so it ends by itself.
        QVERIFY(second.waitForFinished(10000));
        QVERIFY(
            second.readAll().startsWith("failed: The box \"shared\" is open in another process."));
    }

    void leftoverLockFileIsTaken()
    {
        TempStore t;
        // An empty lock file names no holder, and its mere existence must not block the box.
        writeFile(t.path(u"stale.lock"_s), "");
        QVERIFY(open(t.store, u"stale"_s)->isOpen());
    }
};

// Written by hand because the child mode has to be picked out before Qt Test sees the arguments.
// Four arguments are the program, the switch, the folder and the box name.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--hold-box") == 0)
        return holdBox(argc, argv);
    // Has to exist before the tests run: applicationFilePath(), used to start the child, depends
    // on it.
    QCoreApplication app(argc, argv);
    TestBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_box.moc"
