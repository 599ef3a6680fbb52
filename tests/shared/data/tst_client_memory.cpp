/*
 * Exercises the client's saved values through a real box on disk. Each test gets a temporary
 * folder that holds the store and, beside it, the key file for secrets. Values go in and out
 * through ClientMemory, while stored() and boxFile() look underneath, at the box entry and at the
 * raw bytes. The store and the key path are shared by the whole process, so init() points them at
 * the new folder before each test and cleanup() closes the boxes after it.
 */
#include "shared/data/client_memory.h"
#include "shared/data/secret_protection.h"
#include "support/box_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::BoxValue;
using vn::test::syncWait;

class TestClientMemory : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString storeFolder() const { return m_dir->filePath(u"store"_s); }
    QString boxFile() const { return storeFolder() + u"/client.box"_s; }
    std::optional<QString> read(ClientKeys key) { return syncWait(ClientMemory::read(key)); }
    void write(ClientKeys key, std::optional<QString> value)
    {
        syncWait(ClientMemory::write(key, value));
    }
    // Reads the entry as it lies in the box, past ClientMemory, so a test can tell sealed text
    // from plain.
    BoxValue stored(ClientKeys key)
    {
        return syncWait(vn::localStore().openBox(u"client"_s))->get(vn::storedKey(key));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        vn::localStore().init(storeFolder());
        vn::setSecretKeyFilePath(m_dir->filePath(u"config/client-store.key"_s));
    }
    void cleanup()
    {
        // The boxes are closed while their folder still exists: the next init() replaces m_dir,
        // which deletes the old folder.
        syncWait(vn::localStore().closeAll());
        vn::setSecretKeyFilePath({});
    }

    void freshStoreReadsNull()
    {
        for (ClientKeys key : { ClientKeys::baseUrl, ClientKeys::token, ClientKeys::usuario,
                 ClientKeys::senha, ClientKeys::conta })
            QCOMPARE(read(key), std::nullopt);
        QCOMPARE(vn::storedKey(ClientKeys::baseUrl), u"ClientKeys.baseUrl"_s);
    }

    void lastWriteWinsAndNullIsKept()
    {
        write(ClientKeys::conta, u"loja1"_s);
        write(ClientKeys::conta, u"loja2"_s);
        QCOMPARE(read(ClientKeys::conta), u"loja2"_s);
        write(ClientKeys::usuario, std::nullopt);
        QCOMPARE(read(ClientKeys::usuario), std::nullopt);
        // read() gives null for an absent key as well, so only the box can show that the null was
        // kept.
        QVERIFY(
            syncWait(vn::localStore().openBox(u"client"_s))->containsKey(u"ClientKeys.usuario"_s));
    }

    void removeDeletesOnlyTheToken()
    {
        write(ClientKeys::baseUrl, u"http://127.0.0.1:5000"_s);
        write(ClientKeys::usuario, u"ana"_s);
        write(ClientKeys::senha, u"1234"_s);
        write(ClientKeys::conta, u"loja"_s);
        write(ClientKeys::token, u"eyJ.a.b"_s);
        // The key passed is usuario, yet the checks below expect the token gone and usuario kept.
        syncWait(ClientMemory::remove(ClientKeys::usuario));
        QCOMPARE(read(ClientKeys::token), std::nullopt);
        QCOMPARE(read(ClientKeys::usuario), u"ana"_s);
        QCOMPARE(read(ClientKeys::baseUrl), u"http://127.0.0.1:5000"_s);
        QCOMPARE(read(ClientKeys::senha), u"1234"_s);
        QCOMPARE(read(ClientKeys::conta), u"loja"_s);
    }

    void secretsAreNotInTheFile()
    {
        write(ClientKeys::senha, u"segredo-Açaí"_s);
        write(ClientKeys::token, u"eyJhbGciOi.payload.sig"_s);
        write(ClientKeys::usuario, u"caixa01"_s);
        // The raw file is read with the boxes closed; stored() and read() open the box again
        // afterwards.
        syncWait(vn::localStore().closeAll());

        const QByteArray file = vn::test::readFile(boxFile());
        QVERIFY(!file.contains("segredo"));
        QVERIFY(!file.contains("eyJhbGciOi"));
        QVERIFY(file.contains("caixa01")); // not a secret: kept plain
        QVERIFY(stored(ClientKeys::senha).as<QString>()->startsWith(u"vn-sealed:1:"_s));
        QCOMPARE(read(ClientKeys::senha), u"segredo-Açaí"_s);
        QCOMPARE(read(ClientKeys::token), u"eyJhbGciOi.payload.sig"_s);

        // Two sealings of one text differ (a nonce each).
        const BoxValue first = stored(ClientKeys::senha);
        write(ClientKeys::senha, u"segredo-Açaí"_s);
        QVERIFY(stored(ClientKeys::senha) != first);

        const QFileInfo key(vn::secretKeyFilePath());
        QVERIFY(key.exists());
        QVERIFY(!key.absoluteFilePath().startsWith(storeFolder()));
#ifdef Q_OS_UNIX
        // Qt on Unix reports the current user's rights beside the owner's; masking them out leaves
        // just the owner bits to compare.
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
#endif
    }

    void legacyPlainValueReadsAndIsProtectedOnNextWrite()
    {
        auto box = syncWait(vn::localStore().openBox(u"client"_s));
        // Putting the value straight into the box skips the sealing, which leaves an entry without
        // the sealed prefix.
        syncWait(box->put(u"ClientKeys.senha"_s, BoxValue(u"antiga"_s)));
        QCOMPARE(read(ClientKeys::senha), u"antiga"_s);
        write(ClientKeys::senha, u"nova"_s);
        QVERIFY(box->get(u"ClientKeys.senha"_s).as<QString>()->startsWith(u"vn-sealed:1:"_s));
        QCOMPARE(read(ClientKeys::senha), u"nova"_s);
    }

    void unreadableSecretReadsNull_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("not base64") << u"vn-sealed:1:@@@"_s;
        QTest::newRow("too short") << u"vn-sealed:1:AAAA"_s;
        QTest::newRow("one byte changed") << u"damaged"_s;
        QTest::newRow("sealed with another key") << u"other key"_s;
        QTest::newRow("key file gone") << u"no key"_s;
    }
    void unreadableSecretReadsNull()
    {
        QFETCH(QString, how);
        const QString ownKey = vn::secretKeyFilePath();
        QString value = how;
        // The token is sealed while another key path is set; the own path comes back before the
        // read, which then meets a value sealed with a different key.
        if (how == u"other key"_s)
            vn::setSecretKeyFilePath(m_dir->filePath(u"other.key"_s));
        // The two rows that begin with the sealed prefix are stored as they stand; the other three
        // first seal a real token and take its entry.
        if (!how.startsWith(u"vn-sealed"_s)) {
            write(ClientKeys::token, u"eyJ.x.y"_s);
            value = stored(ClientKeys::token).as<QString>().value();
        }
        // The third character from the end becomes A, or B if it was A already, so the value
        // surely changes but keeps its length and the base64 alphabet.
        if (how == u"damaged"_s)
            value[value.size() - 3] = value.at(value.size() - 3) == u'A' ? u'B' : u'A';
        vn::setSecretKeyFilePath(ownKey);
        if (how == u"no key"_s)
            QVERIFY(QFile::remove(ownKey));

        auto box = syncWait(vn::localStore().openBox(u"client"_s));
        syncWait(box->put(u"ClientKeys.token"_s, BoxValue(value)));
        // The warning is announced before the read that logs it; if it never comes, Qt Test fails
        // the test.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(u"^\\[SecretProtection\\]>> a protected value cannot be read"_s));
        QCOMPARE(read(ClientKeys::token), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestClientMemory)
#include "tst_client_memory.moc"
