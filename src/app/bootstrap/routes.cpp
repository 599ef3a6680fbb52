/*
 * Maps route texts to functions that build a new page at each call, and hands the invoice module's
 * page, panel and two order actions to the order slot. Both happen once, in the initialiser of a
 * static local that runs at the first call of routes(); later calls return the same table.
 * Prefetching is separate and does not touch the table.
 */
#include "app/bootstrap/routes.h"

#include "app/core/navigation/vpages.h"
#include "app/data/slot/order_module.h"
#include "app/modules/cashdesk/cashdesk_page.h"
#include "app/modules/configuration/configuration_page.h"
#include "app/modules/home/home_page.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app/modules/login/login_page.h"
#include "app/modules/test/test_page.h"

namespace vn {

const QHash<QString, vn::PageBuilder> &routes()
{
    static const QHash<QString, vn::PageBuilder> table = [] {
        QHash<QString, vn::PageBuilder> t;
        t.insert(Router::route(Vpages::configuration), [] { return new ConfigurationPage; });
        t.insert(Router::route(Vpages::initial), [] { return new InitialPage; });
        t.insert(Router::route(Vpages::login), [] { return new LoginPage; });
        t.insert(Router::route(Vpages::home), [] { return new HomePage; });
        t.insert(Router::route(Vpages::cashDesk), [] { return new CashDeskPage; });
        t.insert(Router::route(Vpages::test), [] { return new TestPage; });
        // A side effect of building the table: the order module is set only once routes() has been
        // called. The two widget builders return a new object at each call, while the two actions
        // take their slot by value and move it on.
        setOrderModule({
            .page = [](const TableModel &slot, bool padded) -> QWidget * {
                return new InvoicePage(slot, padded);
            },
            .panel = [](const TableModel &slot, bool historyOnly, QWidget *parent) -> QWidget * {
                return new TableInfosSection(slot, historyOnly, parent);
            },
            .reopen = [](TableModel slot) { return InvoiceController::onReopen(std::move(slot)); },
            .createOrder
            = [](TableModel slot) { return InvoiceRepository::createInvoice(std::move(slot)); },
        });
        return t;
    }();
    return table;
}

void prefetchRoute(const QString &route)
{
    // The route text comes from the same Router::route() call that made the table's key, so the
    // two cannot drift apart.
    if (route == Router::route(Vpages::login))
        LoginPage::prefetch();
}

} // namespace vn
