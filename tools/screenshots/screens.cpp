#include "screens.h"

#include "app/bootstrap/main_window.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/vpages.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/modules/configuration/components/configuration_hot_keys_section.h"
#include "app/modules/configuration/components/reports_section.h"
#include "app/modules/configuration/configuration_page.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/home/home_page.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/components/reimpress_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/login/login_page.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/core/detach.h"
#include "shared/data/client_memory.h"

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

QWidget *topPage()
{
    vn::Navigator *navigator = vn::kGlobalKeyNavigator();
    return navigator && navigator->top() ? navigator->top()->widget() : nullptr;
}

// The login page once its companies arrived, a code typed and "Entrar" pressed.
QCoro::Task<bool> typeCode(QString code)
{
    co_await QCoro::sleepFor(800ms);
    auto *page = qobject_cast<vn::LoginPage *>(topPage());
    if (!page)
        co_return false;
    page->loginController()->textController()->setText(code);
    vn::detach(page->loginController()->doLogin(code));
    co_await QCoro::sleepFor(1500ms);
    co_return true;
}

// A code the back-office does not know: the error under the field.
QCoro::Task<void> loginError(vn::MainWindow *)
{
    const QString unknown = QStringLiteral("9999");
    co_await typeCode(unknown);
}

// JOÃO logged in, the home page on `tab` (its tables tab is the server's start tab).
std::function<QCoro::Task<void>(vn::MainWindow *)> homeTab(int tab)
{
    return [tab](vn::MainWindow *) -> QCoro::Task<void> {
        const QString joao = QStringLiteral("1111");
        if (!co_await typeCode(joao))
            co_return;
        auto *home = qobject_cast<vn::HomePage *>(topPage());
        if (!home)
            co_return;
        if (tab == vn::HomePage::kCardsTab)
            vn::detach(home->onCardsPressed());
        else if (tab == vn::HomePage::kCounterTab)
            vn::detach(home->onCounterPressed());
        co_await QCoro::sleepFor(1500ms);
    };
}

// JOÃO's cash-desk movements.
QCoro::Task<void> cashDesk(vn::MainWindow *)
{
    const QString joao = QStringLiteral("1111");
    if (!co_await typeCode(joao))
        co_return;
    vn::kGlobalKeyNavigator()->replaceAllNamed(vn::Router::route(vn::Vpages::cashDesk));
    co_await QCoro::sleepFor(1000ms);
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
            : section == 2             ? drawer->balanceSection()
                                       : static_cast<QWidget *>(drawer->reportsSection());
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

// What a login leaves for the order screens: the hot keys and the fiscal settings.
QCoro::Task<void> orderSession()
{
    // The demo supervisor's account again: a token request made before the screen may have
    // replaced the stored one.
    co_await vn::ClientMemory::write(vn::ClientKeys::usuario, QStringLiteral("supervisor"));
    co_await vn::ClientMemory::write(vn::ClientKeys::senha, QStringLiteral("1234"));
    co_await vn::ClientMemory::write(vn::ClientKeys::conta, QStringLiteral("vatro_demo"));
    vn::globalNotifier().keyboardKeys = vn::GlobalNotifier::keyboardKeysDefault();
    co_await vn::Memory1::write(vn::Keys::habilitarEmissaoNFCe, true);
    co_await vn::Memory1::write(vn::Keys::companyId, 1);
}

// The order page of a demo table as the tables page opens it, once its order is loaded.
QCoro::Task<std::optional<vn::TableModel>> tablePage(qint64 number)
{
    co_await orderSession();
    vn::kGlobalKeyNavigator()->openPage(
        new vn::InvoicePage(vn::TableModel::free(number, vn::kTableType), true),
        QStringLiteral("invoice"));
    co_await QCoro::sleepFor(2000ms);
    co_return vn::generalInvoiceNotifier().table();
}

// The NFC-e dialog after the billing of the demo's order 1005 (a customer with a CPF and an
// address), over the order page of its table.
std::function<QCoro::Task<void>(vn::MainWindow *)> nfceDialog(bool required)
{
    return [required](vn::MainWindow *) -> QCoro::Task<void> {
        co_await tablePage(9);
        const QList<vn::Orcamento> found = co_await vn::InvoiceRepository::getOpenInvoices(
            true, QString(), QString(), QStringLiteral("1005"));
        if (!found.isEmpty()) {
            vn::NfceDialogOptions options { .requiresEmission = required };
            vn::detach(vn::onNFCEDialog(found.first(), options));
        }
        co_await QCoro::sleepFor(1500ms);
    };
}

// The printing menu of the demo's table 7.
QCoro::Task<void> printingMenu(vn::MainWindow *)
{
    const std::optional<vn::TableModel> table = co_await tablePage(7);
    vn::detach(vn::InvoiceController::onReport(vn::invoiceContext(), table));
    co_await QCoro::sleepFor(1500ms);
}

// The production reprint of the demo's table 7, its first item raised by one.
QCoro::Task<void> reprintDialog(vn::MainWindow *)
{
    const std::optional<vn::TableModel> table = co_await tablePage(7);
    vn::detach(vn::onReimpressDialog(table));
    co_await QCoro::sleepFor(1500ms);
    auto *content = vn::kGlobalKeyNavigator()->findChild<vn::ReimpressDialogContent *>();
    if (content && !content->items().isEmpty())
        content->plus(0);
    co_await QCoro::sleepFor(200ms);
}

// The item transfer of the demo's table 7 to the free table 8, its first item raised by one.
QCoro::Task<void> transferDialog(vn::MainWindow *)
{
    const std::optional<vn::TableModel> table = co_await tablePage(7);
    if (table)
        vn::detach(vn::InvoiceController::onItemTransfer(*table));
    co_await QCoro::sleepFor(1500ms);
    if (auto *content = vn::kGlobalKeyNavigator()->findChild<vn::ItemTransferDialogContent *>()) {
        content->setDestination(vn::TableModel::free(8, vn::kTableType));
        if (content->itemCount() > 0)
            content->plus(0);
    }
    co_await QCoro::sleepFor(200ms);
}

// The parked counter orders of the day, from a fresh counter sale.
QCoro::Task<void> parkedList(vn::MainWindow *)
{
    co_await orderSession();
    co_await vn::Memory1::remove(vn::Keys::currentFastCashId);
    vn::kGlobalKeyNavigator()->openPage(
        new vn::InvoicePage(vn::TableModel::freshCounterSale(), true), QStringLiteral("invoice"));
    co_await QCoro::sleepFor(1500ms);
    vn::detach(vn::InvoiceController::onOpenInvoices(
        vn::invoiceContext(), vn::TableModel::freshCounterSale()));
    co_await QCoro::sleepFor(1500ms);
}

} // namespace

QCoro::Task<void> employeeSession(qint64 employeeId)
{
    co_await orderSession();
    co_await vn::Memory1::write(vn::Keys::employeeId, employeeId);
    co_await vn::Memory1::write(vn::Keys::employeeIdAccountId, qint64(1));
}

QList<Screen> screens()
{
    QList<Screen> list;
    for (const bool dark : { false, true }) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        list.append(
            { QStringLiteral("initial-") + theme, { .configured = false, .dark = dark }, {} });
        list.append({ QStringLiteral("login-") + theme, { .configured = true, .dark = dark }, {} });
        const Installation configured { .configured = true, .dark = dark };
        list.append({ QStringLiteral("login-error-") + theme, configured, loginError });
        list.append({ QStringLiteral("home-tables-") + theme, configured,
            homeTab(vn::HomePage::kTablesTab) });
        list.append({ QStringLiteral("home-cards-") + theme, configured,
            homeTab(vn::HomePage::kCardsTab) });
        list.append({ QStringLiteral("home-counter-") + theme, configured,
            homeTab(vn::HomePage::kCounterTab) });
        list.append({ QStringLiteral("cash-desk-") + theme, configured, cashDesk });
        list.append(
            { QStringLiteral("settings-drawer-reports-") + theme, configured, settingsDrawer(3) });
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
        list.append({ QStringLiteral("nfce-dialog-") + theme, configured, nfceDialog(false) });
        list.append(
            { QStringLiteral("nfce-dialog-required-") + theme, configured, nfceDialog(true) });
        list.append({ QStringLiteral("printing-menu-") + theme, configured, printingMenu });
        list.append({ QStringLiteral("reprint-dialog-") + theme, configured, reprintDialog });
        list.append({ QStringLiteral("transfer-dialog-") + theme, configured, transferDialog });
        list.append({ QStringLiteral("parked-orders-") + theme, configured, parkedList });
        list.append({ QStringLiteral("close-confirmation-") + theme,
            { .configured = true, .dark = dark }, requestClose });
        list.append(invoiceScreens(dark));
        list.append(tablesScreens(dark));
        list.append(checkoutScreens(dark));
    }
    return list;
}

} // namespace screenshots
