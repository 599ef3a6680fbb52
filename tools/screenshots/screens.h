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

// Every screen, in the order they are taken. Add a screen here.
QList<Screen> screens();

// The order page's screens in one theme (invoice_screens.cpp).
QList<Screen> invoiceScreens(bool dark);

// The tables and cards tabs and the history in one theme (tables_screens.cpp).
QList<Screen> tablesScreens(bool dark);

} // namespace screenshots
