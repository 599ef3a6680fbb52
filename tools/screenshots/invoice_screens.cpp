// The order page's screens: a free table, the same with pending items, and a table with items
// sent, each in the window as the tables page opens it.
#include "screens.h"

#include "app/bootstrap/main_window.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "shared/core/detach.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

using namespace std::chrono_literals;

namespace screenshots {

namespace {

enum class OrderScreen { Empty, Pending, Sent };

// The order page opened last.
QPointer<vn::InvoicePage> g_orderPage;

vn::OrderScreenInputs &orderInputs()
{
    return g_orderPage->inputs();
}

QCoro::Task<void> openOrderPage(OrderScreen which)
{
    // The demo's employee 3 (the service account is the demo supervisor's).
    co_await employeeSession(3);
    vn::globalNotifier().casasDecimaisQuantidade = 3;

    vn::TableModel slot = vn::TableModel::free(which == OrderScreen::Sent ? 7 : 4, vn::kTableType);
    if (which == OrderScreen::Sent) {
        slot.status = vn::TableStatus::busy;
        slot.invoice = vn::Orcamento { .id = 1002 };
    }
    g_orderPage = new vn::InvoicePage(slot, true);
    vn::kGlobalKeyNavigator()->openPage(g_orderPage, QStringLiteral("invoice"));
    co_await QCoro::sleepFor(1500ms);
    if (which == OrderScreen::Pending) {
        const vn::Adicional bacon { .id = 1,
            .unidadeId = 1,
            .valorUnitario = vn::Decimal(5),
            .descricao = QStringLiteral("BACON EXTRA") };
        vn::localProducts().addProduct(
            vn::Produto { .id = 201,
                .descricao = QStringLiteral("PRATO EXECUTIVO FRANGO GRELHADO"),
                .valorVenda = vn::Decimal::parse(u"32.90"),
                .unidadeId = 1 },
            vn::AdditionalQuantities { { bacon, vn::Decimal(1) } }, vn::Decimal(2));
        vn::localProducts().addProduct(vn::Produto { .id = 205,
                                           .descricao = QStringLiteral("QUEIJO COALHO (KG)"),
                                           .valorVenda = vn::Decimal::parse(u"39.90"),
                                           .unidadeId = 2 },
            std::nullopt, *vn::Decimal::parse(u"0,35"));
        vn::PendingItem withNote = vn::localProducts().productList().first();
        withNote.observation = QStringLiteral("sem cebola");
        vn::localProducts().updateItemByIndex(0, withNote);
        vn::invoiceProductNotifier().changeProductListTab(true);
        co_await QCoro::sleepFor(500ms);
    }
}

// The product side of the empty order page: the grid chosen by keys (its second product
// selected), and a product added whose dialog opens: the executive plate has additionals, the
// cheese is sold by the kilo and goes through the converter.
QCoro::Task<void> gridSelection()
{
    co_await openOrderPage(OrderScreen::Empty);
    orderInputs().productsFocus().requestFocus();
    vn::productSelectionNotifier().select(1);
    co_await QCoro::sleepFor(300ms);
}

QCoro::Task<void> addingProduct(qint64 id)
{
    co_await openOrderPage(OrderScreen::Empty);
    vn::detach(vn::InvoiceController::onAddProduct(&orderInputs(), {}, std::nullopt, id));
    co_await QCoro::sleepFor(1500ms);
}

} // namespace

QList<Screen> invoiceScreens(bool dark)
{
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const Installation installation { .configured = true, .dark = dark };
    return {
        { QStringLiteral("invoice-empty-") + theme, installation,
            [](vn::MainWindow *) {
                return openOrderPage(OrderScreen::Empty);
            } },
        { QStringLiteral("invoice-pending-") + theme, installation,
            [](vn::MainWindow *) {
                return openOrderPage(OrderScreen::Pending);
            } },
        { QStringLiteral("invoice-sent-") + theme, installation,
            [](vn::MainWindow *) {
                return openOrderPage(OrderScreen::Sent);
            } },
        { QStringLiteral("invoice-grid-selection-") + theme, installation,
            [](vn::MainWindow *) {
                return gridSelection();
            } },
        { QStringLiteral("invoice-additionals-") + theme, installation,
            [](vn::MainWindow *) {
                return addingProduct(201);
            } },
        { QStringLiteral("invoice-converter-") + theme, installation,
            [](vn::MainWindow *) {
                return addingProduct(205);
            } },
    };
}

} // namespace screenshots
