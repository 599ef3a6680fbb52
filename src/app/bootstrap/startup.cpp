#include "app/bootstrap/startup.h"

#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/dialog_presenters.h"
#include "app/bootstrap/main_window.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/routes.h"
#include "app/bootstrap/second_instance_message_app.h"
#include "app/bootstrap/single_instance_guard.h"
#include "app/core/navigation/vpages.h"
#include "app/core/printing/pdf_preview.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/app_binds.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/snackbar_card.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/app_identity.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/core/loop_waits.h"
#include "shared/models/produto_grupo.h"
#include "shared/store/box_error.h"
#include "shared/store/box_store.h"
#include "shared/tracking/error_tracker.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QThread>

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
    constexpr int kCode = ProdutoGrupoAdapter::kTypeId + BoxAdapterRegistry::kFirstRecordCode;
    if (!localStore().adapters().adapterForCode(kCode))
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

// Shows the page and waits until a person accepts it.
QCoro::Task<void> untilAccepted(StartupMessagePage *page)
{
    page->showMessage();
    co_await qCoro(page, &StartupMessagePage::accepted);
}

QCoro::Task<void> startUp(QPointer<SingleInstanceGuard> guard, QFuture<void> fonts)
{
    if (!co_await claimSingleInstance(*guard)) {
        // The message page in the light theme; the first instance's root applies its own.
        co_await fonts;
        applyThemeMode(ThemeMode::Light);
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

    const InstallationSettings &installation = InstallationSettings::current();
    if (!installation.problems.isEmpty()) {
        for (const QString &problem : installation.problems)
            qWarning().noquote() << QStringLiteral("[Installation]>> ") + problem;
        co_await fonts;
        applyThemeMode(ThemeMode::Light);
        const StartupMessage notice = installationNotice(installation);
        std::unique_ptr<StartupMessagePage> page(
            new StartupMessagePage(notice.message, notice.detail));
        co_await untilAccepted(page.get());
        page->hide();
    }

    std::exception_ptr failure;
    try {
        TrackingOptions tracking = TrackingOptions::fromInstallation();
        std::function<QCoro::Task<void>()> runner = [fonts] {
            return runDefaultApplication(fonts);
        };
        co_await runWithErrorTracking(std::move(tracking), std::move(runner));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const ExceptionDescription d = describeException(failure);
    qWarning().noquote() << QStringLiteral("[main]>> start-up failed: ") + d.type
            + QStringLiteral(": ") + d.value;
    delete mainWindow();
    co_await fonts;
    applyThemeMode(ThemeMode::Light);
    // The reason on a page a person reads; "OK" ends the process with code 1.
    const StartupMessage message = startupFailureMessage(failure);
    auto *page = new StartupMessagePage(message.message, message.detail);
    QObject::connect(page, &StartupMessagePage::accepted, page, [] { QCoreApplication::exit(1); });
    page->showMessage();
}

} // namespace

QCoro::Task<MainWindow *> runApplication(StartupOptions options)
{
    installDialogPresenters();
    Memory2::setBrokenFileNotice([](const QString &keptAs) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Arquivo de atalhos inválido"),
            QStringLiteral("O arquivo anterior não era válido e foi guardado como %1.")
                .arg(QFileInfo(keptAs).fileName()),
            6);
    });
    initLocalStore(options.storeFolder.isEmpty() ? defaultStoreFolder() : options.storeFolder);
    registerAdapters();
    const bool configured = co_await AppBinds::initialize();
    // The first page's requests go out now: their answers come in while the rest is set up. The
    // network layer starts a request on the loop's next turn: that turn comes before the widgets.
    prefetchRoute(Router::route(configured ? Vpages::login : Vpages::initial));
    co_await NextTurn {};
    const BoxValue dark = co_await Memory1::read(Keys::isDarkThemeMode);
    ThemeProvider::themeMode().setValue(
        dark.as<bool>().value_or(false) ? ThemeMode::Dark : ThemeMode::Light);
    // The window maps now, with nothing painted in it until its page shows: the window manager
    // frames and maps it (other processes) while the fonts load and the page is made.
    const QPointer<MainWindow> window = new MainWindow;
    currentWindow() = window;
    mapWindow(window);
    if (options.beforeWidgets) {
        try {
            co_await options.beforeWidgets();
        } catch (...) {
            delete window.data();
            throw;
        }
    }
    // Closed meanwhile (its close guard comes with the set-up).
    if (!window)
        co_return nullptr;

    auto *root = new AppWidget(configured, window);
    // Shown by the set-up, at the window's size.
    root->hide();
    window->setRoot(root);
    // Two turns of the loop before the page shows, behind what the page has posted: a fade begun
    // by a list built from answers already in starts its clock in the second, so its first step
    // comes right after the first frame instead of a step later.
    co_await NextTurn {};
    co_await NextTurn {};
    detach(setUpWindow(window));
    co_return window;
}

StartupMessage installationNotice(const InstallationSettings &settings)
{
    return { QStringLiteral("As configurações da instalação não puderam ser lidas.\n"
                            "O Vatro Nesto continua com os valores padrão."),
        settings.problems.join(u'\n') };
}

StartupMessage startupFailureMessage(std::exception_ptr failure)
{
    const ExceptionDescription d = describeException(failure);
    QString message = QStringLiteral("Não foi possível iniciar o Vatro Nesto.");
    try {
        std::rethrow_exception(failure);
    } catch (const BoxError &) {
        message += QStringLiteral("\nAs configurações deste terminal em %1 não puderam ser "
                                  "abertas.")
                       .arg(QDir::toNativeSeparators(localStore().folder()));
    } catch (...) { }
    return { message, d.value };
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
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<StartupMessagePage *>(widget))
            delete widget;
    }
    if (guard->holdsLock())
        removePreviewFolder();
    return code;
}

} // namespace vn
