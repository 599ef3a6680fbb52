#include "app/data/configuration_startup_notifier.h"
#include "app/data/global_notifier.h"

#include "app/core/storage/memory.h"

#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;

class TestGlobalNotifier : public QObject
{
    Q_OBJECT

    // Every notification of the settings section ("startup") and of the notifier ("global"), in
    // the order they came.
    QStringList m_heard;

private slots:
    void init()
    {
        m_heard.clear();
        connect(
            &globalNotifier(), &GlobalNotifier::changed, this, [this] { m_heard << u"global"_s; });
        connect(&startupNotifier(), &ConfigurationStartupNotifier::changed, this,
            [this] { m_heard << u"startup"_s; });
    }

    void cleanup()
    {
        disconnect(&globalNotifier(), nullptr, this, nullptr);
        disconnect(&startupNotifier(), nullptr, this, nullptr);
        globalNotifier().casasDecimaisValor = 2;
        globalNotifier().casasDecimaisQuantidade = 2;
    }

    void initialValues()
    {
        // A fresh instance: the global one is shared by the whole test.
        const GlobalNotifier n;
        QVERIFY(n.keyboardKeys.isEmpty());
        QCOMPARE(n.homeBody, std::nullopt);
        QCOMPARE(n.defaultStartTab, 0);
        QCOMPARE(n.casasDecimaisValor, 2);
        QCOMPARE(n.casasDecimaisQuantidade, 2);
        QCOMPARE(n.tempoEsperaPesquisaProduto, 500);
        QVERIFY(!n.isLocalImages);
        QVERIFY(n.modules.isEmpty());
        QVERIFY(!n.hasChangesOnConfig);
        QCOMPARE(n.amountDecimalsMask(), u"9+,99"_s);
        QCOMPARE(n.valueDecimalsMask(), u"9+,99"_s);
        QCOMPARE(&globalNotifier(), &globalNotifier());
    }

    void defaultStartTabNotifiesTheSectionFirst()
    {
        globalNotifier().updateDefaultStartTab(std::nullopt);
        QVERIFY(m_heard.isEmpty());
        QCOMPARE(globalNotifier().defaultStartTab, 0);

        globalNotifier().updateDefaultStartTab(5);
        QCOMPARE(globalNotifier().defaultStartTab, 5);
        QCOMPARE(m_heard, (QStringList { u"startup"_s, u"global"_s }));

        globalNotifier().updateDefaultStartTab(std::nullopt);
        QCOMPARE(globalNotifier().defaultStartTab, 5);
        QCOMPARE(m_heard.size(), 2);
    }

    void updatesStoreThenNotifyOnce()
    {
        globalNotifier().setHasChangesOnConfig(true);
        QVERIFY(globalNotifier().hasChangesOnConfig);
        globalNotifier().updateIsLocalImages(true);
        QVERIFY(globalNotifier().isLocalImages);
        globalNotifier().updateCompletedSync();
        QCOMPARE(m_heard, (QStringList { u"global"_s, u"global"_s, u"global"_s }));

        // Direct assignments notify nobody.
        globalNotifier().modules = { Modules::table };
        globalNotifier().homeBody = 2;
        QCOMPARE(m_heard.size(), 3);
        globalNotifier().setHasChangesOnConfig(false);
        globalNotifier().updateIsLocalImages(false);
    }

    void recordUpdatesStoreThenNotify()
    {
        Empresa company;
        company.id = 3;
        company.razaoSocial = u"Restaurante Vatro"_s;
        globalNotifier().selectCompany(company);
        QCOMPARE(globalNotifier().selectedCompany->id, 3);
        QCOMPARE(globalNotifier().selectedCompany->razaoSocial, u"Restaurante Vatro"_s);

        GrupoUsuarioPermissao release;
        release.objeto = u"FATVENDA"_s;
        release.liberar = true;
        globalNotifier().updateUserPermissions(QList { release });
        QCOMPARE(globalNotifier().userPermissions->size(), 1);
        QCOMPARE(globalNotifier().userPermissions->first().objeto, u"FATVENDA"_s);
        globalNotifier().updateUserPermissions(QList<GrupoUsuarioPermissao>());
        QVERIFY(globalNotifier().userPermissions.has_value()); // empty, not none
        QVERIFY(globalNotifier().userPermissions->isEmpty());

        PessoaContaCorrente link;
        link.contaCorrenteId = 12;
        link.padrao = true;
        ContaCorrente account;
        account.descricao = u"Caixa 1"_s;
        globalNotifier().updateUserAccounts(QList { std::pair { link, account } });
        QCOMPARE(globalNotifier().userAccounts->first().first.contaCorrenteId, 12);
        QCOMPARE(globalNotifier().userAccounts->first().second.descricao, u"Caixa 1"_s);

        QCOMPARE(m_heard.size(), 4);
        globalNotifier().selectCompany(std::nullopt);
        globalNotifier().updateUserPermissions(std::nullopt);
        globalNotifier().updateUserAccounts(std::nullopt);
        QVERIFY(!globalNotifier().selectedCompany && !globalNotifier().userPermissions
            && !globalNotifier().userAccounts);
    }

    void initializeBalance_data()
    {
        QTest::addColumn<int>("unsetKey"); // -1: all five set
        QTest::newRow("all set") << -1;
        QTest::newRow("no brand") << int(Keys::balanceBrand);
        QTest::newRow("no speed") << int(Keys::balanceSpeed);
        QTest::newRow("no time-out") << int(Keys::balanceTimeout);
    }

    void initializeBalance()
    {
        QFETCH(int, unsetKey);
        QTemporaryDir dir;
        vn::initLocalStore(dir.path());
        const auto closeStore
            = qScopeGuard([] { vn::test::syncWait(vn::localStore().closeAll()); });
        const QList<std::pair<Keys, vn::BoxValue>> settings {
            { Keys::balanceBrand, u"Toledo"_s },
            { Keys::balanceModel, u"Prix"_s },
            { Keys::balancePort, u"COM3"_s },
            { Keys::balanceSpeed, 9600 },
            { Keys::balanceTimeout, u"3000"_s },
        };
        for (const auto &[key, value] : settings) {
            if (int(key) != unsetKey)
                vn::test::syncWait(Memory1::write(key, value));
        }
        static QStringList logged;
        logged.clear();
        const auto previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
        vn::test::syncWait(globalNotifier().initializeBalance());
        qInstallMessageHandler(previous);
        QCOMPARE(logged.count(u"[]>> balance configs not found"_s), unsetKey < 0 ? 0 : 1);
        QVERIFY(m_heard.isEmpty());
    }

    void listenersSeeTheNewValue()
    {
        bool seen = false;
        connect(&globalNotifier(), &GlobalNotifier::changed, this,
            [&] { seen = globalNotifier().hasChangesOnConfig; });
        globalNotifier().setHasChangesOnConfig(true);
        QVERIFY(seen); // synchronous, after the store
        globalNotifier().setHasChangesOnConfig(false);
    }

    void amountDecimalsByUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        QTest::newRow("KG") << "KG" << 3;
        QTest::newRow("M") << "M" << 3;
        QTest::newRow("kg") << "kg" << 0;
        QTest::newRow("m") << "m" << 0;
        QTest::newRow("UN") << "UN" << 0;
        QTest::newRow("M2") << "M2" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void amountDecimalsByUnit()
    {
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        globalNotifier().casasDecimaisQuantidade = 3;
        QCOMPARE(globalNotifier().amountDecimalsByUnit(unit), decimals);
    }

    void masks_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("mask");
        QTest::newRow("0") << 0 << "9+,";
        QTest::newRow("2") << 2 << "9+,99";
        QTest::newRow("3") << 3 << "9+,999";
    }

    void masks()
    {
        QFETCH(int, decimals);
        QFETCH(QString, mask);
        globalNotifier().casasDecimaisQuantidade = decimals;
        QCOMPARE(globalNotifier().amountDecimalsMask(), mask);
        QCOMPARE(globalNotifier().valueDecimalsMask(), u"9+,99"_s);
        globalNotifier().casasDecimaisValor = decimals;
        QCOMPARE(globalNotifier().valueDecimalsMask(), mask);
    }
};

QTEST_GUILESS_MAIN(TestGlobalNotifier)
#include "tst_global_notifier.moc"
