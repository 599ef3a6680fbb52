#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

class QApplication;

namespace vn {

class MainWindow;
struct InstallationSettings;

struct StartupOptions
{
    // Folder of the local store's box files; empty: the application-support folder.
    QString storeFolder {};
    // Awaited once the first page's requests are under way and before any widget is built (the
    // program waits there for its fonts); none when the caller has loaded them already.
    std::function<QCoro::Task<void>()> beforeWidgets {};
};

// The application runner: opens the local store, registers the product-group record adapter,
// runs AppBinds::initialize, starts the first page's requests (prefetchRoute), awaits
// `beforeWidgets`, restores the theme from Keys.isDarkThemeMode (absent: light), builds the main
// window around AppWidget (which opens "/login/" when the terminal is configured, else
// "/initial/") and starts the window set-up without waiting for it. Yields the window, which is
// also mainWindow() from then on. A failure (the store cannot be opened, a theme value that is not
// a boolean) reaches the caller before any window exists.
QCoro::Task<MainWindow *> runApplication(StartupOptions options = {});

// What a start-up message page says: its message and the detail under it.
struct StartupMessage
{
    QString message;
    QString detail;
};

// The page shown before the terminal when the installation settings file has faults: what they
// are; "OK" goes on with the defaults.
StartupMessage installationNotice(const InstallationSettings &settings);

// The page shown when start-up failed (the store cannot be opened, a stored value of the wrong
// type): the failure, and for a store failure the store's folder; "OK" ends the process.
StartupMessage startupFailureMessage(std::exception_ptr failure);

// The window that the last runApplication() built, while it exists.
MainWindow *mainWindow();

// The key of the single-instance guard: "vatro-nesto", or VN_INSTANCE_KEY when that is set (tests
// and tools that run a terminal beside another one of the same user).
QString instanceKey();

// Everything main does once the application object exists, in this order: the fonts start
// loading on a thread of their own, then identity, pt_BR locale, the single-instance guard; a
// second instance asks the first to come to the front and shows only SecondInstanceMessageApp once
// the fonts are in; the first clears the preview files a former run left, shows the faults of the
// installation settings file (installationNotice) until "OK", starts the error tracking with its
// connection string from the installation settings and runs the application runner in it, which
// waits for the fonts before its first widget. A failed start-up shows startupFailureMessage.
// Runs the event loop and returns the exit code: 0 when the window was closed (or "OK" pressed on
// a second instance), 1 when start-up failed and its page was accepted.
int runTerminal(QApplication &app);

} // namespace vn
