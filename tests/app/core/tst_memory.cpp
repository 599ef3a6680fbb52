/*
 * Checks the settings store and the per-type offline boxes against real files in a temporary
 * folder. The store object is shared by the whole run; init points it at a fresh folder before
 * each test, and cleanup waits until the boxes are closed. Several tests write through one service
 * and read through another, or close the boxes in between, so the value has to come from the
 * shared box or from disk. syncWait makes each asynchronous store call block, which fixes the
 * order of the steps.
 */
#include "app/core/storage/memory.h"
#include "support/box_fixture.h"
#include "support/sync_wait.h"

#include <QSet>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::BoxValue;
using vn::test::syncWait;

namespace {

struct Group
{
    qint64 id;
    static QString typeName() { return u"ProdutoGrupo"_s; }
    friend bool operator==(const Group &, const Group &) = default;
};

class GroupAdapter : public vn::BoxRecordAdapterOf<Group>
{
public:
    int typeId() const override { return 130; }
    // One value per record, and read takes exactly one back, so the two methods must change
    // together.
    void write(vn::BoxWriter &w, const Group &g) const override { w.writeValue(g.id); }
    Group read(vn::BoxReader &r) const override
    {
        // A stored value that is not a qint64 gives a group with id 0 rather than an error.
        return { r.readValue().as<qint64>().value_or(0) };
    }
};

} // namespace

class TestMemory : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString file(const QString &name) const { return m_dir->filePath(name); }

private slots:
    // Registered once only, as the store and its adapters outlive the folder change that init
    // makes.
    void initTestCase() { vn::localStore().registerAdapter(std::make_shared<GroupAdapter>()); }
    void init()
    {
        // Assigning the new folder deletes the one of the test before, whose boxes cleanup has
        // already closed.
        m_dir = std::make_unique<QTemporaryDir>();
        vn::initLocalStore(m_dir->path());
    }
    void cleanup() { syncWait(vn::localStore().closeAll()); }

    void keysAreStoredUnderTheirNames_data()
    {
        QTest::addColumn<Keys>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("first") << Keys::configured << u"Keys.configured"_s;
        QTest::newRow("updateDelay") << Keys::updateDelay << u"Keys.updateDelay"_s;
        QTest::newRow("NFCe") << Keys::habilitarEmissaoNFCe << u"Keys.habilitarEmissaoNFCe"_s;
        QTest::newRow("last") << Keys::clientePadraoRazaoSocial
                              << u"Keys.clientePadraoRazaoSocial"_s;
    }
    void keysAreStoredUnderTheirNames()
    {
        QFETCH(Keys, key);
        QFETCH(QString, stored);
        QCOMPARE(vn::storedKey(key), stored);
    }

    void everyKeyHasItsOwnName()
    {
        // A set drops duplicates: two keys sharing a name would leave 42 names for 43 keys. A new
        // key raises both numbers.
        QSet<QString> names;
        for (Keys key : vn::allKeys())
            names.insert(vn::keyName(key));
        QCOMPARE(vn::allKeys().size(), 43);
        QCOMPARE(names.size(), 43);
    }

    void freshInstallationReadsNull()
    {
        QCOMPARE(syncWait(Memory1::read(Keys::configured)), BoxValue());
        QCOMPARE(syncWait(Memory1::read(Keys::updateDelay)), BoxValue());
        // Reading alone creates the file, named in lower case although the box is called
        // defaultDb, and it stays empty until a write.
        QVERIFY(QFile::exists(file(u"defaultdb.box"_s)));
        QCOMPARE(QFileInfo(file(u"defaultdb.box"_s)).size(), 0);
    }

    void writtenValuesReadBackAfterRestart()
    {
        const BoxValue printers(vn::BoxMap { { BoxValue(u"NFCE"_s), BoxValue(u"Caixa"_s) } });
        syncWait(Memory1::write(Keys::updateDelay, 30));
        syncWait(Memory1::write(Keys::configured, true));
        syncWait(Memory1::write(Keys::memoryPrinter, printers));
        syncWait(Memory1::write(Keys::pedidoTaxaServico, 10.0));
        // Closing makes the reads below load the file again instead of answering from the open
        // box.
        syncWait(vn::localStore().closeAll());

        QCOMPARE(syncWait(Memory1::read(Keys::updateDelay)), BoxValue(30));
        QCOMPARE(syncWait(Memory1::read(Keys::configured)), BoxValue(true));
        QCOMPARE(syncWait(Memory1::read(Keys::memoryPrinter)), printers);
        QCOMPARE(syncWait(Memory1::read(Keys::pedidoTaxaServico)), BoxValue(10.0));
    }

    void nullIsStoredAsAnEntry()
    {
        syncWait(Memory1::write(Keys::employeeName, u"Ana"_s));
        syncWait(Memory1::write(Keys::employeeName, BoxValue()));
        QCOMPARE(syncWait(Memory1::read(Keys::employeeName)), BoxValue());
        SimpleBoxService service;
        // The read opens the box for this service. Null is also the answer for a missing key, so
        // only containsKey below proves that the entry exists.
        syncWait(service.readMethod(Keys::employeeName));
        QVERIFY(service.box()->containsKey(u"Keys.employeeName"_s));
    }

    void removeWritesOnlyForPresentKeys()
    {
        syncWait(Memory1::write(Keys::currentFastCashId, 12));
        const QByteArray before = vn::test::readFile(file(u"defaultdb.box"_s));
        syncWait(Memory1::remove(Keys::totalCards)); // never written
        QCOMPARE(vn::test::readFile(file(u"defaultdb.box"_s)), before);
        syncWait(Memory1::remove(Keys::currentFastCashId));
        // A removal is recorded in the file as well, so the file grows instead of shrinking.
        QVERIFY(vn::test::readFile(file(u"defaultdb.box"_s)).size() > before.size());
        QCOMPARE(syncWait(Memory1::read(Keys::currentFastCashId)), BoxValue());
    }

    void servicesShareTheOpenBox()
    {
        SimpleBoxService a;
        QCOMPARE(a.boxName(), u"defaultDb"_s);
        // A service holds no box until its first operation opens one.
        QVERIFY(!a.box());
        syncWait(a.writeMethod(Keys::totalTables, 20));
        SimpleBoxService b;
        QCOMPARE(syncWait(b.readMethod(Keys::totalTables)), BoxValue(20));
        QCOMPARE(a.box(), b.box());
        // A service whose box was closed opens it again.
        syncWait(vn::localStore().closeAll());
        QCOMPARE(syncWait(a.readMethod(Keys::totalTables)), BoxValue(20));
        QVERIFY(a.box()->isOpen());
    }

    void offlineBoxOfARecordType()
    {
        auto service = SyncRepository::boxByType<Group>();
        // The type name ProdutoGrupo gets a small first letter and the suffix; the file name is
        // then all lower case.
        QCOMPARE(service.boxName(), u"produtoGrupo-offline"_s);
        QCOMPARE(syncWait(service.getAllItems()), QList<Group>());
        QVERIFY(QFile::exists(file(u"produtogrupo-offline.box"_s)));

        auto box = syncWait(vn::localStore().openBox(u"produtogrupo-offline"_s));
        // Written as 9 then 2 but read back as 2 then 9: items come in key order, not in the order
        // of writing.
        syncWait(box->putAll({ { 9, BoxValue::fromRecord(Group { 9 }) },
            { 2, BoxValue::fromRecord(Group { 2 }) } }));
        QCOMPARE(syncWait(SyncRepository::boxByType<Group>().getAllItems()),
            (QList<Group> { { 2 }, { 9 } }));

        // One entry that is not a Group makes the whole read throw; it is not skipped.
        syncWait(box->put(u"odd"_s, BoxValue(1)));
        QVERIFY_THROWS_EXCEPTION(
            vn::BoxError, syncWait(SyncRepository::boxByType<Group>().getAllItems()));

        // Clearing also drops the odd entry, so the read after it succeeds again.
        syncWait(SyncRepository::boxByType<Group>().clear());
        QCOMPARE(QFileInfo(file(u"produtogrupo-offline.box"_s)).size(), 0);
        QCOMPARE(syncWait(SyncRepository::boxByType<Group>().getAllItems()), QList<Group>());
    }
};

QTEST_GUILESS_MAIN(TestMemory)
#include "tst_memory.moc"
