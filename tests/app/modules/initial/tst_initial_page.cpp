/*
 * Drives the terminal's first start from the connection form to the login page, and in one test on
 * to a sent order, checking what reaches the store, the test server and the route stack. One
 * terminal fixture serves the run; tests that need the form begin with startOnDialog(), which
 * starts an empty installation, and reach the form through dialog(). Values go in through fill()
 * or simulated keys, and "Confirmar" carries them on to storage and the supervisor's login. That
 * work finishes after the click, so tests wait for an error state, a text or a route before
 * reading results. connectionTest and imageRoute skip the form and call the code behind it
 * directly.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/app_binds.h"
#include "app/modules/home/home_page.h"
#include "app/modules/initial/components/configuration_dialog.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/initial/repository/initial_repository.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"
#include "support/box_fixture.h"
#include "support/order_screen_probe.h"
#include "support/sync_wait.h"
#include "support/terminal_fixture.h"

#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using vn::test::Installation;
using vn::test::syncWait;

namespace { } // namespace

// QtTest runs the private slots as tests, apart from initTestCase and cleanupTestCase, which frame
// the run, and the _data slots, which supply rows to the test of the same name. A renamed test
// therefore needs its _data slot renamed with it.
class TestInitialPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    // Valid only between initTestCase() and cleanupTestCase(), while m_terminal holds the fixture.
    vn::test::TerminalFixture &t() { return *m_terminal; }

    // The dialog is found through the page at the bottom of the stack, because the dialog is a
    // route of its own lying above that page. The lookup runs anew on each call, so it also finds
    // the new dialog after a restart.
    ConfigurationDialog *dialog()
    {
        auto *page = qobject_cast<InitialPage *>(t().navigator().stack().value(0)->widget());
        // Null whenever another page is at the bottom, which is why the waits test dialog() before
        // they use it.
        return page ? page->dialog() : nullptr;
    }

    // Starts on the first-start dialog, once its fields hold the stored values.
    void startOnDialog()
    {
        QVERIFY(t().start(Installation::Empty));
        QVERIFY(QTest::qWaitFor([this] { return dialog() && dialog()->isVisible(); }, 5000));
        // Time itself: the stored values are read right after the first frame, and nothing on
        // screen tells when.
        QTest::qWait(50);
    }

    // Replaces the whole text through the field's controller, with no focus or key events needed.
    // Tests about real typing use t().type() instead.
    void fill(ValidatedField *field, const QString &text)
    {
        field->field()->controller()->setText(text);
    }

private slots:
    void initTestCase() { m_terminal = std::make_unique<vn::test::TerminalFixture>(); }
    void cleanupTestCase() { m_terminal.reset(); }

    // Only the first row may succeed. The other two each change one thing, the database or the
    // server, so a failure points to its cause.
    void connectionTest_data()
    {
        QTest::addColumn<QString>("conta");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("expected");
        QTest::newRow("accepted") << u"vatro_demo"_s << true << true;
        QTest::newRow("unknown database") << u"outro"_s << true << false;
        QTest::newRow("no server") << u"vatro_demo"_s << false << false;
    }
    // The supervisor of the installation settings authenticates through the bare client: no
    // token, the body in order, and no failure leaves the operation.
    void connectionTest()
    {
        QFETCH(QString, conta);
        QFETCH(bool, serverUp);
        QFETCH(bool, expected);
        startOnDialog();
        // The store is filled by hand in place of the form. Both writes come before
        // AppBinds::initialize(), so the set-up runs with the address and database already stored.
        syncWait(ClientMemory::write(ClientKeys::baseUrl, t().baseUrl()));
        syncWait(ClientMemory::write(ClientKeys::conta, conta));
        syncWait(AppBinds::initialize());
        // Closed only after its address is stored, so the connection test meets a well-formed
        // address where the server has gone.
        if (!serverUp)
            t().server().close();
        QCOMPARE(syncWait(InitialRepository::testConnection()), expected);
        if (!serverUp)
            return;
        // The row with the unknown database passes here too: exactly one request means a refused
        // login is not repeated.
        const auto sent = t().requestsTo(u"POST"_s, u"/autenticar"_s);
        QCOMPARE(sent.size(), 1);
        // Comparing the dumped text, not single fields, pins the order of the keys as well as
        // their values.
        QCOMPARE(QString::fromStdString(sent.first().json().dump()),
            u"{\"usuario\":\"supervisor\",\"senha\":\"1234\",\"conta\":\"%1\"}"_s.arg(conta));
        QVERIFY(sent.first().authorization().isEmpty());
    }

    // A fresh store: port 5000 hidden, no box ticked; the address is built from http, the host,
    // ":" and the port; a failed test stores the address but leaves the terminal unconfigured,
    // and the next start shows what was typed last.
    void firstStartWithDefaultPort()
    {
        startOnDialog();
        ConfigurationDialog *d = dialog();
        QCOMPARE(d->portField()->field()->text(), u"5000"_s);
        QVERIFY(!d->portField()->isVisible());
        QVERIFY(!d->advancedRow()->isChecked());
        QVERIFY(!d->httpsRow()->isVisible());

        fill(d->hostField(), u"127.0.0.1"_s);
        fill(d->databaseField(), u"nao_existe"_s);
        QVERIFY(t().click(u"Confirmar"_s));
        QVERIFY(QTest::qWaitFor([&] { return d->hasError(); }, 5000));
        QVERIFY(t().waitForText(u"Não foi possivel conectar, verifique os campos"_s));
        QCOMPARE(t().read(ClientKeys::baseUrl), std::optional<QString>(u"http://127.0.0.1:5000"_s));
        QCOMPARE(t().read(ClientKeys::conta), std::optional<QString>(u"nao_existe"_s));
        // The flag must be absent, not merely false.
        QVERIFY(t().read(Keys::configured).isNull());
        QCOMPARE(t().topRoute(), u"ConfigurationDialog"_s);

        // The next start opens this page again, with the values typed last.
        QVERIFY(t().restart());
        // The pointer d belongs to the dialog from before the restart, so the checks from here on
        // look the dialog up again.
        QVERIFY(QTest::qWaitFor([this] { return dialog() && dialog()->isVisible(); }, 5000));
        // The dialog can be visible before its fields are filled, so this waits for the text
        // itself. After the restart, that text can only have come from the store.
        QVERIFY(QTest::qWaitFor(
            [this] { return dialog()->databaseField()->field()->text() == u"nao_existe"_s; },
            2000));
        QCOMPARE(dialog()->hostField()->field()->text(), u"127.0.0.1"_s);
    }

    void storedSecureAddress()
    {
        startOnDialog();
        syncWait(ClientMemory::write(ClientKeys::baseUrl, u"https://caixa.local:5001"_s));
        syncWait(ClientMemory::write(ClientKeys::conta, u"loja"_s));
        syncWait(Memory1::write(Keys::imageRoute, u"\\\\servidor\\imagens"_s));
        // The start has already loaded the fields from an empty store, so loading is run again
        // once all three values are written.
        syncWait(dialog()->_onLoadKeys());
        ConfigurationDialog *d = dialog();
        QCOMPARE(d->hostField()->field()->text(), u"caixa.local"_s);
        QCOMPARE(d->portField()->field()->text(), u"5001"_s);
        QCOMPARE(d->databaseField()->field()->text(), u"loja"_s);
        QCOMPARE(d->imageField()->field()->text(), u"\\\\servidor\\imagens"_s);
        QVERIFY(d->advancedRow()->isChecked());
        QVERIFY(d->httpsRow()->isChecked());
        QVERIFY(d->portField()->isVisible());
    }

    // The last three columns hold the message expected under each field; an empty one means that
    // field is accepted. In the second and third rows a single field is wrong, which shows that
    // the messages do not spill over to the others.
    void refusedFields_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("hostError");
        QTest::addColumn<QString>("databaseError");
        QTest::addColumn<QString>("portError");
        QTest::newRow("all empty") << QString() << QString() << QString() << u"Preencha o campo"_s
                                   << u"Preencha o campo"_s << u"Preencha o campo"_s;
        QTest::newRow("scheme typed")
            << u"http://127.0.0.1"_s << u"demo"_s << u"5000"_s
            << u"Inclua apenas o endereço do servidor"_s << QString() << QString();
        QTest::newRow("empty port") << u"127.0.0.1"_s << u"demo"_s << QString() << QString()
                                    << QString() << u"Preencha o campo"_s;
    }
    // A refused field shows why under it; nothing is stored or sent.
    void refusedFields()
    {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, port);
        startOnDialog();
        ConfigurationDialog *d = dialog();
        // Opened first so that the port field, and any message under it, is on screen.
        QVERIFY(t().click(u"Configurações avançadas"_s));
        QVERIFY(d->portField()->isVisible());
        fill(d->hostField(), host);
        fill(d->databaseField(), database);
        fill(d->portField(), port);
        // Cleared right before the click, so the later check for no requests covers the
        // confirmation and not the start-up.
        t().server().clearRequests();
        QVERIFY(t().click(u"Confirmar"_s));
        QTEST(d->hostField()->errorText(), "hostError");
        QTEST(d->databaseField()->errorText(), "databaseError");
        QTEST(d->portField()->errorText(), "portError");
        QTest::qWait(50); // time itself: no request follows
        QVERIFY(t().requests().isEmpty());
        // The store began empty, so an address found here could only have been written by the
        // refused confirmation.
        QVERIFY(!t().read(ClientKeys::baseUrl));
    }

    // Texts that already say where they point stay as typed: a full address, a network share, a
    // drive. A bare host and folder gets the scheme put in front, and an empty text stays empty.
    void imageRoute_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("host and folder") << u"10.0.0.5/imagens"_s << u"https://10.0.0.5/imagens"_s;
        QTest::newRow("address") << u"http://cdn/img"_s << u"http://cdn/img"_s;
        QTest::newRow("network share") << u"\\\\srv\\img"_s << u"\\\\srv\\img"_s;
        QTest::newRow("drive, backslash") << u"C:\\img"_s << u"C:\\img"_s;
        QTest::newRow("drive, slash") << u"D:/img"_s << u"D:/img"_s;
        // The drive rows above use upper-case letters; a lower-case one is treated like a host and
        // gets the scheme.
        QTest::newRow("lower-case drive") << u"c:/img"_s << u"https://c:/img"_s;
    }
    void imageRoute()
    {
        QFETCH(QString, typed);
        QTEST(ConfigurationDialog::completeImageRoute(typed, u"https://"_s), "stored");
    }

    // From an empty store as a person meets the terminal: the form typed by keys against the
    // back-office's port (the supervisor's login, the configured flag, the login page as the only
    // route, the stored secret sealed); then the keypad login, the home page on the server's start
    // tab, a tap on a free table, a product by its number and F1: the order reaches the server.
    void freshStartToASentOrder()
    {
        startOnDialog();
        // Keys go to whichever widget has the focus, so typing must wait until one has it. The
        // address checked after the login page opens proves that it was the host field.
        QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000));
        t().type(u"127.0.0.1"_s);
        t().press(Qt::Key_Tab);
        t().type(u"vatro_demo"_s);
        QVERIFY(t().click(u"Configurações avançadas"_s));
        ConfigurationDialog *d = dialog();
        d->portField()->field()->setFocus();
        // Selects the port already in the field so that the typed one replaces it. Without this,
        // 5000 followed by 43210 could end up as one long number.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        t().type(QString::number(t().port()));
        QVERIFY(t().click(u"Confirmar"_s));
        QVERIFY(t().waitForRoute(u"/login/"_s));
        QCOMPARE(t().navigator().depth(), 1);
        QCOMPARE(t().read(ClientKeys::baseUrl),
            std::optional<QString>(u"http://127.0.0.1:%1"_s.arg(t().port())));
        QCOMPARE(t().read(ClientKeys::usuario), std::optional<QString>(u"SUPERVISOR"_s));
        QCOMPARE(t().read(ClientKeys::senha), std::optional<QString>(u"1234"_s));
        QCOMPARE(t().read(Keys::configured).as<bool>(), std::optional<bool>(true));
        // An image field left empty is stored as an empty text, matching the first row of
        // imageRoute.
        QCOMPARE(t().read(Keys::imageRoute).as<QString>(), std::optional<QString>(QString()));
        // t().read() gives back the plain value, so the box file itself is read to see how the
        // secret lies on disk. If the entry is missing, value(0) yields an empty text and the
        // check below fails.
        const QStringList lines = vn::test::boxEntries(t().storeFolder() + u"/client.box"_s);
        const QString senha = lines.filter(u"ClientKeys.senha"_s).value(0);
        QVERIFY2(
            senha.contains(u"vn-sealed:"_s) && !senha.contains(u"\"1234\""_s), qPrintable(senha));

        QVERIFY(t().loginWithKeypad(u"1111"_s));
        QVERIFY(t().waitForText(u"Mesa 002"_s));
        auto *home = qobject_cast<HomePage *>(t().topWidget());
        QVERIFY(home);
        QCOMPARE(home->currentBody(), std::optional<int>(1)); // the server's "tipoControlePedido" 5
        QVERIFY(t().requestLines().contains(
            u"GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=30&Skip=0"_s));
        t().server().clearRequests();
        QVERIFY(t().click(u"Mesa 002"_s));
        QVERIFY(QTest::qWaitFor([this] { return qobject_cast<InvoicePage *>(t().topWidget()); }));
        // The page can be on top before its search field has the focus; digits typed earlier would
        // miss it.
        QVERIFY(QTest::qWaitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }));
        t().type(u"101"_s);
        t().press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([] { return localProducts().productList().size() == 1; }));
        // Adding the product is followed by the focus returning to the search field, and F1 waits
        // for that too.
        QVERIFY(QTest::qWaitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }));
        t().press(Qt::Key_F1);
        QVERIFY(t().waitForRoute(u"/home/"_s, 10000));

        // Reads are dropped, except the movimentoAberto query, which must come before the sale.
        // What remains is the order's whole sequence: that query, the sale, its one item and the
        // production confirmation, four in all.
        QStringList writes = t().requestLines();
        writes.removeIf([](const QString &l) {
            return l.startsWith(u"GET ") && !l.contains(u"movimentoAberto");
        });
        QCOMPARE(writes.size(), 4);
        QCOMPARE(writes.at(0),
            u"GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=3&ContaCorrenteId=1"_s);
        QCOMPARE(writes.at(1), u"POST /vendas/venda"_s);
        QVERIFY(writes.at(2).endsWith(u"/item"_s));
        QVERIFY(writes.at(3).contains(u"/confirmarProducao"_s));
        const auto created = t().requestsTo(u"POST"_s, u"/vendas/venda"_s);
        // The table number travels as padded text, "002" as on the tile, and the seller is the
        // same 3 that the first request carried as FuncionarioId.
        QCOMPARE(created.first().json().at("numeroMesa"), "002");
        QCOMPARE(created.first().json().at("vendedorId"), 3);
        // The keypad login has replaced the SUPERVISOR stored by the first confirmation.
        QCOMPARE(t().read(ClientKeys::usuario), std::optional<QString>(u"joao"_s));
    }

    // An installation that names its server gets the form filled with it: one confirmation
    // reaches the login page.
    void installationProposesItsServer()
    {
        // The variables are set and the settings reloaded before the start, because the form takes
        // its proposal from them when it opens.
        qputenv("VN_SERVER_ADDRESS", u"http://127.0.0.1:%1"_s.arg(t().port()).toLatin1());
        qputenv("VN_DATABASE", "vatro_demo");
        InstallationSettings::setCurrent(InstallationSettings::load(QString()));
        // Runs even when a check fails and leaves the test early. The variables go first and the
        // reload second; the other way round, later tests would still be offered this server.
        const auto restore = qScopeGuard([] {
            qunsetenv("VN_SERVER_ADDRESS");
            qunsetenv("VN_DATABASE");
            InstallationSettings::setCurrent(InstallationSettings::load(QString()));
        });
        startOnDialog();
        ConfigurationDialog *d = dialog();
        QCOMPARE(d->hostField()->field()->text(), u"127.0.0.1"_s);
        QCOMPARE(d->portField()->field()->text(), QString::number(t().port()));
        QCOMPARE(d->databaseField()->field()->text(), u"vatro_demo"_s);
        QVERIFY(d->isAdvanced());
        QVERIFY(t().click(u"Confirmar"_s));
        QVERIFY(t().waitForRoute(u"/login/"_s));
        QCOMPARE(t().read(ClientKeys::conta), std::optional<QString>(u"vatro_demo"_s));
    }

    // A store that takes no more writes (a full disk) is named as the failure, not the
    // connection; nothing counts as configured, and once there is room the next try goes on.
    void fullDiskSaysWhatFailed()
    {
        startOnDialog();
        ConfigurationDialog *d = dialog();
        fill(d->hostField(), u"127.0.0.1"_s);
        fill(d->databaseField(), u"vatro_demo"_s);
        QVERIFY(t().click(u"Configurações avançadas"_s));
        fill(d->portField(), QString::number(t().port()));
        // Taking the smallest box as the limit stops every box from growing: with files of 120 and
        // 300 bytes the limit is 120, and neither can take another byte. The boxes must exist by
        // now, since with none the limit would stay at its maximum and no write would fail.
        qint64 smallest = std::numeric_limits<qint64>::max();
        for (const QFileInfo &box : QDir(t().storeFolder()).entryInfoList({ u"*.box"_s }))
            smallest = qMin(smallest, box.size());
        {
            // No box file may grow: every write of the store fails as on a full disk.
            const vn::test::FileSizeLimit full(smallest);
            QVERIFY(t().click(u"Confirmar"_s));
            // The wait stays inside the block so that the limit still holds until the failure is
            // reported.
            QVERIFY(QTest::qWaitFor([&] { return d->hasError(); }, 5000));
        }
        QVERIFY(t().waitForText(u"Não foi possível gravar as configurações em %1. Verifique o "
                                "espaço em disco e as permissões da pasta."_s.arg(
                                    QDir::toNativeSeparators(t().storeFolder()))));
        QVERIFY(!t().find(u"Não foi possivel conectar, verifique os campos"_s));
        QVERIFY(t().read(Keys::configured).isNull());
        QCOMPARE(t().topRoute(), u"ConfigurationDialog"_s);

        // The limit ended with the block, and the form still holds its values, so a second press
        // is all that is needed.
        QVERIFY(t().click(u"Confirmar"_s));
        QVERIFY(t().waitForRoute(u"/login/"_s));
    }

    // A failed test keeps the dialog for another try, which then succeeds.
    void retryAfterFailure()
    {
        startOnDialog();
        ConfigurationDialog *d = dialog();
        fill(d->hostField(), u"127.0.0.1"_s);
        fill(d->databaseField(), u"errado"_s);
        QVERIFY(t().click(u"Configurações avançadas"_s));
        fill(d->portField(), QString::number(t().port()));
        QVERIFY(t().click(u"Confirmar"_s));
        QVERIFY(QTest::qWaitFor([&] { return d->hasError(); }, 5000));
        QCOMPARE(t().topRoute(), u"ConfigurationDialog"_s);
        // Only the database is corrected; host and port must have survived the failed try.
        fill(d->databaseField(), u"vatro_demo"_s);
        QVERIFY(t().click(u"Confirmar"_s));
        QVERIFY(t().waitForRoute(u"/login/"_s));
        // The first login on record carries the wrong database, so the earlier error came after a
        // request that did reach the server.
        QCOMPARE(t().requestsTo(u"POST"_s, u"/autenticar"_s).first().json().at("conta"), "errado");
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file, not in a header.
QTEST_MAIN(TestInitialPage)
#include "tst_initial_page.moc"
