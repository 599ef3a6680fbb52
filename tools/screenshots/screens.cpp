#include "screens.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/startup/main_window.h"
#include "app/modules/configuration/components/configuration_hot_keys_section.h"
#include "app/modules/configuration/configuration_page.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "shared/core/detach.h"

#include <QCoro/QCoroTimer>
#include <QScrollArea>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace screenshots {

namespace {

// Asks the window to close: the close guard's confirmation opens.
QCoro::Task<void> requestClose(vn::MainWindow *window)
{
    window->close();
    co_await QCoro::sleepFor(300ms);
}

// The settings drawer over the window, its body scrolled to `section` (0: the top).
std::function<QCoro::Task<void>(vn::MainWindow *)> settingsDrawer(int section)
{
    return [section](vn::MainWindow *) -> QCoro::Task<void> {
        vn::detach(vn::showConfigurationsDrawer());
        co_await QCoro::sleepFor(600ms); // the stored values and the reports arrive
        auto *drawer
            = qobject_cast<vn::ConfigurationsDrawer *>(vn::kGlobalKeyNavigator()->top()->widget());
        if (!drawer || section == 0)
            co_return;
        QWidget *target = section == 1 ? static_cast<QWidget *>(drawer->hotKeysSection())
                                       : drawer->balanceSection();
        drawer->bodyScroll()->verticalScrollBar()->setValue(target->y());
        co_await QCoro::sleepFor(100ms);
    };
}

// The settings page on one of its rail's destinations.
std::function<QCoro::Task<void>(vn::MainWindow *)> settingsPage(int tab)
{
    return [tab](vn::MainWindow *) -> QCoro::Task<void> {
        vn::Navigator *navigator = vn::kGlobalKeyNavigator();
        navigator->replaceAllNamed(QStringLiteral("/configuration/"));
        if (auto *page = qobject_cast<vn::ConfigurationPage *>(navigator->top()->widget()))
            page->select(tab);
        co_await QCoro::sleepFor(400ms);
    };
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
        const Installation configured { .configured = true, .dark = dark };
        list.append({ QStringLiteral("settings-drawer-") + theme, configured, settingsDrawer(0) });
        list.append(
            { QStringLiteral("settings-drawer-hot-keys-") + theme, configured, settingsDrawer(1) });
        list.append(
            { QStringLiteral("settings-drawer-scale-") + theme, configured, settingsDrawer(2) });
        list.append(
            { QStringLiteral("settings-page-general-") + theme, configured, settingsPage(0) });
        list.append(
            { QStringLiteral("settings-page-hot-keys-") + theme, configured, settingsPage(1) });
        list.append(
            { QStringLiteral("settings-page-scale-") + theme, configured, settingsPage(2) });
        list.append({ QStringLiteral("close-confirmation-") + theme,
            { .configured = true, .dark = dark }, requestClose });
        list.append(invoiceScreens(dark));
    }
    return list;
}

} // namespace screenshots
