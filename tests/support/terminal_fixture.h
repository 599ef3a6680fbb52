#pragma once

// The whole terminal as a person meets it, for end-to-end tests: the real start-up path (the
// application runner main uses) and the real main window in the test's QApplication, on a
// temporary store folder, against the demo back-office on 127.0.0.1 (a free port), with the demo
// installation settings (supervisor "supervisor" / "1234") given through the environment.
//
//     vn::test::TerminalFixture terminal;              // one per test program (or per test)
//     terminal.start(vn::test::Installation::Configured);   // opens on the login page
//     QVERIFY(terminal.loginWithKeypad(u"1111"_s));   // keypad clicks, "Entrar", home page
//     QVERIFY(terminal.click(u"Mesas"_s));             // the widget showing that text
//     terminal.type(u"12"_s);                          // into the focused field
//     terminal.press(Qt::Key_Return);                  // on the focused widget
//     QVERIFY(terminal.waitForText(u"Ocupada"_s));
//     QCOMPARE(terminal.requestsTo(u"POST"_s, u"/vendas/venda"_s).size(), 1);
//     terminal.stop();                                 // or let the destructor do it
//
// Installation::Empty starts on the first-start dialog; Installation::Configured on the login
// page (server address, database "vatro_demo" and the supervisor's login stored). Clicks go
// through the window at the widget's centre, so hit-testing, barriers and focus are the real
// ones. Searches look into the top route first (the dialog on top, or the page), then the window.

#include "backoffice/server.h"
#include "shared/store/box_value.h"
#include "support/backoffice_fixture.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QWidget;

namespace vn {
class MainWindow;
class Navigator;
enum class Keys;
enum class ClientKeys;
} // namespace vn

namespace vn::test {

enum class Installation {
    Empty, // a fresh store: the first-start dialog
    Configured, // the server, database and supervisor login stored: the login page
};

struct TerminalOptions
{
    backoffice::Options backoffice {};
    bool dark = false; // Keys.isDarkThemeMode stored before start-up
    // A back-office running elsewhere ("http://127.0.0.1:port"), which start() neither resets nor
    // starts; the in-process one then stays idle.
    QString backofficeUrl {};
};

class TerminalFixture
{
public:
    explicit TerminalFixture(TerminalOptions options = {});
    ~TerminalFixture();

    BackofficeFixture &backoffice() { return m_backoffice; }
    backoffice::Server &server() { return m_backoffice.server(); }
    QString baseUrl() const
    {
        return m_options.backofficeUrl.isEmpty() ? m_backoffice.baseUrl() : m_options.backofficeUrl;
    }
    quint16 port() const;

    // Stops a running terminal, resets the back-office to seed data, prepares a new store folder
    // as asked and runs the start-up until the window is set up and active. False (with a warning)
    // when the window did not come up.
    bool start(Installation installation = Installation::Configured);
    // Runs the start-up again on the same store folder, as the next launch of the program does.
    bool restart();
    // Closes the window and the store; the store folder stays until the next start().
    void stop();
    bool isRunning() const;

    MainWindow *window() const;
    Navigator &navigator() const;
    // The name of the top route ("/login/", or a dialog's name); empty when none.
    QString topRoute() const;
    // The top route's page or dialog panel.
    QWidget *topWidget() const;
    QString storeFolder() const { return m_store ? m_store->path() : QString(); }

    // --- What a person does ---
    // Types text into the focused widget, key by key.
    void type(const QString &text);
    // Presses and releases a key, sent through the window to the focused widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The visible widget showing `text` (its accessible name, its caption or its label text),
    // inside `within` or else the top route and then the window; null when there is none.
    QWidget *find(const QString &text, const QWidget *within = nullptr) const;
    // Clicks the middle of the widget found by find(); false when there is none.
    bool click(const QString &text, const QWidget *within = nullptr);
    void clickOn(const QWidget *widget);
    // Waits until a visible widget shows `text` (exactly); false after `timeoutMs`.
    bool waitForText(const QString &text, int timeoutMs = 5000) const;
    // Waits until the top route is `route` ("/home/").
    bool waitForRoute(const QString &route, int timeoutMs = 5000) const;
    // On the login page: clicks the keypad keys of `code`, then "Entrar", and waits for the home
    // page.
    bool loginWithKeypad(const QString &code, int timeoutMs = 5000);

    // --- What the back-office saw ---
    QList<backoffice::RecordedRequest> requests() const { return m_backoffice.server().requests(); }
    QList<backoffice::RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    // "METHOD /path?query" of every request, in order.
    QStringList requestLines() const;
    bool waitForRequest(const QString &method, const QString &path, int timeoutMs = 5000) const;

    // --- The store, read while the terminal runs ---
    BoxValue read(Keys key) const;
    std::optional<QString> read(ClientKeys key) const;

private:
    bool launch();

    mutable BackofficeFixture m_backoffice;
    TerminalOptions m_options;
    QTemporaryDir m_home; // working folder (hot-key file), secret key file, installation file
    QTemporaryDir *m_store = nullptr; // see folderUntilExit()
    QPointer<MainWindow> m_window;
    QString m_previousFolder;
};

// The live entries of a box file, one JSON line each, as tools/boxdump prints them (read only).
QStringList boxEntries(const QString &file);

} // namespace vn::test
