/*
 * Shows the open counter orders in a grid, narrowed by number, period and the billed filter, and
 * closes its route with the order chosen. Each filter change leads to reload(), which passes the
 * grid a fresh query built from the current filters. A tap on a tile and a submitted number both
 * end in select(), which asks before dropping unconfirmed products. The steps that wait are
 * coroutines, so m_lookingUp and m_selecting keep a second request from overlapping the first, and
 * a QPointer tells whether the widget outlived the wait.
 */
#include "app/modules/invoice/components/open_invoices_selection.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/global_widgets/date_filter.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/slot_search_bar.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "shared/core/detach.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vn {

namespace {

constexpr auto kFocusDelay = std::chrono::milliseconds(300);
constexpr int kGap = 20;
constexpr qreal kTileWidth = 270;
constexpr qreal kTileHeight = 100;
constexpr qreal kSpacing = 10;
constexpr int kMinColumns = 3;
constexpr int kRowHeight = 50;

// The box is returned without a parent, so whoever calls this has to take ownership of it.
QWidget *nothingFound()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("noCounterOrder"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(new AppTextAtom({ .text = QStringLiteral("Nenhum balcão encontrado"),
                                          .fontSize = 16,
                                          .textAlign = Qt::AlignHCenter },
                          box),
        0, Qt::AlignCenter);
    return box;
}

// The arguments are taken by value because the coroutine can outlast the caller's temporaries. The
// final date comes before the initial one, and as both are plain strings a swap would still
// compile.
QCoro::Task<QList<TableModel>> counterOrders(
    bool showBilled, QString finalDate, QString initialDate, std::optional<QString> id)
{
    const QList<Orcamento> orders
        = co_await InvoiceRepository::getOpenInvoices(showBilled, finalDate, initialDate, id);
    QList<TableModel> tiles;
    tiles.reserve(orders.size());
    // The newest first: the reply lists them oldest first.
    for (auto it = orders.crbegin(); it != orders.crend(); ++it)
        tiles.append(OpenInvoicesSelection::slotOf(*it));
    co_return tiles;
}

} // namespace

OpenInvoicesSelection::OpenInvoicesSelection(QWidget *parent)
    : OpenInvoicesSelection(Params {}, parent)
{ }

OpenInvoicesSelection::OpenInvoicesSelection(Params params, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openInvoicesSelection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new SlotSearchBar({ .label = QStringLiteral("Número balcão"),
                                     .onChanged = [this] { reload(); },
                                     .onSubmitted = [this] { detach(resumeTyped()); },
                                     .now = std::move(params.now),
                                     .debounceMilliseconds = params.debounceMilliseconds,
                                     .focusDelay = kFocusDelay,
                                     .gap = kGap,
                                     .pickerStretch = 2,
                                     .focusAfterPeriod = true },
        this);
    numberField()->setObjectName(QStringLiteral("counterNumberField"));
    numberField()->setFixedHeight(kRowHeight);
    datePicker()->setFixedHeight(kRowHeight);
    m_billed = new AppTextButtonIconAtom({ .label = QStringLiteral("Faturados"),
                                             .onTap =
                                                 [this] {
                                                     toggleBilled();
                                                 } },
        m_search);
    m_billed->setObjectName(QStringLiteral("billedFilter"));
    m_billed->setFixedHeight(kRowHeight);
    m_search->addTrailing(m_billed);
    column->addWidget(m_search);
    column->addSpacing(kGap);

    m_grid = new SlotsGrid({ .spacing = kSpacing,
                               .label = QStringLiteral("Balcão"),
                               .showLock = false,
                               .showCustomerName = true,
                               .onTap =
                                   [this](const TableModel &slot) {
                                       // A tile that carries no order does nothing when tapped.
                                       if (slot.invoice)
                                           detach(select(*slot.invoice));
                                   },
                               .geometry =
                                   [](qreal width) {
                                       GridGeometry g;
                                       g.columns = columnsFor(width);
                                       // The gaps between columns are taken off before dividing:
                                       // 1100 wide gives 4 columns and (1100 - 30) / 4 = 267.5 per
                                       // tile. The floor of 0 keeps a widget narrower than its
                                       // gaps from getting a negative tile width.
                                       g.tileWidth = qMax<qreal>(
                                           0, (width - kSpacing * (g.columns - 1)) / g.columns);
                                       g.tileHeight = kTileHeight;
                                       return g;
                                   },
                               .errorView = &nothingFound },
        this);
    column->addWidget(m_grid, 1);
    // The first load comes last because reload() reads the filters from m_search and writes to
    // m_grid, so both must exist.
    reload();
}

OpenInvoicesSelection::~OpenInvoicesSelection() = default;

std::optional<QString> OpenInvoicesSelection::numberFilter() const
{
    return m_search->numberFilter();
}

QDateTime OpenInvoicesSelection::start() const
{
    return m_search->start();
}

QDateTime OpenInvoicesSelection::end() const
{
    return m_search->end();
}

AppTextfieldAtom *OpenInvoicesSelection::numberField() const
{
    return m_search->numberField();
}

AppDatePicker *OpenInvoicesSelection::datePicker() const
{
    return m_search->datePicker();
}

// Counts how many whole tile widths fit, leaving the spacing out, so kTileWidth is a target and
// not a minimum: 1100 gives 4, while 600 would give 2 and is raised to 3.
int OpenInvoicesSelection::columnsFor(qreal width)
{
    return std::max(int(std::floor(width / kTileWidth)), kMinColumns);
}

TableModel OpenInvoicesSelection::slotOf(const Orcamento &order)
{
    TableModel slot;
    slot.invoice = order;
    slot.status = parkedInvoiceStatus(order);
    slot.number = order.id.value_or(0);
    slot.invoiceType = order.tipoPedido;
    slot.total = order.valorLiquido.value_or(Decimal());
    return slot;
}

// Drops the time of day, so the period sent to the repository is made of whole days.
QString OpenInvoicesSelection::dayText(const QDateTime &dateTime)
{
    return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

void OpenInvoicesSelection::reload()
{
    m_grid->load(counterOrders(m_showBilled, dayText(end()), dayText(start()), numberFilter()));
}

void OpenInvoicesSelection::toggleBilled()
{
    // Flipped before reload(), which reads the flag for its query. The button takes its look from
    // the same flag, so it matches the list requested.
    m_showBilled = !m_showBilled;
    m_billed->setLook(m_showBilled);
    reload();
    m_search->focusNumber();
}

// Opens the order whose number was typed, from the loaded list when that list was filtered by this
// very text, otherwise through a query of its own. Empty or non-numeric text is ignored, as is a
// submit while a lookup or a choice is still running.
QCoro::Task<void> OpenInvoicesSelection::resumeTyped()
{
    bool isNumber = false;
    const qint64 number = m_search->text().toLongLong(&isNumber);
    if (!isNumber || m_lookingUp || m_selecting)
        co_return;
    const auto typed = [number](const TableModel &slot) {
        // Compares the order's own id, so an order without one never matches, even though its tile
        // shows 0.
        return slot.invoice && slot.invoice->id == number;
    };
    // The list already answers the number typed: its order. Otherwise the order is asked for now.
    if (numberFilter() == m_search->text() && !m_search->isSettling() && !m_grid->isLoading()) {
        // A settled list without the number is taken as the final answer, and no second query is
        // sent. select() receives its own copy of the order, so the grid's list may change while
        // the question is open.
        const QList<TableModel> &listed = m_grid->slotList();
        const auto found = std::find_if(listed.cbegin(), listed.cend(), typed);
        if (found != listed.cend())
            co_await select(*found->invoice);
        co_return;
    }
    // The widget can be destroyed during the wait, so after it members are reached only through
    // self, once that has been checked.
    QPointer<OpenInvoicesSelection> self(this);
    m_lookingUp = true;
    QList<TableModel> found;
    try {
        // The parsed number is sent instead of the raw text, so "042" is asked for as "42".
        found = co_await counterOrders(
            m_showBilled, dayText(end()), dayText(start()), QString::number(number));
    } catch (const Error &e) {
        // A failed lookup is only logged. The list stays empty, so the code below still releases
        // m_lookingUp and then selects nothing.
        qDebug().noquote() << QStringLiteral("[OpenInvoicesSelection]>> ") + e.text();
    }
    if (!self)
        co_return;
    self->m_lookingUp = false;
    // The reply is searched for the exact id, so an order with another number is not opened in its
    // place.
    const auto order = std::find_if(found.cbegin(), found.cend(), typed);
    if (order != found.cend())
        co_await self->select(*order->invoice);
}

// Finishes the choice: confirms the loss of pending products if there are any, then removes the
// route and passes the order along. The order is held by value so that it survives the wait for
// the answer.
QCoro::Task<void> OpenInvoicesSelection::select(Orcamento order)
{
    // One choice at a time: a second tap while "Descartar itens" is up is no new choice.
    if (m_selecting)
        co_return;
    // Set before the first wait, because control returns to the event loop there and another tap
    // could arrive.
    m_selecting = true;
    QPointer<OpenInvoicesSelection> self(this);
    if (!localProducts().productList().isEmpty()) {
        ConfirmationDialogOptions<bool> options;
        options.message = QStringLiteral("Atenção! existem itens não confirmados no balcão, ao "
                                         "continuar os itens serão perdidos.");
        options.widthRatio = 2.0 / 3.0;
        options.onConfirm = [] {
            return ConfirmResult<bool>(true);
        };
        const std::optional<bool> discard = co_await kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Descartar itens"), std::move(options));
        // A dialog closed without an answer counts as a no. The products stay, and the flag is
        // released so that another order can be chosen.
        if (!discard.value_or(false)) {
            if (self)
                self->m_selecting = false;
            co_return;
        }
        // Runs before the check on self, so a confirmed discard takes effect even if this widget
        // has gone in the meantime.
        localProducts().clearProductList();
        invoiceProductNotifier().changeProductListTab(false);
    }
    if (!self)
        co_return;
    self->m_selecting = false;
    Route *route = Route::of(self);
    // The route may have been left while the question was open, so it is removed only if it is
    // still active.
    if (route && route->isActive())
        route->navigator()->remove(route, order);
}

} // namespace vn
