#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace vn {
class MainWindow;
}

namespace screenshots {

// What the local store holds when the terminal starts for a screen.
struct Installation
{
    bool configured = false; // a server address and Keys.configured
    bool dark = false; // Keys.isDarkThemeMode
};

// One picture: the terminal started on `installation`, then `drive` brings it to the screen
// (nothing: the first page as it opens). The picture is saved as <name>.png.
struct Screen
{
    QString name;
    Installation installation;
    std::function<QCoro::Task<void>(vn::MainWindow *)> drive;
};

// The session of the demo's employee `employeeId` in company 1 (account 1), as a login leaves it,
// with the default hot keys, over the demo supervisor's service account.
QCoro::Task<void> employeeSession(qint64 employeeId);

// Every screen, in the order they are taken. Add a screen here.
QList<Screen> screens();

// The order page's screens in one theme (invoice_screens.cpp).
QList<Screen> invoiceScreens(bool dark);

// The tables and cards tabs and the history in one theme (tables_screens.cpp).
QList<Screen> tablesScreens(bool dark);

// The checkout's screens in one theme (checkout_screens.cpp).
QList<Screen> checkoutScreens(bool dark);

} // namespace screenshots
