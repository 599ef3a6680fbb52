// vn-screenshots --out FOLDER [--base-url URL] [SCREEN...]
// Starts the terminal once per screen (screens.cpp), each time on a fresh store in a temporary
// folder, brings it to the screen and saves the window's picture as FOLDER/<screen>.png. Only the
// named screens when names are given. Exit code 0 when every picture was saved.

#include "screens.h"

#include "app/bootstrap/main_window.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/startup.h"
#include "app/bootstrap/tracked_application.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/service_registry.h"
#include "app_design_system/tokens/app_fonts.h"
#include "shared/core/app_identity.h"
#include "shared/core/detach.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"

#include <QCommandLineParser>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>

using namespace vn;

using namespace std::chrono_literals;

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<void> seed(QString folder, screenshots::Installation installation, QString baseUrl)
{
    vn::initLocalStore(folder);
    if (installation.configured) {
        co_await ClientMemory::write(ClientKeys::baseUrl, baseUrl);
        co_await Memory1::write(Keys::configured, true);
        // The demo's service account, for screens that read the back-office.
        co_await ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR"));
        co_await ClientMemory::write(ClientKeys::senha, QStringLiteral("1234"));
        co_await ClientMemory::write(ClientKeys::conta, QStringLiteral("vatro_demo"));
    }
    co_await Memory1::write(Keys::isDarkThemeMode, installation.dark);
    co_await vn::localStore().closeAll();
}

// The window as the X server shows it; the window's own rendering where the platform cannot grab.
QPixmap picture(vn::MainWindow *window)
{
    QPixmap shot = window->screen()->grabWindow(window->winId());
    return shot.isNull() ? window->grab() : shot;
}

// Takes one screen; true when its picture was saved.
QCoro::Task<bool> take(screenshots::Screen screen, QString out, QString baseUrl)
{
    QTemporaryDir store;
    co_await seed(store.path(), screen.installation, baseUrl);
    // A named value: g++ 12 destroys an aggregate built inside a co_await expression twice.
    vn::StartupOptions options { .storeFolder = store.path() };
    QPointer<vn::MainWindow> window = co_await vn::runApplication(std::move(options));
    if (!window->isSetUp())
        co_await qCoro(window.data(), &vn::MainWindow::setUpFinished, 5s);
    bool saved = false;
    if (window && window->isSetUp()) {
        if (screen.drive)
            co_await screen.drive(window);
        co_await QCoro::sleepFor(300ms); // let the last frame reach the screen
        if (window) {
            const QString file = QDir(out).filePath(screen.name + QStringLiteral(".png"));
            saved = picture(window).save(file);
            say((saved ? QStringLiteral("saved ") : QStringLiteral("NOT saved ")) + file
                + QStringLiteral(" (%1x%2, title \"%3\")")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(window->windowTitle()));
        }
    } else {
        say(QStringLiteral("NOT set up: ") + screen.name);
    }
    delete window.data();
    co_await vn::localStore().closeAll();
    vn::ServiceRegistry::instance().clear();
    ThemeProvider::themeMode().setValue(vn::ThemeMode::Light);
    co_return saved;
}

QCoro::Task<void> takeAll(QList<screenshots::Screen> list, QString out, QString baseUrl)
{
    int failed = 0;
    for (const screenshots::Screen &screen : list) {
        if (!co_await take(screen, out, baseUrl))
            ++failed;
    }
    QCoreApplication::exit(failed == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char *argv[])
{
    vn::TrackedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    vn::setApplicationIdentity();
    vn::installPortugueseLocale(app);
    vn::loadFonts();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Pasta das imagens."), QStringLiteral("FOLDER"));
    const QCommandLineOption urlOption(QStringLiteral("base-url"),
        QStringLiteral("Endereço da retaguarda."), QStringLiteral("URL"),
        QStringLiteral("http://127.0.0.1:5000"));
    parser.addOptions({ outOption, urlOption });
    parser.addPositionalArgument(
        QStringLiteral("screen"), QStringLiteral("Telas (todas sem nomes)."));
    parser.process(app);
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "vn-screenshots: --out is required\n");
        return 2;
    }
    const QString out = parser.value(outOption);
    QDir().mkpath(out);

    QList<screenshots::Screen> list = screenshots::screens();
    const QStringList wanted = parser.positionalArguments();
    if (!wanted.isEmpty()) {
        list.removeIf([&](const screenshots::Screen &s) { return !wanted.contains(s.name); });
        if (list.isEmpty()) {
            std::fprintf(stderr, "vn-screenshots: no such screen\n");
            return 2;
        }
    }
    vn::detach(takeAll(list, out, parser.value(urlOption)));
    return app.exec();
}
