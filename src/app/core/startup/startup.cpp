#include "app/core/startup/startup.h"

#include "app/core/startup/app_binds.h"
#include "app/core/startup/app_widget.h"
#include "app/core/startup/main_window.h"
#include "app/core/startup/portuguese_locale.h"
#include "app/core/startup/second_instance_message_app.h"
#include "app/core/startup/single_instance_guard.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/global_widgets/dialog_presenters.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/app_identity.h"
#include "shared/core/detach.h"
#include "shared/models/produto_grupo.h"
#include "shared/store/box_store.h"
#include "shared/tracking/error_tracker.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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

QCoro::Task<void> runDefaultApplication()
{
    StartupOptions options;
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

QCoro::Task<void> startUp(QPointer<SingleInstanceGuard> guard)
{
    if (!co_await claimSingleInstance(*guard)) {
        // The message page in the light theme; the first instance's root applies its own.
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
    try {
        TrackingOptions tracking = TrackingOptions::fromInstallation();
        std::function<QCoro::Task<void>()> runner = runDefaultApplication;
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
    const BoxValue dark = co_await Memory1::read(Keys::isDarkThemeMode);
    ThemeProvider::themeMode().setValue(
        dark.as<bool>().value_or(false) ? ThemeMode::Dark : ThemeMode::Light);

    auto *window = new MainWindow;
    window->setRoot(new AppWidget(configured, window));
    currentWindow() = window;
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
    setApplicationIdentity();
    // The login page's picture: its decoder loads while the fonts do.
    Assets::images::login1.warmUp();
    installPortugueseLocale(app);
    loadFonts();
    auto *guard = new SingleInstanceGuard(instanceKey(), {}, &app);
    detach(startUp(guard));
    const int code = app.exec();
    delete mainWindow();
    return code;
}

} // namespace vn
