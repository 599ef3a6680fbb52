// Local faults as a person meets them at the real terminal: a hot-key file that is not JSON when
// the settings are saved, and the pages start-up shows instead of the terminal.
#include "app/bootstrap/second_instance_message_app.h"
#include "app/bootstrap/startup.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/store/box_error.h"
#include "shared/store/box_store.h"
#include "support/terminal_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using vn::test::Installation;

class TestLocalFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    vn::test::TerminalFixture &t() { return *m_terminal; }

private slots:
    void initTestCase() { m_terminal = std::make_unique<vn::test::TerminalFixture>(); }
    void cleanupTestCase() { m_terminal.reset(); }

    // Saving the settings over a hot-key file that is not JSON keeps that file aside, and the
    // person is told under which name.
    void brokenHotKeyFileIsKeptAsideOnSave()
    {
        QVERIFY(t().start(Installation::Configured));
        QVERIFY(t().loginWithKeypad(u"3333"_s));
        QDir config(QDir::current().filePath(u"config"_s));
        QVERIFY(config.mkpath(u"."_s));
        QFile file(config.filePath(u"atalhos.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"print\":\"F6\",");
        file.close();

        vn::detach(showConfigurationsDrawer());
        ConfigurationsDrawer *drawer = nullptr;
        QTRY_VERIFY((drawer = qobject_cast<ConfigurationsDrawer *>(t().topWidget()))
            && drawer->controller()->isLoaded());
        t().clickOn(drawer->saveButton());
        QStringList kept;
        QTRY_VERIFY(
            !(kept = config.entryList({ u"atalhos.json.broken-*"_s }, QDir::Files)).isEmpty());
        QVERIFY(t().waitForText(u"Arquivo de atalhos inválido"_s));
        QVERIFY(t().waitForText(
            u"O arquivo anterior não era válido e foi guardado como %1."_s.arg(kept.first())));
        QFile aside(config.filePath(kept.first()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"print\":\"F6\","));
        t().stop();
        QVERIFY(config.removeRecursively());
    }

    // What the start-up pages say: for a store that cannot be opened, its folder with the reason
    // under it; for faults of the installation file, each fault.
    void startUpPagesSayWhatFailed()
    {
        t().stop();
        vn::localStore().init(u"/tmp/vn-loja"_s);
        const StartupMessage store = startupFailureMessage(
            std::make_exception_ptr(BoxError(u"Cannot create the store folder /tmp/vn-loja."_s)));
        QCOMPARE(store.message,
            u"Não foi possível iniciar o Vatro Nesto.\nAs configurações deste terminal em "
            "/tmp/vn-loja não puderam ser abertas."_s);
        QCOMPARE(store.detail, u"Cannot create the store folder /tmp/vn-loja."_s);
        QCOMPARE(startupFailureMessage(std::make_exception_ptr(std::runtime_error("x"))).message,
            u"Não foi possível iniciar o Vatro Nesto."_s);

        InstallationSettings settings;
        settings.problems = { u"primeiro"_s, u"segundo"_s };
        const StartupMessage notice = installationNotice(settings);
        StartupMessagePage page(notice.message, notice.detail);
        page.show();
        QCOMPARE(page.detailLabel()->text(), u"primeiro\nsegundo"_s);
        QVERIFY(page.detailLabel()->isVisible());
        // Closing the window answers as "OK" does, and leaves the page to its owner: the
        // terminal is not ended by its last window going before the main one came.
        QSignalSpy accepted(&page, &StartupMessagePage::accepted);
        QVERIFY(!page.close());
        QCOMPARE(accepted.count(), 1);
        QTest::mouseClick(page.okButton(), Qt::LeftButton);
        QCOMPARE(accepted.count(), 2);
    }
};

QTEST_MAIN(TestLocalFaults)
#include "tst_local_faults.moc"
