#include "app/core/startup/startup.h"

#include "app/core/printing/pdf_preview.h"
#include "app/core/startup/app_binds.h"
#include "app/core/startup/app_widget.h"
#include "app/core/startup/main_window.h"
#include "app/core/startup/portuguese_locale.h"
#include "app/core/startup/second_instance_message_app.h"
#include "app/core/startup/single_instance_guard.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/global_widgets/dialog_presenters.h"
#include "app/routes/routes.h"
#include "app/routes/vpages.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/app_identity.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"
#include "shared/models/produto_grupo.h"
#include "shared/store/box_store.h"
#include "shared/tracking/error_tracker.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <memory>

namespace vn {

namespace {

QPointer<MainWindow> &currentWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

// Once per store: start-up may run again in one process (tests, benchmarks).
void registerAdapters()
{
    constexpr int code = ProdutoGrupoAdapter::kTypeId + BoxAdapterRegistry::firstRecordCode;
    if (!localStore().adapters().adapterForCode(code))
        localStore().registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
}

// Resumes the flow behind the events posted so far.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const { resumeLater(waiter); }
    void await_resume() const noexcept { }
};

// The fonts load on a thread of their own (the font database locks itself) from the program's
// start: the single-instance check, the store and the first page's requests go on meanwhile, and
// their answers come in while the fonts load. Waits for the thread when it goes.
class FontLoad
{
public:
    FontLoad()
    {
        QPromise<void> promise;
        m_loaded = promise.future();
        m_thread.reset(QThread::create([p = std::move(promise)]() mutable {
            p.start();
            loadFonts();
            p.finish();
        }));
        m_thread->start();
    }
    ~FontLoad() { m_thread->wait(); }
    FontLoad(const FontLoad &) = delete;
    FontLoad &operator=(const FontLoad &) = delete;

    QFuture<void> loaded() const { return m_loaded; }

private:
    QFuture<void> m_loaded;
    std::unique_ptr<QThread> m_thread;
};

QCoro::Task<void> untilLoaded(QFuture<void> fonts)
{
    co_await fonts;
}

QCoro::Task<void> runDefaultApplication(QFuture<void> fonts)
{
    StartupOptions options;
    options.beforeWidgets = [fonts] {
        return untilLoaded(fonts);
    };
    co_await runApplication(std::move(options));
}

// With VN_TEST_SECOND_INSTANCE_OK set, a second instance presses its own "OK" once its page is
// up, so that tests can drive a real second process to its end.
void pressOkWhenTesting()
{
    if (!qEnvironmentVariableIsSet("VN_TEST_SECOND_INSTANCE_OK"))
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *page = qobject_cast<SecondInstanceMessageApp *>(w))
            QTimer::singleShot(0, page->okButton(), &QPushButton::click);
    }
}

QCoro::Task<void> startUp(QPointer<SingleInstanceGuard> guard, QFuture<void> fonts)
{
    if (!co_await claimSingleInstance(*guard)) {
        // The message page in the light theme; the first instance's root applies its own.
        co_await fonts;
        applyThemeMode(ThemeMode::Light);
        pressOkWhenTesting();
        co_return;
    }
    QObject::connect(guard, &SingleInstanceGuard::focusRequested, guard, [] {
        if (MainWindow *window = mainWindow()) {
            bringToFront(window);
            qDebug().noquote() << QStringLiteral("[SingleInstance]>> window brought to front");
        }
    });
    // Previews left by a run that did not end cleanly go now: the lock says none runs.
    setPreviewFolder(QDir(guard->folder()).filePath(instanceKey() + QStringLiteral("-previews")));
    removePreviewFolder();

    try {
        TrackingOptions tracking = TrackingOptions::fromInstallation();
        std::function<QCoro::Task<void>()> runner = [fonts] {
            return runDefaultApplication(fonts);
        };
        co_await runWithErrorTracking(std::move(tracking), std::move(runner));
    } catch (...) {
        const ExceptionDescription d = describeException(std::current_exception());
        qWarning().noquote() << QStringLiteral("[main]>> start-up failed: ") + d.type
                + QStringLiteral(": ") + d.value;
        // Posted: the event loop may not run yet when start-up fails before its first wait.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

} // namespace

QCoro::Task<MainWindow *> runApplication(StartupOptions options)
{
    installDialogPresenters();
    initLocalStore(options.storeFolder.isEmpty() ? defaultStoreFolder() : options.storeFolder);
    registerAdapters();
    const bool configured = co_await AppBinds::initialize();
    // The first page's requests go out now: their answers come in while the rest is set up.
    prefetchRoute(Router::route(configured ? Vpages::login : Vpages::initial));
    if (options.beforeWidgets)
        co_await options.beforeWidgets();
    const BoxValue dark = co_await Memory1::read(Keys::isDarkThemeMode);
    ThemeProvider::themeMode().setValue(
        dark.as<bool>().value_or(false) ? ThemeMode::Dark : ThemeMode::Light);

    auto *window = new MainWindow;
    window->setRoot(new AppWidget(configured, window));
    currentWindow() = window;
    // Two turns of the loop before the window shows, behind what the page has posted: a fade begun
    // by a list built from answers already in starts its clock in the second, so its first step
    // comes right after the first frame instead of a step later.
    co_await NextTurn {};
    co_await NextTurn {};
    detach(setUpWindow(window));
    co_return window;
}

MainWindow *mainWindow()
{
    return currentWindow();
}

QString instanceKey()
{
    const QString key = qEnvironmentVariable("VN_INSTANCE_KEY");
    return key.isEmpty() ? QStringLiteral("vatro-nesto") : key;
}

int runTerminal(QApplication &app)
{
    const FontLoad fonts;
    setApplicationIdentity();
    // The login page's picture: its decoder loads while the fonts do.
    Assets::images::login1.warmUp();
    installPortugueseLocale(app);
    auto *guard = new SingleInstanceGuard(instanceKey(), {}, &app);
    detach(startUp(guard, fonts.loaded()));
    const int code = app.exec();
    delete mainWindow();
    if (guard->holdsLock())
        removePreviewFolder();
    return code;
}

} // namespace vn
