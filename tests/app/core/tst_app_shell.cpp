/*
 * Builds the application's root widget and checks what hangs on it: language, first route, page
 * routes, global keys and theme. Navigation goes through VNavigator, which finds the navigator of
 * the living AppWidget by a global key, so each test creates its own widget and lets it go at the
 * end. The service registry is tested alone, on a local instance.
 */
#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/routes.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/v_navigator.h"
#include "app/core/navigation/vpages.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/service_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vn;

namespace {
struct Client
{
    QString baseUrl;
};
// Exists only to be asked for: no test registers it, so looking it up must fail.
struct Unregistered
{
};
} // namespace

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before any widget, as at start-up.
        QVERIFY(vn::installPortugueseLocale(*qApp));
    }

    void portugueseEverywhere()
    {
        // A default-constructed QLocale takes the application's default, so this shows that the
        // default was replaced: a dot groups thousands and a comma marks the decimals.
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1.234,50"_qs);
        // A text from Qt itself, which proves that Qt's own translations are loaded too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancelar"_qs);
    }

    void registryHoldsOneInstancePerType()
    {
        vn::ServiceRegistry registry;
        try {
            // QFAIL after this call is reached only if get returns; the expected path leads to the
            // catch.
            registry.get<Unregistered>();
            QFAIL("an unregistered type was found");
        } catch (const vn::Error &e) {
            QVERIFY(e.text().startsWith(u"Serviço não registrado: "_qs));
        }

        auto first = std::make_shared<Client>(Client { u"http://a:5000"_qs });
        registry.registerInstance(first);
        QCOMPARE(registry.get<Client>(), first);
        std::shared_ptr<Client> held = registry.get<Client>();
        std::weak_ptr<Client> watch = first;
        // From here only the registry and held own the first client. Replacing the registered
        // instance leaves held as the last owner, so resetting that must destroy the client.
        first.reset();

        registry.registerInstance(std::make_shared<Client>(Client { u"http://b:5000"_qs }));
        QCOMPARE(registry.get<Client>()->baseUrl, u"http://b:5000"_qs);
        QVERIFY(!watch.expired()); // a request in flight keeps the old client
        QCOMPARE(held->baseUrl, u"http://a:5000"_qs);
        held.reset();
        QVERIFY(watch.expired());
        QVERIFY(!registry.isRegistered<Unregistered>());
    }

    void routeOfEveryPage_data()
    {
        QTest::addColumn<Vpages>("page");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("initial") << Vpages::initial << u"/initial/"_qs << u"InitialPage"_qs;
        QTest::newRow("login") << Vpages::login << u"/login/"_qs << u"LoginPage"_qs;
        QTest::newRow("home") << Vpages::home << u"/home/"_qs << u"HomePage"_qs;
        QTest::newRow("configuration")
            << Vpages::configuration << u"/configuration/"_qs << u"ConfigurationPage"_qs;
        QTest::newRow("cashDesk") << Vpages::cashDesk << u"/cashDesk/"_qs << u"CashDeskPage"_qs;
        QTest::newRow("test") << Vpages::test << u"/test/"_qs << u"TestPage"_qs;
    }

    void routeOfEveryPage()
    {
        QFETCH(Vpages, page);
        QFETCH(QString, route);
        QFETCH(QString, title);
        QCOMPARE(Router::route(page), route);
        // Has to exist before VNavigator is used, which otherwise throws "Navigator needs state!".
        AppWidget app(true);
        // The result is kept but not awaited; the new page must be on the stack at once.
        auto done = VNavigator().removeAllAndPush(page);
        vn::Navigator *nav = app.navigator();
        // The widget starts with a route of its own, so a depth of 1 shows that it was removed and
        // not covered.
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->top()->name(), route);
        QCOMPARE(nav->top()->widget()->windowTitle(), title);
        // One route for each of the six rows above; a new page needs a row and a new count.
        QCOMPARE(routes().size(), 6);
    }

    void firstRoute_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("route");
        QTest::newRow("configured") << true << u"/login/"_qs;
        QTest::newRow("fresh installation") << false << u"/initial/"_qs;
    }

    void firstRoute()
    {
        QFETCH(bool, configured);
        QFETCH(QString, route);
        AppWidget app(configured);
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.navigator()->top()->name(), route);
    }

    void globalKeysFollowTheRoot()
    {
        // Holds only while no AppWidget is alive, which is why the tests keep theirs as local
        // variables.
        QVERIFY(!kGlobalKeyNavigator());
        QVERIFY(!kSnackbarKey());
        try {
            VNavigator().pop();
            QFAIL("VNavigator was built without a navigator");
        } catch (const vn::Error &e) {
            QCOMPARE(e.text(), u"Navigator needs state!"_qs);
        }
        {
            // The inner block ends the widget's life before the last two checks, which expect both
            // keys to be empty again.
            AppWidget app(true);
            QCOMPARE(kGlobalKeyNavigator(), app.navigator());
            QCOMPARE(kSnackbarKey(), app.snackbarHost());
            VNavigator().pop(); // the only route stays
            QCOMPARE(app.navigator()->depth(), 1);
        }
        QVERIFY(!kGlobalKeyNavigator());
        QVERIFY(!kSnackbarKey());
    }

    void toggleThemeTwiceReturnsToTheStart()
    {
        AppWidget app(true);
        // The mode outlives a single widget, so the test relies on a light start and returns to it
        // with the second toggle.
        QVERIFY(!ThemeProvider::isDarkMode());
        // Connected after the widget is built, so that only the two toggles are counted, one
        // signal each.
        QSignalSpy changed(&ThemeProvider::themeMode(), &vn::ThemeModeNotifier::changed);
        ThemeProvider::toggleTheme();
        QVERIFY(ThemeProvider::isDarkMode());
        // The palette of the whole application has to follow the mode, not only the flag.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x36, 0x36, 0x36));
        ThemeProvider::toggleTheme();
        QVERIFY(!ThemeProvider::isDarkMode());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF2, 0xF2, 0xF2));
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
