/*
 * Runs start-up on prepared settings and checks the first page, the registered services, the theme
 * of the first frame, the stop on an unreadable setting and the steps that maximise and guard the
 * window. seedStore() writes the settings and closes the store, then start() passes its folder to
 * runApplication(). Window, store, service registry and theme mode are shared by the whole
 * process, so cleanup() resets them after each row. keepMaximised() is tested alone, with counting
 * callbacks in place of a window.
 */
#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/main_window.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/startup.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route_views.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/frame_log.h"
#include "app/core/utils/service_registry.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/data/app_client_provider.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"
#include "support/sync_wait.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace vn;

using vn::test::syncWait;
using namespace std::chrono_literals;

namespace {

// What the store holds before start-up; nullopt: the key is absent.
struct Seed
{
    std::optional<QString> baseUrl {};
    // A BoxValue instead of a bool lets a test store a value of the wrong type.
    std::optional<vn::BoxValue> configured {};
    std::optional<vn::BoxValue> dark {};
};

// Records the theme in force as a main window's first frame is painted and, as the first dialog
// shows over its page, whether that frame was painted before and the colour it left in the
// window near the top-right corner (above the page's content).
class FirstFrameProbe : public QObject
{
public:
    // Installed on the application, the filter also sees widgets that do not exist yet. The probe
    // must therefore be created before start().
    FirstFrameProbe() { qApp->installEventFilter(this); }
    ~FirstFrameProbe() override { qApp->removeEventFilter(this); }

    // Empty until the event has been seen, so each optional also serves as the mark that keeps
    // later paints or dialogs from overwriting the first result.
    std::optional<bool> darkAtFirstFrame;
    std::optional<bool> dialogAfterFirstFrame;
    QColor colourAtFirstFrame;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The application's filter also receives events of plain objects; the static_cast below is
        // valid only after this check.
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        auto *window = qobject_cast<vn::MainWindow *>(widget->window());
        if (!window)
            return false;
        // A filter runs before the widget handles the event, so this reads the theme in force as
        // the first paint begins.
        if (event->type() == QEvent::Paint && !darkAtFirstFrame)
            darkAtFirstFrame = vn::currentTheme().isDark();
        if (event->type() == QEvent::Show && qobject_cast<vn::DialogBarrier *>(widget)
            && !dialogAfterFirstFrame) {
            // The answer is the order of events: a value in darkAtFirstFrame means that a paint
            // came before this dialog.
            dialogAfterFirstFrame = darkAtFirstFrame.has_value();
            // As the dialog shows, it has not been painted yet, so the backing store still holds
            // the page's frame. In a window 1280 wide the pixel read is (1276, 4). If the frame is
            // no image, the colour stays invalid and the comparison in the test fails.
            QPaintDevice *frame = window->backingStore()->paintDevice();
            if (frame && frame->devType() == QInternal::Image)
                colourAtFirstFrame
                    = static_cast<QImage *>(frame)->pixelColor(window->width() - 4, 4);
        }
        // Events are only watched; returning true would keep them from their widgets.
        return false;
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // A fresh store folder holding seed data; the store is left closed, as at program start.
    QString seedStore(const Seed &seed)
    {
        // Replacing the pointer deletes the previous row's folder, so a folder lives until the
        // next seeding. By then cleanup() has closed the store in it.
        m_dir = std::make_unique<QTemporaryDir>();
        vn::initLocalStore(m_dir->path());
        if (seed.baseUrl)
            syncWait(ClientMemory::write(ClientKeys::baseUrl, *seed.baseUrl));
        if (seed.configured)
            syncWait(Memory1::write(Keys::configured, *seed.configured));
        if (seed.dark)
            syncWait(Memory1::write(Keys::isDarkThemeMode, *seed.dark));
        syncWait(vn::localStore().closeAll());
        return m_dir->path();
    }

    vn::MainWindow *start(const Seed &seed)
    {
        return syncWait(vn::runApplication({ .storeFolder = seedStore(seed) }));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(vn::installPortugueseLocale(*qApp));
        // Tests close and delete their windows. Without this, the last one closed would ask the
        // application to quit in the middle of the suite.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void cleanup()
    {
        // The window goes first, while the store and the services are still there. Deleting null
        // is harmless, so tests that end without a window need no special case.
        delete vn::mainWindow();
        syncWait(vn::localStore().closeAll());
        vn::ServiceRegistry::instance().clear();
        ThemeProvider::themeMode().setValue(vn::ThemeMode::Light);
    }

    void firstPageAndServerAccess_data()
    {
        QTest::addColumn<bool>("address");
        QTest::addColumn<int>("configured"); // -1 absent, 0 false, 1 true
        QTest::addColumn<QString>("firstPage");
        QTest::newRow("fresh installation") << false << -1 << u"/initial/"_qs;
        QTest::newRow("configured, no address") << false << 1 << u"/initial/"_qs;
        QTest::newRow("address, configured absent") << true << -1 << u"/initial/"_qs;
        QTest::newRow("address, not configured") << true << 0 << u"/initial/"_qs;
        QTest::newRow("address, configured") << true << 1 << u"/login/"_qs;
    }
    void firstPageAndServerAccess()
    {
        QFETCH(bool, address);
        QFETCH(int, configured);
        QFETCH(QString, firstPage);
        const QString url = u"http://127.0.0.1:5999"_qs;
        Seed seed;
        if (address)
            seed.baseUrl = url;
        // -1 writes nothing, 0 stores false and 1 stores true, which keeps "absent" and "false"
        // apart.
        if (configured >= 0)
            seed.configured = vn::BoxValue(configured == 1);

        vn::MainWindow *window = start(seed);
        QVERIFY(window);
        QCOMPARE(vn::mainWindow(), window);
        // Only the row with an address and a stored true expects /login/, so the expected page
        // also gives the expected flag.
        QCOMPARE(window->root()->configured(), firstPage == u"/login/");
        QCOMPARE(kGlobalKeyNavigator(), window->root()->navigator());
        // The first page; over the first-start page, the dialog it opens after its first frame
        // may be open already.
        const vn::Navigator *navigator = kGlobalKeyNavigator();
        // A depth of 2 is accepted only with this dialog on top of the first-start page; every
        // other case must have depth 1 and the expected page on top.
        const bool dialogOver = firstPage == u"/initial/" && navigator->depth() == 2
            && navigator->top()->name() == u"ConfigurationDialog";
        QCOMPARE(navigator->depth(), dialogOver ? 2 : 1);
        if (!dialogOver)
            QCOMPARE(navigator->top()->name(), firstPage);

        auto &registry = vn::ServiceRegistry::instance();
        // Registration follows the address alone: "address, not configured" has both services and
        // still begins at /initial/.
        QCOMPARE(registry.isRegistered<AppClientProvider>(), address);
        QCOMPARE(registry.isRegistered<vn::HttpClient>(), address);
        if (address) {
            QCOMPARE(registry.get<vn::HttpClient>()->baseUrl(), url);
            QCOMPARE(registry.get<AppClientProvider>()->configuredClient(),
                registry.get<vn::HttpClient>());
        }
        QVERIFY(!ThemeProvider::isDarkMode());
    }

    void themeFromTheFirstFrame_data()
    {
        QTest::addColumn<int>("stored"); // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("dark");
        QTest::newRow("absent") << -1 << false;
        QTest::newRow("false") << 0 << false;
        QTest::newRow("true") << 1 << true;
    }
    void themeFromTheFirstFrame()
    {
        QFETCH(int, stored);
        QFETCH(bool, dark);
        Seed seed;
        if (stored >= 0)
            seed.dark = vn::BoxValue(stored == 1);
        // Must stand before start(), or the first paint could pass unseen.
        FirstFrameProbe probe;
        vn::MainWindow *window = start(seed);
        QCOMPARE(ThemeProvider::isDarkMode(), dark);
        // No address is seeded, so the first-start page comes up and opens the dialog this waits
        // for. The line below then reads the value, since an optional holding false would also end
        // the wait.
        QTRY_VERIFY(probe.dialogAfterFirstFrame);
        QVERIFY(*probe.dialogAfterFirstFrame);
        QCOMPARE(probe.darkAtFirstFrame, std::optional<bool>(dark));
        const vn::AppTheme &theme = dark ? appDarkTheme() : appLightTheme();
        QCOMPARE(probe.colourAtFirstFrame, theme.colors.pageBackground);
        QVERIFY(window->isVisible());
    }

    // Nothing is shown when start-up cannot read its settings; the caller gets the failure.
    void aThemeValueThatIsNoBooleanStopsStartUp()
    {
        // A text where a boolean belongs.
        const QString folder = seedStore({ .dark = vn::BoxValue(u"sim"_qs) });
        try {
            syncWait(vn::runApplication({ .storeFolder = folder }));
            QFAIL("start-up went on");
        } catch (const vn::Error &) { }
        // Widgets may exist after the failure, but none of them may be visible.
        QVERIFY(!vn::mainWindow());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void windowSetUp()
    {
        QPointer<vn::MainWindow> window = start({});
        // Shown at once, guarded only once the set-up has come to that step.
        QVERIFY(window->isVisible());
        QVERIFY(!window->isPreventClose());
        QCOMPARE(window->windowTitle(), u"Vatro Nesto"_qs);
        // The spy is attached after start() has returned. The signal cannot have been missed,
        // because the window was not yet guarded and no event loop has run since.
        QSignalSpy finished(window.data(), &vn::MainWindow::setUpFinished);
        QVERIFY(finished.wait(3000));

        QVERIFY(window->isMaximized());
        QVERIFY(window->isFullyMaximized());
        QCOMPARE(window->frameGeometry(), window->screen()->availableGeometry());
        QVERIFY(window->isPreventClose());
        QCOMPARE(window->listenerCount(), 1);
        QCOMPARE(window->windowTitle(), u"Vatro Nesto"_qs);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void beforeTheGuardAClosingClosesAtOnce()
    {
        QPointer<vn::MainWindow> window = start({});
        QVERIFY(window->close());
        // The QPointer becomes null when the window is deleted, which may take a turn of the event
        // loop after close().
        QTRY_VERIFY(!window);
        QVERIFY(!vn::mainWindow());
        // The set-up finds no window and stops. Time itself: past its repetitions (200 ms apart).
        QTest::qWait(400);
    }

    // A window found maximised stops the repetition; one that is not is maximised again, at
    // most 5 times, 200 ms apart.
    void maximiseRecheck_data()
    {
        QTest::addColumn<int>("falseAnswers");
        QTest::addColumn<int>("again");
        QTest::addColumn<int>("queries");
        QTest::newRow("maximised at once") << 0 << 0 << 1;
        QTest::newRow("after one more") << 1 << 1 << 2;
        QTest::newRow("after four more") << 4 << 4 << 5;
        // The fifth "no" is followed by a fifth maximising but no sixth query, so this row ends
        // with the same counts as "never".
        QTest::newRow("after five more") << 5 << 5 << 5;
        QTest::newRow("never") << 1000 << 5 << 5;
    }
    void maximiseRecheck()
    {
        QFETCH(int, falseAnswers);
        QFETCH(int, again);
        QFETCH(int, queries);
        int asked = 0;
        int maximised = 0;
        QElapsedTimer clock;
        clock.start();
        // The counter rises before the comparison. With falseAnswers = 1 the first query gives 1 >
        // 1, false, and maximises; the second gives 2 > 1, true, and stops: one maximising, two
        // queries.
        const int result = syncWait(
            vn::keepMaximised([&] { return ++asked > falseAnswers; }, [&] { ++maximised; }));
        QCOMPARE(result, again);
        QCOMPARE(maximised, again);
        QCOMPARE(asked, queries);
        // Coarse timers may fire up to 5 % early, and elapsed() counts whole milliseconds.
        QVERIFY2(clock.elapsed() >= queries * 180, QByteArray::number(clock.elapsed()).constData());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
