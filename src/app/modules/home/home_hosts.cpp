#include "app/modules/home/home_hosts.h"

#include "app/core/utils/end_point.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/models/table_notifiers.h"

#include <QLabel>
#include <QSet>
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

// The open orders of one kind, counted once per slot number.
QCoro::Task<int> openOrders(int kind)
{
    const QString path = QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=")
        + QString::number(kind) + QStringLiteral("&Sort=id:asc&Top=99999")
        + (kind == kTableType ? QStringLiteral("&Skip=0") : QString());
    static const VRequestOptions<Orcamento> options { .fromJson = &Orcamento::fromJson };
    const QList<Orcamento> orders = co_await EndPoint(path).get<Orcamento>(options);
    QSet<QString> numbers;
    for (const Orcamento &order : orders)
        numbers.insert(order.numeroMesa.value_or(QString::number(order.id.value_or(0))));
    co_return int(numbers.size());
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
    return openOrders(kTableType);
}

QCoro::Task<int> HomeHosts::openCardsNumber()
{
    return openOrders(kCardType);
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
