/*
 * Runs the real start-up and main window inside the test process and acts on them with synthetic
 * clicks and keys. The constructor prepares the environment and working folder; start() seeds a
 * store and launches on it, restart() launches again on the same store, and stop() takes the
 * window down and closes the store. Lookups go from the navigator's top route to the whole window,
 * and the waits keep the event loop turning so the pages can progress. Working folder,
 * environment, global notifier and local store belong to the whole process, so two fixtures
 * running at once would disturb each other.
 */
#include "support/terminal_fixture.h"

#include "app/bootstrap/main_window.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/startup.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/service_registry.h"
#include "app/data/global_notifier.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_fonts.h"
#include "shared/core/app_identity.h"
#include "shared/core/installation_settings.h"
#include "shared/data/auth_session.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"
#include "support/lasting_folder.h"
#include "support/sync_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QtTest>

namespace vn::test {

namespace {

constexpr auto kDemoDatabase = "vatro_demo";
constexpr auto kDemoSupervisorPassword = "1234";

// Process-wide set-up that main does before any widget exists; once per process.
void prepareProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    setApplicationIdentity();
    installPortugueseLocale(*qApp);
    loadFonts();
}

// Settings that outlive a window in this process, back to how a fresh process starts.
void resetProcessState()
{
    // Runs on both start() and stop(). A global setting that a page can change has to be put back
    // here too, or it leaks into the next launch in the same process.
    GlobalNotifier &n = globalNotifier();
    n.keyboardKeys.clear();
    n.homeBody.reset();
    n.defaultStartTab = 0;
    n.casasDecimaisValor = 2;
    n.casasDecimaisQuantidade = 2;
    n.userPermissions.reset();
    n.selectedCompany.reset();
    n.userAccounts.reset();
    n.tempoEsperaPesquisaProduto = 500;
    n.isLocalImages = false;
    n.modules.clear();
    n.hasChangesOnConfig = false;
    AuthSession::endEmployeeSession();
    ServiceRegistry::instance().clear();
    ThemeProvider::themeMode().setValue(ThemeMode::Light);
}

// The strings are taken by value because the coroutine may suspend, and a reference could outlive
// the caller's argument.
QCoro::Task<void> seedStore(QString folder, Installation installation, QString baseUrl, bool dark)
{
    initLocalStore(folder);
    if (installation == Installation::Configured) {
        co_await ClientMemory::write(ClientKeys::baseUrl, baseUrl);
        co_await ClientMemory::write(ClientKeys::conta, QString::fromLatin1(kDemoDatabase));
        co_await ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR"));
        co_await ClientMemory::write(
            ClientKeys::senha, QString::fromLatin1(kDemoSupervisorPassword));
        co_await Memory1::write(Keys::configured, true);
    }
    if (dark)
        co_await Memory1::write(Keys::isDarkThemeMode, true);
    // Closed again so that the launch opens the store from its folder, as a new process would.
    co_await localStore().closeAll();
}

// The first source that applies wins: a button with an accessible name is found by that name and
// not by its caption. Widgets of other kinds give an empty string.
QString shownText(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (const auto *atom = qobject_cast<const AppTextAtom *>(w))
        return atom->text();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return {};
}

// Visible on screen: shown itself and every ancestor up to the window.
bool isShown(const QWidget *w)
{
    // isVisible() stays true for a widget scrolled out of its parent's view; the visible region is
    // what rules that out.
    return w->isVisible() && !w->visibleRegion().isEmpty();
}

// Looks only at descendants, not at root itself, and returns the first exact match, so a text
// shown twice needs a narrower root.
QWidget *findIn(const QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (isShown(w) && shownText(w) == text)
            return w;
    }
    return nullptr;
}

} // namespace

// m_backoffice is declared before m_options, so it reads options.backoffice before the move
// empties the argument. Swapping the two members would break that.
TerminalFixture::TerminalFixture(TerminalOptions options)
    : m_backoffice(options.backoffice), m_options(std::move(options))
{
    prepareProcess();
    // The installation settings, as an installation gives them: through the environment, over a
    // settings file that does not exist.
    qputenv(
        "VN_INSTALLATION_FILE", m_home.filePath(QStringLiteral("installation.json")).toLocal8Bit());
    qputenv("VN_SUPERVISOR_USER", "supervisor");
    qputenv("VN_SUPERVISOR_PASSWORD", kDemoSupervisorPassword);
    qputenv("VN_SECRET_KEY_FILE", m_home.filePath(QStringLiteral("secret.key")).toLocal8Bit());
    InstallationSettings::setCurrent(
        InstallationSettings::load(m_home.filePath(QStringLiteral("installation.json"))));
    // The hot-key file lives under the working folder.
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_home.path());
}

// The working folder is left before the members are destroyed, since m_home removes its directory
// then and some platforms refuse to remove the current one.
TerminalFixture::~TerminalFixture()
{
    stop();
    QDir::setCurrent(m_previousFolder);
}

quint16 TerminalFixture::port() const
{
    return m_backoffice.server().port();
}

// The order matters: the server has to listen before baseUrl() is written into the store, because
// port 0 lets the system pick the port. A server already listening keeps its port across starts.
bool TerminalFixture::start(Installation installation)
{
    stop();
    if (m_options.backofficeUrl.isEmpty()) {
        m_backoffice.reset();
        if (!server().isListening())
            server().listen(0);
    }
    resetProcessState();
    // Only start() clears this folder; restart() keeps it, as it keeps the store.
    QDir(m_home.filePath(QStringLiteral("config"))).removeRecursively();
    m_store = &folderUntilExit();
    syncWait(seedStore(m_store->path(), installation, baseUrl(), m_options.dark));
    return launch();
}

// Neither the store nor the back-office is reset, so data from the previous run is still there.
// Returns false if start() never chose a store folder.
bool TerminalFixture::restart()
{
    stop();
    if (!m_store)
        return false;
    return launch();
}

// Needs m_store. A start-up that does not finish within syncWait's default 10 seconds throws
// instead of returning false. The lambda checks m_window again on each poll because the QPointer
// turns null if the window is destroyed meanwhile.
bool TerminalFixture::launch()
{
    StartupOptions startup { .storeFolder = m_store->path() };
    m_window = syncWait(runApplication(std::move(startup)));
    if (!m_window || !QTest::qWaitFor([this] { return m_window && m_window->isSetUp(); }, 5000)) {
        qWarning("TerminalFixture: the window was not set up");
        return false;
    }
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window)) {
        qWarning("TerminalFixture: the window did not become active");
        return false;
    }
    return true;
}

// Can be called with nothing running. Deleting the window clears the QPointer, while m_store is
// kept so that restart() and storeFolder() still work. The globals are reset last, after the
// remaining page work has had its time.
void TerminalFixture::stop()
{
    if (m_window) {
        m_window->setPreventClose(false);
        delete m_window.data();
    }
    // Routes and widgets are deleted on the next turns of the loop; work the pages left running
    // (store writes, requests on loopback) ends meanwhile, before the store goes. Time itself:
    // nothing tells when that work is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(100);
    if (m_store)
        syncWait(localStore().closeAll());
    resetProcessState();
}

bool TerminalFixture::isRunning() const
{
    return bool(m_window);
}

MainWindow *TerminalFixture::window() const
{
    return m_window;
}

// Needs a running window; the callers here check m_window first.
Navigator &TerminalFixture::navigator() const
{
    return *m_window->root()->navigator();
}

QString TerminalFixture::topRoute() const
{
    if (!m_window)
        return {};
    const Route *top = navigator().top();
    return top ? top->name() : QString();
}

QWidget *TerminalFixture::topWidget() const
{
    const Route *top = m_window ? navigator().top() : nullptr;
    return top ? top->widget() : nullptr;
}

void TerminalFixture::type(const QString &text)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused) {
        qWarning("TerminalFixture::type: no widget has the focus");
        return;
    }
    QTest::keyClicks(focused, text);
}

// Goes to the native window, so Qt routes the key to the focused widget itself, whereas type()
// sends to that widget directly. Needs a running window.
void TerminalFixture::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window->windowHandle(), key, modifiers);
}

// With `within` there is no fallback to the rest of the window. Without it, the fallback may
// return a widget lying behind a dialog, which is why click() also tests reachability.
QWidget *TerminalFixture::find(const QString &text, const QWidget *within) const
{
    if (within)
        return findIn(within, text);
    const Route *top = m_window ? navigator().top() : nullptr;
    if (QWidget *w = top ? findIn(top->view(), text) : nullptr)
        return w;
    return m_window ? findIn(m_window, text) : nullptr;
}

// A click at the widget's centre reaches it: what the window shows there is the widget, inside
// it, or the surface that holds it (not a view fading over it, nor a barrier).
static bool isReachable(const QWidget *w)
{
    QWidget *window = w->window();
    const QWidget *hit = window->childAt(w->mapTo(window, w->rect().center()));
    // The last case covers a caption that lets mouse events through: the hit is then the button
    // around it.
    return hit && (hit == w || w->isAncestorOf(hit) || hit->isAncestorOf(w));
}

bool TerminalFixture::click(const QString &text, const QWidget *within)
{
    // The search is repeated on each poll because a page may rebuild its widgets, and w keeps the
    // latest result. That result, not the outcome of the wait, decides what follows: true means
    // that a click was sent.
    const QWidget *w = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            w = find(text, within);
            return w && isReachable(w);
        },
        2000);
    if (!w) {
        qWarning().noquote()
            << QStringLiteral("TerminalFixture::click: nothing shows \"%1\"").arg(text);
        return false;
    }
    clickOn(w);
    return true;
}

void TerminalFixture::clickOn(const QWidget *widget)
{
    // Window coordinates are needed because the event goes to the window: an 80 by 30 widget at
    // (100, 50) has its centre at (39, 14) and is clicked at (139, 64).
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

bool TerminalFixture::waitForText(const QString &text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return find(text) != nullptr; }, timeoutMs);
}

bool TerminalFixture::waitForRoute(const QString &route, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return topRoute() == route; }, timeoutMs);
}

// timeoutMs applies to each of the three waits separately, so the whole login may take longer than
// that.
bool TerminalFixture::loginWithKeypad(const QString &code, int timeoutMs)
{
    if (!waitForRoute(QStringLiteral("/login/"), timeoutMs))
        return false;
    // The company list has arrived once its first company is chosen.
    if (!QTest::qWaitFor([] { return globalNotifier().selectedCompany.has_value(); }, timeoutMs))
        return false;
    const QWidget *page = topWidget();
    const QWidget *keypad
        = page ? page->findChild<QWidget *>(QStringLiteral("AppKeyboard")) : nullptr;
    // The search stays inside the keypad when there is one, so that the same digit shown elsewhere
    // on the page is not clicked.
    for (const QChar c : code) {
        if (!click(QString(c), keypad ? keypad : page))
            return false;
    }
    if (!click(QStringLiteral("Entrar")))
        return false;
    return waitForRoute(QStringLiteral("/home/"), timeoutMs);
}

QList<backoffice::RecordedRequest> TerminalFixture::requestsTo(
    const QString &method, const QString &path) const
{
    return m_backoffice.server().requestsTo(method, path);
}

QStringList TerminalFixture::requestLines() const
{
    QStringList lines;
    for (const backoffice::RecordedRequest &r : requests())
        lines << r.method + u' ' + r.path + (r.query.isEmpty() ? QString() : u'?' + r.query);
    return lines;
}

// A matching request recorded earlier satisfies this at once. Only the in-process server is asked,
// so with a backofficeUrl elsewhere its requests are not seen.
bool TerminalFixture::waitForRequest(
    const QString &method, const QString &path, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return !requestsTo(method, path).isEmpty(); }, timeoutMs);
}

// Blocks for up to 10 seconds without turning the event loop. A tool that fails to start gives an
// empty list, just as a file without entries would.
QStringList boxEntries(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral(VN_BINARY_DIR "/tools/boxdump/boxdump"),
        { QStringLiteral("--check"), file });
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// syncWait may turn the event loop, so the window can go on handling events during a read.
BoxValue TerminalFixture::read(Keys key) const
{
    return syncWait(Memory1::read(key));
}

std::optional<QString> TerminalFixture::read(ClientKeys key) const
{
    return syncWait(ClientMemory::read(key));
}

} // namespace vn::test
