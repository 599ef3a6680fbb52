#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/main_window.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/frame_log.h"
#include "app/data/global_notifier.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/login/components/company_select.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/login/login_page.h"
#include "app_design_system/modules/global/atoms/app_image_render_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_switcher_atom.h"
#include "app_design_system/modules/global/molecules/slide_switch.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/data/auth_session.h"
#include "shared/data/client_memory.h"
#include "support/dialog_driver.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"
#include "support/terminal_fixture.h"
#include "support/widget_probe.h"

#include <QLineEdit>
#include <QScreen>
#include <QThreadPool>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using vn::test::Installation;
using vn::test::syncWait;

namespace {

const QString kIdentify = u"/vendas/venda/identificarVendedor"_s;
const QString kConfiguration = u"/sistema/configuracao"_s;

// The sizes of the main window at each resize of the application root and at each paint in the
// window, from start-up on.
class WindowSizes : public QObject
{
public:
    WindowSizes() { qApp->installEventFilter(this); }
    ~WindowSizes() override { qApp->removeEventFilter(this); }

    QList<QSize> resized;
    QList<QSize> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!qobject_cast<MainWindow *>(widget->window()))
            return false;
        if (event->type() == QEvent::Resize && qobject_cast<AppWidget *>(widget))
            resized.append(static_cast<QResizeEvent *>(event)->size());
        else if (event->type() == QEvent::Paint)
            painted.append(widget->window()->size());
        return false;
    }
};

} // namespace

class TestLoginPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    vn::test::TerminalFixture &t() { return *m_terminal; }
    backoffice::Server &server() { return t().server(); }

    LoginPage *page() { return qobject_cast<LoginPage *>(t().topWidget()); }

    // The login page with its companies, the first one chosen.
    void startOnLogin()
    {
        QVERIFY(t().start(Installation::Configured));
        QVERIFY(t().waitForRoute(u"/login/"_s));
        QVERIFY(QTest::qWaitFor([] { return globalNotifier().selectedCompany.has_value(); }, 5000));
    }

    // Types the code on the keypad and presses "Entrar"; waits until the spinner has gone.
    void enter(const QString &code)
    {
        const QWidget *keypad = page()->keypad();
        for (const QChar c : code)
            QVERIFY(t().click(QString(c), keypad));
        QVERIFY(t().click(u"Entrar"_s));
        QVERIFY(QTest::qWaitFor(
            [this] { return t().topRoute() != u"loadingDialog"_s && !isSpinnerUp(); }, 5000));
    }

    bool isSpinnerUp()
    {
        for (const Route *r : t().navigator().stack())
            if (r->name().contains(u"oading"_s))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        LoginController::setStepDelay(std::chrono::milliseconds(10));
        m_terminal = std::make_unique<vn::test::TerminalFixture>();
    }
    void cleanupTestCase() { m_terminal.reset(); }

    // The login page authenticates as the supervisor, lists both companies and chooses the first.
    void companiesOnOpening()
    {
        startOnLogin();
        CompanySelect *panel = page()->companySelect();
        QCOMPARE(panel->tiles().size(), 2);
        QVERIFY(panel->tiles().at(0)->isChosen());
        QVERIFY(t().find(u"VATRO NESTO ORLA"_s));
        QVERIFY(t().find(u"V. " VN_VERSION ""_s));
        // Asked for once, as the terminal starts, and taken by the page.
        const auto auth = t().requestsTo(u"POST"_s, u"/autenticar"_s);
        QCOMPARE(auth.size(), 1);
        QCOMPARE(auth.first().json().at("usuario"), "SUPERVISOR");
        QCOMPARE(t().requestsTo(u"GET"_s, u"/sistema/empresa"_s).size(), 1);
        // The identification echoes as a password field and is focused.
        auto *editor = qobject_cast<QLineEdit *>(page()->identificationField()->editor());
        QVERIFY(editor);
        QCOMPARE(editor->echoMode(), QLineEdit::Password);
        QVERIFY(QTest::qWaitFor([editor] { return editor->hasFocus(); }, 2000));
    }

    // The window opens at the size it keeps: the root is laid out and every frame painted at that
    // size from the first one on, and the picture is decoded once, for that size.
    void opensAtItsFinalSize()
    {
        const AssetGenImage &picture = Assets::images::login1;
        QThreadPool::globalInstance()->waitForDone();
        const int decodesBefore = picture.decodeCount();
        WindowSizes sizes;
        startOnLogin();
        QVERIFY(QTest::qWaitFor([this] { return page()->picture()->isDrawn(); }, 5000));
        QVERIFY(!page()->companySelect()->tiles().isEmpty());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();

        const MainWindow *window = t().window();
        QCOMPARE(window->frameGeometry(), window->screen()->availableGeometry());
        const QSize final = window->size();
        auto onlyFinal = [final](const QList<QSize> &seen) {
            QStringList texts;
            for (const QSize &s : seen)
                texts << u"%1x%2"_s.arg(s.width()).arg(s.height());
            return std::make_pair(!seen.isEmpty() && seen.count(final) == seen.size(),
                texts.join(u' ').toLocal8Bit());
        };
        const auto [resizedOnlyFinal, resized] = onlyFinal(sizes.resized);
        QVERIFY2(resizedOnlyFinal, resized.constData());
        const auto [paintedOnlyFinal, painted] = onlyFinal(sizes.painted);
        QVERIFY2(paintedOnlyFinal, painted.constData());
        QCOMPARE(page()->picture()->size(), QSize(final.width() / 2, final.height()));
        QCOMPARE(picture.decodeCount() - decodesBefore, 1);
    }

    // The window's first frame holds the login page: the window maps before the page is made,
    // with its updates held until the page shows, so no frame of the window without its page is
    // painted.
    void firstFrameHoldsThePage()
    {
        struct FirstFrame : QObject
        {
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *window = qobject_cast<MainWindow *>(watched);
                if (window && event->type() == QEvent::Show && !watch) {
                    watch = new vn::FrameWatch(
                        window, [this](const QList<QPointer<QWidget>> &painted) {
                            for (const QPointer<QWidget> &w : painted) {
                                for (QWidget *up = w; up; up = up->parentWidget())
                                    pagePainted = pagePainted || qobject_cast<LoginPage *>(up);
                            }
                            framed = true;
                            return true;
                        });
                }
                return false;
            }
            QPointer<vn::FrameWatch> watch;
            bool framed = false;
            bool pagePainted = false;
        } first;
        qApp->installEventFilter(&first);
        startOnLogin();
        qApp->removeEventFilter(&first);
        QVERIFY(first.framed);
        QVERIFY(first.pagePainted);
    }

    // With the frames log on, the window's first frame and then the login drawn whole, at the
    // size the window keeps, are told once each.
    void framesLog()
    {
        QLoggingCategory::setFilterRules(u"vn.frames.info=true"_s);
        vn::test::LogCapture log;
        startOnLogin();
        const QSize size = t().window()->size();
        const QString first
            = u"[frames]>> first frame %1x%2"_s.arg(size.width()).arg(size.height());
        const QString drawn
            = u"[frames]>> login drawn %1x%2, 2 companies"_s.arg(size.width()).arg(size.height());
        QTRY_VERIFY(log.contains(drawn));
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(log.count(first), 1);
        QCOMPARE(log.count(drawn), 1);
        QVERIFY(log.lines().indexOf(first) < log.lines().indexOf(drawn));
    }

    // The whole login: its requests in order, then its store writes, the notifier's copy of the
    // configuration and the home page.
    void loginSequence()
    {
        startOnLogin();
        syncWait(Memory1::write(Keys::currentFastCashId, 99));
        server().clearRequests();
        vn::test::LogCapture log;
        QVERIFY(t().loginWithKeypad(u"2222"_s));
        QCOMPARE(t().requestLines().mid(0, 7),
            QStringList({ u"POST /vendas/venda/identificarVendedor"_s,
                u"GET /sistema/grupousuario/3/permissoes"_s,
                u"GET /pessoas/pessoa/4/contacorrente"_s, u"POST /autenticar"_s,
                u"GET /relatorios/configuracaorelatorio?Modulo=orcamento"_s,
                u"GET /relatorios/configuracaorelatorio?Modulo=notafiscal"_s,
                u"GET /sistema/configuracao"_s }));
        QCOMPARE(server().requests().at(0).json().dump(), R"({"identificacao":"2222"})");
        QCOMPARE(server().requests().at(3).json().dump(),
            R"({"usuario":"ana","senha":"2222","conta":"vatro_demo"})");
        // Every later request carries the employee's token.
        QVERIFY(t().waitForRequest(u"GET"_s, u"/v2/vendas/venda"_s));
        const auto later = server().requests().mid(7);
        QVERIFY(!later.isEmpty());
        for (const auto &r : later)
            QVERIFY2(!r.authorization().isEmpty(), qPrintable(r.path));
        QVERIFY(t().requestsTo(u"POST"_s, u"/autenticar"_s).size() == 1);

        QCOMPARE(t().read(Keys::employeeId).as<qint64>(), std::optional<qint64>(4));
        QCOMPARE(
            t().read(Keys::employeeName).as<QString>(), std::optional<QString>(u"ANA SOUZA"_s));
        QCOMPARE(t().read(Keys::companyId).as<qint64>(), std::optional<qint64>(1));
        QCOMPARE(t().read(Keys::employeeIdAccountId).as<qint64>(), std::optional<qint64>(2));
        QVERIFY(t().read(Keys::currentFastCashId).isNull());
        QCOMPARE(t().read(ClientKeys::usuario), std::optional<QString>(u"ana"_s));
        QCOMPARE(t().read(ClientKeys::senha), std::optional<QString>(u"2222"_s));
        QCOMPARE(t().read(Keys::tipoControlePedidoPadrao).as<qint64>(), std::optional<qint64>(5));
        QCOMPARE(t().read(Keys::clientePadraoRazaoSocial).as<QString>(),
            std::optional<QString>(u"CONSUMIDOR FINAL"_s));
        QCOMPARE(t().read(Keys::defaultPrinter).as<QString>(),
            std::optional<QString>(u"Rarada Zaravi"_s));

        const GlobalNotifier &n = globalNotifier();
        QCOMPARE(n.modules, QList<Modules>({ Modules::fastCash, Modules::table, Modules::card }));
        QCOMPARE(n.casasDecimaisQuantidade, 3);
        QCOMPARE(n.defaultStartTab, 5);
        QVERIFY(n.userPermissions && !n.userPermissions->isEmpty());
        QCOMPARE(n.userAccounts->size(), 2);
        QVERIFY(!n.keyboardKeys.isEmpty());
        // The identification never reaches the log.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(u"2222"_s), qPrintable(line));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // A status 200 body; empty: an error 500 {"Error": "falhou"}; "503": a plain-text error
        // 503; "cut": a reply cut in the middle.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty field")
            << QString() << QString() << QString() << QByteArray() << u"Preencha o campo"_s;
        QTest::newRow("unknown code")
            << u"9876"_s << QString() << QString() << QByteArray() << u"Senha não encontrada"_s;
        QTest::newRow("order control off")
            << u"1111"_s << u"GET"_s << kConfiguration
            << QByteArray(R"({"data":[{"habilitarControlePedido":false}]})")
            << u"Controle de Pedidos não habilitado"_s;
        QTest::newRow("sale flag missing")
            << u"1111"_s << u"GET"_s << kConfiguration
            << QByteArray(
                   R"({"data":[{"habilitarControlePedido":true,"vendaHabilitarMesa":true,"vendaHabilitarComanda":true}]})")
            << u"Configuração do servidor sem o valor \"vendaHabilitarFicha\" (verdadeiro ou falso)"_s;
        QTest::newRow("decimals as numbers")
            << u"1111"_s << u"GET"_s << kConfiguration
            << QByteArray(
                   R"({"data":[{"habilitarControlePedido":true,"vendaHabilitarMesa":true,"vendaHabilitarComanda":true,"vendaHabilitarFicha":false,"casasDecimaisValor":2,"casasDecimaisQuantidade":"3","clientePadrao":{}}]})")
            << u"Configuração do servidor sem o texto \"casasDecimaisValor\""_s;
        // A failed request shows what the server said, never the error map itself.
        const QString accounts = u"/pessoas/pessoa/3/contacorrente"_s;
        QTest::newRow("accounts fail")
            << u"1111"_s << u"GET"_s << accounts << QByteArray() << u"falhou"_s;
        QTest::newRow("accounts fail without a message")
            << u"1111"_s << u"GET"_s << accounts << QByteArray("503")
            << u"Erro no servidor (503)"_s;
        QTest::newRow("accounts cut") << u"1111"_s << u"GET"_s << accounts << QByteArray("cut")
                                      << u"Sem resposta do servidor"_s;
    }
    // Each failure shows its text under the field; the page stays and nothing of the login is
    // stored.
    void failures()
    {
        QFETCH(QString, code);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        startOnLogin();
        if (!path.isEmpty()) {
            if (reply.isEmpty())
                server().override(backoffice::Override::error(method, path, 500, u"falhou"_s));
            else if (reply == "503")
                server().override(backoffice::Override::text(method, path, 503, u"indisponível"_s));
            else if (reply == "cut")
                server().override(backoffice::Override::cut(method, path));
            else
                server().override(backoffice::Override::json(
                    method, path, 200, backoffice::Json::parse(reply.toStdString())));
        }
        server().clearRequests();
        if (code.isEmpty())
            QVERIFY(t().click(u"Entrar"_s));
        else
            enter(code);
        QVERIFY(QTest::qWaitFor([&] { return page() && !page()->errorText().isEmpty(); }, 5000));
        QVERIFY2(page()->errorText().startsWith(shown), qPrintable(page()->errorText()));
        QTest::qWait(50); // time itself: no page follows the refusal
        QCOMPARE(t().topRoute(), u"/login/"_s);
        QVERIFY(t().read(Keys::employeeId).isNull());
        QCOMPARE(t().read(ClientKeys::usuario), std::optional<QString>(u"SUPERVISOR"_s));
        if (code.isEmpty())
            QVERIFY(server().requests().isEmpty());
        // A refused identification is asked once, never again on its own.
        if (code == u"9876")
            QCOMPARE(server().requestsTo(u"POST"_s, kIdentify).size(), 1);
    }

    // A login that fails half way (the configuration, or the permissions the server could not
    // give) leaves the previous employee's state as it was; asked again once the server answers,
    // it completes with the new employee's own permissions.
    void halfWayFailureKeepsPreviousLogin_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("shown");
        QTest::newRow("configuration 500") << kConfiguration << false << u"falhou"_s;
        QTest::newRow("permissions 500")
            << u"/sistema/grupousuario/3/permissoes"_s << false << u"falhou"_s;
        QTest::newRow("permissions cut")
            << u"/sistema/grupousuario/3/permissoes"_s << true << u"Sem resposta do servidor"_s;
    }
    void halfWayFailureKeepsPreviousLogin()
    {
        QFETCH(QString, path);
        QFETCH(bool, cut);
        QFETCH(QString, shown);
        startOnLogin();
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        const QList<GrupoUsuarioPermissao> joaoRows = *globalNotifier().userPermissions;
        const QList<Modules> joaoModules = globalNotifier().modules;
        auto *controller = new LoginController(t().window());
        server().override(cut ? backoffice::Override::cut(u"GET"_s, path)
                              : backoffice::Override::error(u"GET"_s, path, 500, u"falhou"_s));
        server().clearRequests();
        syncWait(controller->doLogin(u"2222"_s));
        QVERIFY(!t().requestsTo(u"GET"_s, path).isEmpty());
        const QString failure = controller->errorMessage().value_or(QString());
        QVERIFY2(!failure.isEmpty() && failure.startsWith(shown), qPrintable(failure));
        QCOMPARE(t().read(Keys::employeeId).as<qint64>(), std::optional<qint64>(3));
        QCOMPARE(
            t().read(Keys::employeeName).as<QString>(), std::optional<QString>(u"JOÃO PEREIRA"_s));
        QCOMPARE(t().read(Keys::employeeIdAccountId).as<qint64>(), std::optional<qint64>(1));
        QCOMPARE(t().read(ClientKeys::usuario), std::optional<QString>(u"joao"_s));
        QCOMPARE(t().read(ClientKeys::senha), std::optional<QString>(u"1111"_s));
        QCOMPARE(globalNotifier().userPermissions->size(), joaoRows.size());
        QCOMPARE(globalNotifier().userAccounts->size(), 1);
        QCOMPARE(globalNotifier().modules, joaoModules);

        server().clearOverrides();
        syncWait(controller->doLogin(u"2222"_s));
        QVERIFY(!controller->errorMessage());
        QCOMPARE(t().read(Keys::employeeId).as<qint64>(), std::optional<qint64>(4));
        // Ana's group releases what João's does not.
        QVERIFY(globalNotifier().userPermissions);
        QStringList released;
        for (const GrupoUsuarioPermissao &row : *globalNotifier().userPermissions)
            if (row.liberar.value_or(false))
                released.append(row.objeto.value_or(QString()));
        QCOMPARE(released,
            QStringList(
                { u"FATVENDA"_s, u"ESTVENDA"_s, u"CANCITEMVENDA"_s, u"LIBEXCORCAMENTO"_s }));
    }

    // Back on the login page the employee's token and login are gone (in the box files as well),
    // the supervisor's login is back, and permissions and accounts are cleared. An employee
    // without a default account never keeps the previous one's.
    void logoutClearsSecrets()
    {
        startOnLogin();
        QVERIFY(t().loginWithKeypad(u"2222"_s));
        t().navigator().replaceAllNamed(u"/login/"_s);
        QVERIFY(
            QTest::qWaitFor([] { return !globalNotifier().userPermissions.has_value(); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [this] { return t().read(ClientKeys::usuario) == u"SUPERVISOR"_s; }, 5000));
        QVERIFY(!globalNotifier().userAccounts);
        const QStringList client = vn::test::boxEntries(t().storeFolder() + u"/client.box"_s);
        QVERIFY(client.filter(u"ClientKeys.token"_s).isEmpty());
        QVERIFY(client.filter(u"\"ana\""_s).isEmpty());
        QVERIFY(client.filter(u"2222"_s).isEmpty());

        // Lucas has no account: nothing is carried over from Ana.
        QVERIFY(QTest::qWaitFor([] { return globalNotifier().selectedCompany.has_value(); }, 5000));
        QVERIFY(t().loginWithKeypad(u"5555"_s));
        QVERIFY(t().read(Keys::employeeIdAccountId).isNull());
        QVERIFY(!globalNotifier().userAccounts);
    }

    // Back on the login page after "Desconectar", in either theme, the identification field
    // holds the focus and shows it: its outline is painted in the theme's primary colour.
    void focusRingAfterLogout_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("stored"); // dark from the start-up, else switched on the way
        QTest::newRow("light") << false << false;
        QTest::newRow("dark, switched") << true << false;
        QTest::newRow("dark from the start-up") << true << true;
    }
    void focusRingAfterLogout()
    {
        QFETCH(bool, dark);
        QFETCH(bool, stored);
        const auto light = qScopeGuard([] {
            if (ThemeProvider::isDarkMode())
                ThemeProvider::toggleTheme();
        });
        startOnLogin();
        if (stored) {
            syncWait(Memory1::write(Keys::isDarkThemeMode, true));
            QVERIFY(t().restart());
            QVERIFY(t().waitForRoute(u"/login/"_s));
            QVERIFY(ThemeProvider::isDarkMode());
            QVERIFY(QTest::qWaitFor([] { return globalNotifier().selectedCompany.has_value(); }));
        }
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        QVERIFY(t().click(u"Configurações"_s));
        QVERIFY(t().waitForText(u"Desconectar"_s));
        if (dark != ThemeProvider::isDarkMode()) {
            auto *drawer = qobject_cast<ConfigurationsDrawer *>(t().topWidget());
            QVERIFY(drawer);
            t().clickOn(drawer->themeSwitch()->switchControl());
            QTRY_COMPARE(ThemeProvider::isDarkMode(), dark);
        }
        QVERIFY(t().click(u"Desconectar"_s));
        QVERIFY(t().waitForRoute(u"/login/"_s));
        QTRY_VERIFY(page() && page()->identificationField()->hasFocus());
        AppTextfieldAtom *field = page()->identificationField();
        QCOMPARE(field->currentBorder()->color, currentTheme().colors.primary);
        const QImage painted = vn::test::paint(field);
        QVERIFY(vn::test::count(painted, currentTheme().colors.primary, 24) > field->width());
    }

    // Choosing the second company logs in with its configuration; a terminal's own start tab
    // wins over the server's.
    void secondCompanyAndOwnStartTab()
    {
        startOnLogin();
        syncWait(Memory1::write(Keys::tipoControlePedido, 2));
        QVERIFY(t().click(u"VATRO NESTO ORLA"_s));
        QVERIFY(page()->companySelect()->tiles().at(1)->isChosen());
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        QCOMPARE(t().read(Keys::companyId).as<qint64>(), std::optional<qint64>(2));
        QCOMPARE(globalNotifier().tempoEsperaPesquisaProduto, 700);
        QCOMPARE(t().read(Keys::tipoControlePedidoPadrao).as<qint64>(), std::optional<qint64>(4));
        QCOMPARE(globalNotifier().defaultStartTab, 2);
    }

    // Four taps do nothing; the fifth asks for the supervisor password: a wrong one changes
    // nothing (five more taps ask again), the installation's opens the first-start page.
    void logoTaps()
    {
        startOnLogin();
        for (int i = 0; i < 4; ++i)
            t().clickOn(page()->logo());
        QTest::qWait(50); // time itself: four taps open nothing
        QCOMPARE(t().topRoute(), u"/login/"_s);
        t().clickOn(page()->logo());
        QVERIFY(t().waitForText(u"Liberação de rotina"_s));
        t().type(u"0000"_s);
        t().press(Qt::Key_Return);
        QVERIFY(t().waitForRoute(u"/login/"_s));
        QTest::qWait(50); // time itself: the wrong password opens nothing
        QCOMPARE(t().topRoute(), u"/login/"_s);
        for (int i = 0; i < 5; ++i)
            t().clickOn(page()->logo());
        QVERIFY(t().waitForText(u"Liberação de rotina"_s));
        QTRY_VERIFY(test::lineEditFocusedIn(t().topWidget())); // the password field
        t().type(u"1234"_s);
        t().press(Qt::Key_Return);
        QVERIFY(t().waitForRoute(u"ConfigurationDialog"_s));
        QCOMPARE(t().navigator().stack().first()->name(), u"/initial/"_s);
    }

    // With an employee logged in, a token the server refuses to renew fails the request and
    // returns to the login page; the supervisor never stands in for the employee. A renewal the
    // server could not answer (500, a reply cut off) only fails that request: the session stays
    // and the next request renews the employee's token.
    void lostSessionReturnsToLogin_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("lost");
        QTest::newRow("refused") << "401" << true;
        QTest::newRow("500") << "500" << false;
        QTest::newRow("reply cut in the middle") << "cut" << false;
    }
    void lostSessionReturnsToLogin()
    {
        QFETCH(QString, answer);
        QFETCH(bool, lost);
        startOnLogin();
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        const QString home = t().topRoute();
        if (answer == u"cut")
            server().override(backoffice::Override::cut(u"POST"_s, u"/autenticar"_s, 1));
        else
            server().override(backoffice::Override::error(
                u"POST"_s, u"/autenticar"_s, answer.toInt(), u"não"_s, 1));
        syncWait(ClientMemory::remove(ClientKeys::token));
        server().clearRequests();
        QString failure;
        try {
            syncWait(EndPoint(u"/sistema/empresa"_s).get());
        } catch (const vn::Error &e) {
            failure = e.text();
        }
        QVERIFY(!failure.isEmpty());
        QCOMPARE(failure.contains(u"Sessão encerrada"_s), lost);
        QVERIFY(t().requestsTo(u"GET"_s, u"/sistema/empresa"_s).isEmpty());
        const auto auth = t().requestsTo(u"POST"_s, u"/autenticar"_s);
        QCOMPARE(auth.size(), 1);
        QCOMPARE(auth.first().json().at("usuario"), "joao");
        if (lost) {
            QVERIFY(t().waitForRoute(u"/login/"_s));
            QVERIFY(t().waitForText(u"Sessão encerrada"_s));
            return;
        }
        // Time itself: a lost session would be handled on the next turns of the event loop.
        QTest::qWait(50);
        QCOMPARE(t().topRoute(), home);
        QVERIFY(AuthSession::isEmployeeSession());
        server().clearRequests();
        syncWait(EndPoint(u"/sistema/empresa"_s).get());
        const auto renewed = t().requestsTo(u"POST"_s, u"/autenticar"_s);
        QCOMPARE(renewed.size(), 1);
        QCOMPARE(renewed.first().json().at("usuario"), "joao");
    }
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
