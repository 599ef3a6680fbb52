#include "screens.h"

#include "app/core/startup/main_window.h"

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace screenshots {

namespace {

// Asks the window to close: the close guard's confirmation opens.
QCoro::Task<void> requestClose(vn::MainWindow *window)
{
    window->close();
    co_await QCoro::sleepFor(300ms);
}

} // namespace

QList<Screen> screens()
{
    QList<Screen> list;
    for (const bool dark : { false, true }) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        list.append(
            { QStringLiteral("initial-") + theme, { .configured = false, .dark = dark }, {} });
        list.append({ QStringLiteral("login-") + theme, { .configured = true, .dark = dark }, {} });
        list.append({ QStringLiteral("close-confirmation-") + theme,
            { .configured = true, .dark = dark }, requestClose });
    }
    return list;
}

} // namespace screenshots
