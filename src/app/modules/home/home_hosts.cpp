/*
 * Hands each of the home page's requests on to the tables, cards, invoice or configuration module
 * and keeps no state of its own. Both grid builders first install the callback that tells number
 * fields whether the settings drawer is open. The three page builders return a new widget without
 * a parent, so the caller has to place it in a widget tree that will own it.
 */
#include "app/modules/home/home_hosts.h"

#include "app/modules/card/card_page.h"
#include "app/modules/card/repository/card_repository.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/home/home_page.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/components/search_focus_keeper.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "app/modules/tables/repository/tables_respository.h"
#include "app/modules/tables/tables_page.h"

namespace vn {

namespace {

// The number fields of the tables and cards tabs leave the focus alone while the home page's
// settings drawer is open over them.
void watchSettingsDrawer()
{
    // The home page is looked up when the callback runs and is not captured here, so after that
    // page is destroyed the answer is false and no dangling pointer is read.
    SearchFocusKeeper::drawerOpen() = [] {
        const HomePage *home = homeScaffoldKey();
        return home && home->isEndDrawerOpen();
    };
}

} // namespace

QWidget *HomeHosts::tablesPage()
{
    watchSettingsDrawer();
    return new TablesPage(false);
}

QWidget *HomeHosts::cardsPage()
{
    watchSettingsDrawer();
    return new CardPage;
}

QWidget *HomeHosts::counterPage()
{
    return new InvoicePage(TableModel::freshCounterSale(), false);
}

QCoro::Task<void> HomeHosts::showSettingsDrawer()
{
    return showConfigurationsDrawer();
}

QCoro::Task<int> HomeHosts::openTablesNumber()
{
    return TablesRespository::getOpenTablesNumber();
}

QCoro::Task<int> HomeHosts::openCardsNumber()
{
    return CardRepository::getOpenCardsNumber();
}

bool HomeHosts::hasPendingItems()
{
    return !localProducts().productList().isEmpty();
}

void HomeHosts::clearPendingItems()
{
    localProducts().clearProductList();
}

bool HomeHosts::isTablesJoinActive()
{
    // A join counts as active from the moment its main table is chosen.
    return joinTableNotifier().mainTable().has_value();
}

bool HomeHosts::isCardsJoinActive()
{
    return cardJoinTableNotifier().mainTable().has_value();
}

void HomeHosts::clearTablesJoin()
{
    joinTableNotifier().clearState();
}

void HomeHosts::clearCardsJoin()
{
    cardJoinTableNotifier().clearState();
}

} // namespace vn
