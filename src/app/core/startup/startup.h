#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QApplication;

namespace vn {

class MainWindow;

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

// The window that the last runApplication() built, while it exists.
MainWindow *mainWindow();

// The key of the single-instance guard: "vatro-nesto", or VN_INSTANCE_KEY when that is set (tests
// and tools that run a terminal beside another one of the same user).
QString instanceKey();

// Everything main does once the application object exists, in this order: the fonts start
// loading on a thread of their own, then identity, pt_BR locale, the single-instance guard; a
// second instance asks the first to come to the front and shows only SecondInstanceMessageApp once
// the fonts are in; the first starts the error tracking with its connection string from the
// installation settings and runs the application runner in it, which waits for the fonts before
// its first widget. Runs the event loop and returns the exit code: 0 when the window was closed
// (or "OK" pressed on a second instance), 1 when start-up failed.
int runTerminal(QApplication &app);

} // namespace vn
