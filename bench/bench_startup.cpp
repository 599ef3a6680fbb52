// Start-up up to the first page painted beside a bare Qt window shown maximised and painted, the
// floor. Measured twice:
//   - in a fresh process each time, from launch to the first paint: the program's whole start
//     (the real runTerminal: locale, fonts, single-instance guard, error tracking, store, server
//     access, theme, window, root) against a process that only shows the bare window, and against
//     one whose bare window shows one line of text (drawing any text first loads the system's font
//     configuration, about 4 ms here, which the empty window never does);
//   - in this process: the application runner alone against the bare window.
// Target: start-up within 1.5x of the bare window.
// And from launch to the login page drawn with its company list, against the demo back-office on
// loopback, beside a bare maximised window that makes the same two requests (the service account's
// token, the companies) and shows the companies' names. Target: within 1.5x of that floor. The
// list is drawn in the first frame that paints its tiles: their 300 ms fade-in has begun there and
// goes on after it (the bare window shows its names at once).
// And as a person sees it: the real terminal program under an X server of its own (Xvfb,
// 1920x1080) with a window manager (openbox), a fresh process each time, from launch to the login
// page drawn at screen size with its picture and its company list (the demo back-office on
// loopback), beside a bare maximised Qt window with a label under the same window manager. Both
// tell their frames on stderr through the "vn.frames" logging category; the terminal measured is
// the build's, or VN_BENCH_TERMINAL; VN_BENCH_BESIDE names another one launched in turn with them
// (an earlier build, to compare). Medians, as the load of a shared machine comes and goes. Target:
// within 1.5x of the bare window. Skipped, with the reason, where Xvfb, openbox or xprop are
// missing.

#include "app/bootstrap/main_window.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/startup.h"
#include "app/bootstrap/tracked_application.h"
#include "app/core/navigation/route.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/frame_log.h"
#include "app/core/utils/service_registry.h"
#include "app/modules/login/components/company_select.h"
#include "app_design_system/tokens/app_fonts.h"
#include "backoffice/server.h"
#include "bench_stats.h"
#include "shared/core/app_identity.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vn;

namespace {

// Runs a task that may suspend to its end on a local event loop.
template<typename T> T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QEventLoop loop;
    [](QCoro::Task<T> t, std::optional<T> *r, std::exception_ptr *e,
        QEventLoop *l) -> QCoro::Task<void> {
        try {
            r->emplace(co_await std::move(t));
        } catch (...) {
            *e = std::current_exception();
        }
        l->quit();
    }(std::move(task), &result, &error, &loop);
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

void run(QCoro::Task<void> task)
{
    run([](QCoro::Task<void> t) -> QCoro::Task<int> {
        co_await std::move(t);
        co_return 0;
    }(std::move(task)));
}

// Ends its loop once a widget that `wanted` accepts has been painted, with its children.
class PaintWatch : public QObject
{
    Q_OBJECT
public:
    explicit PaintWatch(std::function<bool(QWidget *)> wanted) : m_wanted(std::move(wanted))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool wait(int timeoutMs = 5000)
    {
        if (!m_painted) {
            QTimer::singleShot(timeoutMs, &m_loop, [this] { m_loop.exit(1); });
            m_loop.exec();
        }
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && m_wanted(static_cast<QWidget *>(watched))) {
            // The widget's paint comes before its own drawing and its children's: the frame is
            // whole once the event loop is back.
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                m_painted = true;
                m_loop.quit();
                emit painted();
            });
        }
        return false;
    }

signals:
    void painted();

private:
    std::function<bool(QWidget *)> m_wanted;
    QEventLoop m_loop;
    bool m_seen = false;
    bool m_painted = false;
};

std::map<std::string, double> &secondsPerRun()
{
    static std::map<std::string, double> times;
    return times;
}

void keep(const std::string &name, benchmark::State &state, double total)
{
    if (state.iterations() > 0)
        secondsPerRun()[name] = total / double(state.iterations());
}

void bareWindowShownMaximised(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *window = new QMainWindow;
        auto *page = new QWidget(window);
        window->setCentralWidget(page);
        PaintWatch watch([page](QWidget *w) { return w == page; });
        window->setWindowTitle(QStringLiteral("Vatro Nesto"));
        window->showMaximized();
        if (!watch.wait())
            state.SkipWithError("the bare window was not painted");
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        delete window;
    }
    keep("bare", state, total);
}
BENCHMARK(bareWindowShownMaximised)->UseManualTime()->Unit(benchmark::kMillisecond);

// A configured installation: the store holds the server address and Keys.configured, so
// start-up builds the server access and opens the login page.
void startupToFirstPage(benchmark::State &state)
{
    QTemporaryDir folder;
    vn::initLocalStore(folder.path());
    run(ClientMemory::write(ClientKeys::baseUrl, QStringLiteral("http://127.0.0.1:5999")));
    run(Memory1::write(Keys::configured, true));
    run(vn::localStore().closeAll());

    double total = 0;
    for (auto _ : state) {
        PaintWatch watch([](QWidget *w) {
            vn::Route *route = vn::Route::of(w);
            return route && route->widget() == w;
        });
        QElapsedTimer clock;
        clock.start();
        vn::MainWindow *window = run(vn::runApplication({ .storeFolder = folder.path() }));
        if (!watch.wait())
            state.SkipWithError("the first page was not painted");
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;

        delete window;
        run(vn::localStore().closeAll());
        vn::ServiceRegistry::instance().clear();
    }
    keep("startup", state, total);
}
BENCHMARK(startupToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

// Child processes: print "painted" once the first page (or the bare window's page) is painted,
// then end.
constexpr char kChildBare[] = "--child-bare";
constexpr char kChildText[] = "--child-text";
constexpr char kChildTerminal[] = "--child-terminal";
constexpr char kChildLogin[] = "--child-login";
constexpr char kChildBareRequests[] = "--child-bare-requests";
// Under X: a bare maximised window with a label, telling its frames as the terminal does.
constexpr char kChildLabelFrames[] = "--child-label-frames";

int runLabelFramesChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("Vatro Nesto"), &window);
    window.setCentralWidget(label);
    bool first = true;
    new vn::FrameWatch(label, [&](const QList<QPointer<QWidget>> &painted) {
        if (std::exchange(first, false))
            std::fprintf(stderr, "[frames]>> first frame %dx%d\n", window.width(), window.height());
        if (!painted.contains(label) || !vn::fillsScreen(&window))
            return false;
        std::fprintf(stderr, "[frames]>> label drawn %dx%d\n", window.width(), window.height());
        return true;
    });
    window.setWindowTitle(QStringLiteral("Vatro Nesto"));
    window.showMaximized();
    return app.exec();
}

// The floor of the login page: a bare maximised window that asks the back-office
// (VN_BENCH_BASE_URL) for a token and then for the companies, and shows their names.
int runBareRequestsChild(int argc, char **argv, std::function<void()> announce)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *names = new QLabel(&window);
    window.setCentralWidget(names);
    bool filled = false;
    PaintWatch watch([names, &filled](QWidget *w) { return filled && w == names; });
    QObject::connect(&watch, &PaintWatch::painted, &app, announce);
    window.setWindowTitle(QStringLiteral("Vatro Nesto"));
    window.showMaximized();

    const QString base = qEnvironmentVariable("VN_BENCH_BASE_URL");
    QNetworkAccessManager network;
    QNetworkRequest auth(QUrl(base + QStringLiteral("/autenticar")));
    auth.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *tokenReply
        = network.post(auth, R"({"usuario":"SUPERVISOR","senha":"1234","conta":"vatro_demo"})");
    QObject::connect(tokenReply, &QNetworkReply::finished, &app, [&, tokenReply] {
        tokenReply->deleteLater();
        const QJsonObject data
            = QJsonDocument::fromJson(tokenReply->readAll()).object().value(u"data").toObject();
        QNetworkRequest companies(QUrl(base + QStringLiteral("/sistema/empresa")));
        companies.setRawHeader(
            "Authorization", "Bearer " + data.value(u"accessToken").toString().toLatin1());
        QNetworkReply *list = network.get(companies);
        QObject::connect(list, &QNetworkReply::finished, &app, [&, list] {
            list->deleteLater();
            QStringList shown;
            const QJsonArray items
                = QJsonDocument::fromJson(list->readAll()).object().value(u"data").toArray();
            for (const auto &item : items)
                shown << item.toObject().value(u"nomeFantasia").toString();
            filled = true;
            names->setText(shown.join(u'\n'));
        });
    });
    return app.exec();
}

int runChild(int argc, char **argv, const char *mode)
{
    const bool login = qstrcmp(mode, kChildLogin) == 0;
    const bool terminal = login || qstrcmp(mode, kChildTerminal) == 0;
    auto announce = [] {
        std::printf("painted\n");
        std::fflush(stdout);
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    if (qstrcmp(mode, kChildBareRequests) == 0)
        return runBareRequestsChild(argc, argv, announce);
    if (qstrcmp(mode, kChildLabelFrames) == 0)
        return runLabelFramesChild(argc, argv);
    if (!terminal) {
        QApplication app(argc, argv);
        QMainWindow window;
        QWidget *page = qstrcmp(mode, kChildText) == 0
            ? new QLabel(QStringLiteral("Vatro Nesto"), &window)
            : new QWidget(&window);
        window.setCentralWidget(page);
        PaintWatch watch([page](QWidget *w) { return w == page; });
        QObject::connect(&watch, &PaintWatch::painted, &app, announce);
        window.setWindowTitle(QStringLiteral("Vatro Nesto"));
        window.showMaximized();
        return app.exec();
    }
    vn::TrackedApplication app(argc, argv);
    PaintWatch watch([login](QWidget *w) {
        if (login)
            return qobject_cast<vn::CompanyTile *>(w) != nullptr;
        vn::Route *route = vn::Route::of(w);
        return route && route->widget() == w;
    });
    QObject::connect(&watch, &PaintWatch::painted, &app, announce);
    return vn::runTerminal(app);
}

// A private home for the terminal child, holding a configured installation: the server at
// `baseUrl` with the supervisor's login as the first start leaves it.
class ChildHome
{
public:
    explicit ChildHome(const QString &baseUrl = QStringLiteral("http://127.0.0.1:5999"))
    {
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=false"));
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("VN_INSTANCE_KEY"),
            QStringLiteral("vn-bench-%1").arg(QCoreApplication::applicationPid()));
        m_env.remove(QStringLiteral("VN_ERROR_TRACKING_DSN"));
        m_env.insert(QStringLiteral("VN_BENCH_BASE_URL"), baseUrl);
        m_env.insert(QStringLiteral("VN_SUPERVISOR_PASSWORD"), QStringLiteral("1234"));
        const QString key = m_dir.filePath(QStringLiteral("secret.key"));
        m_env.insert(QStringLiteral("VN_SECRET_KEY_FILE"), key);
        qputenv("VN_SECRET_KEY_FILE", key.toLocal8Bit());

        // A task of the in-process runs may have opened a box again after their last close.
        run(vn::localStore().closeAll());
        vn::initLocalStore(m_dir.filePath(QStringLiteral("data/vatro-nesto")));
        run(ClientMemory::write(ClientKeys::baseUrl, baseUrl));
        run(ClientMemory::write(ClientKeys::conta, QStringLiteral("vatro_demo")));
        run(ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR")));
        run(ClientMemory::write(ClientKeys::senha, QStringLiteral("1234")));
        run(Memory1::write(Keys::configured, true));
        run(vn::localStore().closeAll());
        qunsetenv("VN_SECRET_KEY_FILE");
    }
    const QProcessEnvironment &environment() const { return m_env; }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

// Seconds from launching the child to its "painted"; negative when it failed. The wait runs this
// process's event loop, so a back-office served from here answers the child meanwhile.
double launchUntilPainted(const char *mode, const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    QEventLoop loop;
    QByteArray out;
    double seconds = -1;
    QElapsedTimer clock;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += child.readAllStandardOutput();
        if (seconds < 0 && out.contains("painted")) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            loop.quit();
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(mode) });
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        QEventLoop end;
        QObject::connect(&child, &QProcess::finished, &end, &QEventLoop::quit);
        QTimer::singleShot(10000, &end, &QEventLoop::quit);
        end.exec();
    }
    if (child.state() != QProcess::NotRunning)
        child.kill();
    return seconds;
}

// The demo back-office on loopback, for the children that reach it.
backoffice::Server &backofficeServer()
{
    static backoffice::Server *server = [] {
        auto *s = new backoffice::Server;
        s->listen(0);
        return s;
    }();
    return *server;
}

QString backofficeUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(backofficeServer().port());
}

void processes(benchmark::State &state, const char *mode, const std::string &name,
    const QString &baseUrl = QStringLiteral("http://127.0.0.1:5999"))
{
    const ChildHome home(baseUrl);
    double total = 0;
    for (auto _ : state) {
        const double seconds = launchUntilPainted(mode, home.environment());
        if (seconds < 0) {
            state.SkipWithError("the child did not paint");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    keep(name, state, total);
}

void processBareWindow(benchmark::State &state)
{
    processes(state, kChildBare, "processBare");
}
BENCHMARK(processBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void processBareWindowWithText(benchmark::State &state)
{
    processes(state, kChildText, "processText");
}
BENCHMARK(processBareWindowWithText)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

void processStartupToFirstPage(benchmark::State &state)
{
    processes(state, kChildTerminal, "processStartup");
}
BENCHMARK(processStartupToFirstPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

void processBareWindowWithTheTwoRequests(benchmark::State &state)
{
    processes(state, kChildBareRequests, "processBareRequests", backofficeUrl());
}
BENCHMARK(processBareWindowWithTheTwoRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void processStartupToLoginWithCompanies(benchmark::State &state)
{
    processes(state, kChildLogin, "processLogin", backofficeUrl());
}
BENCHMARK(processStartupToLoginWithCompanies)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// Runs this process's event loop until `done` says so or `timeoutMs` have passed; yields `done`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// An X server of its own, 1920x1080 as the login picture, managed by openbox. Its reason is empty
// while it runs.
class XSession
{
public:
    XSession()
    {
        // The server writes its display number on its standard output once it takes clients.
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        QByteArray number;
        waitUntil(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.contains('\n') || m_server.state() == QProcess::NotRunning;
            },
            10000);
        if (!number.contains('\n')) {
            m_reason = QStringLiteral("Xvfb did not start");
            return;
        }
        m_display = u':' + QString::fromLatin1(number.trimmed());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), m_home.path());
        m_manager.setProcessEnvironment(env);
        m_manager.setStandardOutputFile(QProcess::nullDevice());
        m_manager.setStandardErrorFile(QProcess::nullDevice());
        m_manager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        // Managing once it has named itself on the root window.
        const bool managing = waitUntil(
            [&] {
                QProcess probe;
                probe.setProcessEnvironment(env);
                probe.start(QStringLiteral("xprop"),
                    { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
                probe.waitForFinished(2000);
                return probe.readAllStandardOutput().contains("window id")
                    || m_manager.state() == QProcess::NotRunning;
            },
            10000);
        if (!managing || m_manager.state() == QProcess::NotRunning)
            m_reason = QStringLiteral("openbox did not start");
    }
    ~XSession()
    {
        for (QProcess *p : { &m_manager, &m_server }) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    QString reason() const { return m_reason; }
    QString display() const { return m_display; }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QString m_reason;
};

XSession &xSession()
{
    static XSession session;
    return session;
}

// The terminal program measured under X.
QString terminalProgram()
{
    const QString chosen = qEnvironmentVariable("VN_BENCH_TERMINAL");
    return chosen.isEmpty() ? QStringLiteral(VN_TERMINAL_PROGRAM) : chosen;
}

// Seconds from launch to a child's first frame and to its frame drawn whole; negative when it did
// not come. The frame sizes, as the child wrote them.
struct FrameTimes
{
    double first = -1;
    double drawn = -1;
    QString firstLine;
    QString drawnLine;
    QString lastLines; // what the child wrote last, when it did not tell its frames
};

FrameTimes launchUntilDrawn(const QString &program, const QStringList &arguments,
    QProcessEnvironment env, const QString &folder)
{
    static int launches = 0;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), xSession().display());
    // VN_BENCH_LOG names a file that gets every line the children write, their debug lines too.
    static const QString logFile = qEnvironmentVariable("VN_BENCH_LOG");
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
        logFile.isEmpty() ? QStringLiteral("default.debug=false;vn.frames.info=true")
                          : QStringLiteral("vn.frames.info=true"));
    // A key of its own each time: nothing of an earlier launch can stand in its way.
    env.insert(QStringLiteral("VN_INSTANCE_KEY"),
        QStringLiteral("vn-bench-x-%1-%2").arg(QCoreApplication::applicationPid()).arg(++launches));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    FrameTimes times;
    QByteArray err;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::readyReadStandardError, &loop, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e9;
        err += child.readAllStandardError();
        qsizetype end;
        while ((end = err.indexOf('\n')) >= 0) {
            QString line = QString::fromLocal8Bit(err.left(end)).trimmed();
            err.remove(0, end + 1);
            times.lastLines = QString(times.lastLines + u'\n' + line).right(600);
            if (!logFile.isEmpty()) {
                QFile log(logFile);
                if (log.open(QIODevice::Append))
                    log.write(QStringLiteral("%1 %2 %3\n")
                                  .arg(QFileInfo(program).fileName())
                                  .arg(now * 1000, 0, 'f', 1)
                                  .arg(line)
                                  .toLocal8Bit());
            }
            // After the category's name, as the default message pattern writes it.
            const qsizetype tag = line.indexOf(u"[frames]>> ");
            if (tag < 0)
                continue;
            line = line.mid(tag);
            if (times.first < 0 && line.contains(u"first frame")) {
                times.first = now;
                times.firstLine = line;
            } else if (times.drawn < 0 && line.contains(u" drawn ")) {
                times.drawn = now;
                times.drawnLine = line;
                loop.quit();
            }
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(program, arguments);
    loop.exec();
    // The terminal guards its window's closing: it is ended from outside.
    child.terminate();
    if (!child.waitForFinished(5000))
        child.kill();
    child.waitForFinished(5000);
    return times;
}

// The launches under X, in turns (bare window, terminal, and the terminal of VN_BENCH_BESIDE when
// set), so that a changing load weighs on each alike: seconds to the frame drawn whole and to the
// first frame, per launch.
struct XRuns
{
    std::vector<double> drawn;
    std::vector<double> first;
    QString lines;
};

std::map<std::string, XRuns> &xRuns()
{
    static std::map<std::string, XRuns> runs;
    return runs;
}

void xLoginBesideBareWindow(benchmark::State &state)
{
    if (!xSession().reason().isEmpty()) {
        state.SkipWithError(qPrintable(xSession().reason()));
        return;
    }
    struct Program
    {
        std::string name;
        QString path;
        QStringList arguments;
    };
    std::vector<Program> programs {
        { "bare", QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(kChildLabelFrames) } },
        { "terminal", terminalProgram(), {} },
    };
    const QString beside = qEnvironmentVariable("VN_BENCH_BESIDE");
    if (!beside.isEmpty())
        programs.push_back({ "beside", beside, {} });
    const ChildHome home(backofficeUrl());
    const QString folder = home.environment().value(QStringLiteral("HOME"));
    xRuns().clear();
    for (auto _ : state) {
        for (const Program &program : programs) {
            const FrameTimes times
                = launchUntilDrawn(program.path, program.arguments, home.environment(), folder);
            if (times.drawn < 0 || times.first < 0) {
                std::fprintf(stderr, "%s: %s\n", program.name.c_str(), qPrintable(times.lastLines));
                state.SkipWithError("a child did not tell its frames");
                return;
            }
            XRuns &runs = xRuns()[program.name];
            runs.drawn.push_back(times.drawn);
            runs.first.push_back(times.first);
            runs.lines = times.firstLine + QStringLiteral("; ") + times.drawnLine;
            if (program.name == "terminal")
                state.SetIterationTime(times.drawn);
        }
    }
    for (const auto &[name, runs] : xRuns()) {
        state.counters[name + "_ms"] = vn::bench::median(runs.drawn) * 1000;
        state.counters[name + "_first_ms"] = vn::bench::median(runs.first) * 1000;
    }
}

// Medians of the launches under X: each program's, and its ratio to the bare window's.
void printUnderX()
{
    const std::map<std::string, XRuns> &runs = xRuns();
    if (!runs.count("bare"))
        return;
    const XRuns &bare = runs.at("bare");
    std::printf("under Xvfb with openbox, medians of %zu launches each:\n", bare.drawn.size());
    for (const auto &[name, run] : runs) {
        const QString program = name == "bare"
            ? QStringLiteral("bare maximised window with a label")
            : name == "terminal" ? terminalProgram()
                                 : qEnvironmentVariable("VN_BENCH_BESIDE");
        std::printf("  %s (%s): first frame %.0f ms, drawn whole %.0f ms [%s]\n", name.c_str(),
            qPrintable(program), vn::bench::median(run.first) * 1000,
            vn::bench::median(run.drawn) * 1000, qPrintable(run.lines));
        if (name == "bare")
            continue;
        std::printf(
            "  %s: launch to the login page drawn at screen size with its companies, / bare "
            "window: %.2fx (target 1.5x or less); first frame %.2fx\n",
            name.c_str(), vn::bench::median(run.drawn) / vn::bench::median(bare.drawn),
            vn::bench::median(run.first) / vn::bench::median(bare.first));
    }
}

// The benchmark under X, when the tools are there; otherwise why not.
QString registerUnderX()
{
    for (const char *tool : { "Xvfb", "openbox", "xprop" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    }
    benchmark::RegisterBenchmark("xLoginBesideBareWindow", xLoginBesideBareWindow)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15);
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    for (const char *mode : { kChildBare, kChildText, kChildTerminal, kChildLogin,
             kChildBareRequests, kChildLabelFrames }) {
        if (argc > 1 && qstrcmp(argv[1], mode) == 0)
            return runChild(argc, argv, mode);
    }

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    vn::setApplicationIdentity();
    vn::installPortugueseLocale(app);
    vn::loadFonts();
    vn::applyThemeMode(vn::ThemeMode::Light);

    benchmark::Initialize(&argc, argv);
    const QString withoutX = registerUnderX();
    if (!withoutX.isEmpty())
        std::printf("under Xvfb with openbox: skipped, %s\n", qPrintable(withoutX));
    benchmark::RunSpecifiedBenchmarks();
    auto ratio = [](const char *label, const std::string &startup, const std::string &floor) {
        const double a = secondsPerRun()[startup];
        const double b = secondsPerRun()[floor];
        if (a > 0 && b > 0)
            std::printf("%s: %.2fx (target 1.5x or less)\n", label, a / b);
    };
    ratio("launch to first paint, start-up / bare window", "processStartup", "processBare");
    ratio("launch to first paint, start-up / bare window with a line of text", "processStartup",
        "processText");
    ratio("in process, runner / bare window", "startup", "bare");
    ratio("launch to the login page with its companies, start-up / bare window with the same two "
          "requests",
        "processLogin", "processBareRequests");
    printUnderX();
    benchmark::Shutdown();
    return 0;
}

#include "bench_startup.moc"
