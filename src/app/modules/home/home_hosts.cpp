#include "app/modules/home/home_hosts.h"

#include "app/modules/card/repository/card_repository.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "app/modules/tables/repository/tables_respository.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vn {

namespace {

// Stands in for a tab whose page is not part of the terminal yet.
QWidget *pendingPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(name, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

} // namespace

QWidget *HomeHosts::tablesPage()
{
    return pendingPage(QStringLiteral("TablesPage"));
}

QWidget *HomeHosts::cardsPage()
{
    return pendingPage(QStringLiteral("CardPage"));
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
    return !localProducts().productList.isEmpty();
}

void HomeHosts::clearPendingItems()
{
    localProducts().clearProductList();
}

bool HomeHosts::isTablesJoinActive()
{
    return joinTableNotifier().mainTable.has_value();
}

bool HomeHosts::isCardsJoinActive()
{
    return cardJoinTableNotifier().mainTable.has_value();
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
