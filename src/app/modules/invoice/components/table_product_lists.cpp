// The two lists of the order panel: the sent items and the pending ones.
#include "app/core/hotkeys/keyboard.h"
#include "app/core/text/formats.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/error_dialog.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/local_product_item_tile.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vn {

namespace {

// Two widgets that get their rows in different ways. The sent list reads the server: requests made
// in one turn of the event loop merge behind a zero timer, each raises a generation number, and an
// answer is shown only if its number is still the current one. Its cards are made in steps as the
// view, the scroll position or the focus needs them, while a spacer holds the height of the rest.
// The pending list reads a notifier in memory and is rebuilt whole when that changes. In both, the
// button handlers read the slot when pressed, so they act on the one set last.
constexpr int kBarHeight = 50;

// Set by each pending list as it is built, so the newest one wins. The QPointer turns null by
// itself when that scroll area is destroyed.
QPointer<QScrollArea> g_localProductsScrollArea;

std::optional<QString> keyLabel(Keyboard action)
{
    // An action whose label is empty gives nullopt, not an empty string.
    const QString label = key(action);
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}

// What a tile shows of an item, to tell an unchanged one.
QByteArray signatureOf(const SentItem &sent)
{
    QByteArray out;
    // An absent amount is written as "-", so it differs from an amount of zero.
    const auto number = [&out](std::optional<Decimal> value) {
        out += value ? QByteArray::number(value->raw()) : QByteArrayLiteral("-");
        out += '|';
    };
    const OrcamentoItem &i = sent.item;
    // Item 7 with sequence 1, not cancelled and without a unit, starts as "7|1|0|-1|". A field
    // that a tile shows but that is left out here would not refresh the tile when it alone
    // changes.
    out += QByteArray::number(i.id.value_or(-1)) + '|'
        + QByteArray::number(i.sequencia.value_or(-1)) + '|'
        + (i.cancelado.value_or(false) ? '1' : '0') + '|'
        + QByteArray::number(i.unidadeId.value_or(-1)) + '|';
    number(i.quantidade);
    number(i.valorUnitario);
    number(i.valorLiquido);
    out += i.descricao.value_or(QString()).toUtf8() + '|'
        + i.observacao.value_or(QString()).toUtf8() + '|';
    // No list of additionals and an empty one add the same nothing, so they count as unchanged.
    if (sent.additionals) {
        for (const auto &a : *sent.additionals) {
            out += QByteArray::number(a.id) + '|'
                + a.adicional.descricao.value_or(QString()).toUtf8() + '|';
            number(a.quantidade);
            number(a.valorTotal);
        }
    }
    return out;
}

// A card made after other widgets of the window would come last in its tab order: it follows
// the card before it, after that card's buttons.
void followInTabOrder(QWidget *previous, QWidget *card)
{
    // Walks the focus chain while it stays inside the previous card; what is left in last is that
    // card's final widget, after which the new card belongs.
    QWidget *last = previous;
    for (QWidget *next = previous->nextInFocusChain(); previous->isAncestorOf(next);
         next = next->nextInFocusChain())
        last = next;
    // Already in place, so the chain is left alone.
    if (last->nextInFocusChain() == card)
        return;
    const Qt::FocusPolicy policy = last->focusPolicy();
    last->setFocusPolicy(Qt::TabFocus); // the tab order moves only between focusable widgets
    QWidget::setTabOrder(last, card);
    last->setFocusPolicy(policy);
}

std::optional<Decimal> totalOf(const std::optional<Orcamento> &order)
{
    // Nullopt means that there is no order, while an order without a net value counts as zero.
    // showTotal() writes both as zero.
    if (!order)
        return std::nullopt;
    return order->valorLiquido.value_or(Decimal());
}

} // namespace

QScrollArea *localProductsScrollArea()
{
    return g_localProductsScrollArea;
}

// ---- TableHistoryProducts ----

TableHistoryProducts::TableHistoryProducts(
    TableModel table, bool historyOnly, QWidget *parent, SentListStart start)
    : QWidget(parent), m_table(std::move(table)), m_historyOnly(historyOnly)
{
    setObjectName(QStringLiteral("TableHistoryProducts"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The other methods pick the pages by number, so the order of the addWidget() calls matters: 0
    // is the spinner, 1 the error, 2 the empty page and 3 the list.
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);

    auto *loading = new QWidget(m_views);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    m_views->addWidget(loading);

    m_errorHolder = new QWidget(m_views);
    auto *errorLayout = new QVBoxLayout(m_errorHolder);
    errorLayout->setAlignment(Qt::AlignCenter);
    m_views->addWidget(m_errorHolder);

    m_views->addWidget(new QWidget(m_views)); // nothing at all

    m_list = new QWidget(m_views);
    auto *listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *tiles = new QWidget;
    m_tiles = new QVBoxLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(0);
    // The layout owns this spacer. Cards are inserted at an index equal to the number already
    // made, so the spacer and the stretch after it stay last; the stretch keeps a short list at
    // the top.
    m_rest = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_tiles->addSpacerItem(m_rest);
    m_tiles->addStretch();
    m_scroll = dialogScrollArea(tiles, m_list, ScrollFocus::Own);
    listColumn->addWidget(m_scroll, 1);
    // A new viewport size changes the height of the cards and how many are needed; eventFilter()
    // handles it.
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TableHistoryProducts::fillView);
    // The focus on the last cards made: the next ones are made, for the Tab key to reach them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The signal comes for every focus change in the application, so the usual case, all cards
        // made, leaves first.
        if (!now || m_tileList.size() >= m_items.size())
            return;
        // Looks at the last two cards made: with 10 of 30 made, those at index 8 and 9. The max
        // keeps the start at 0 when there is a single card.
        for (qsizetype i = std::max<qsizetype>(0, m_tileList.size() - 2); i < m_tileList.size();
             ++i) {
            InvoiceItemTile *tile = m_tileList.at(i);
            if (tile == now || tile->isAncestorOf(now)) {
                // Measured from the focused card and not from the scroll position, since the focus
                // can run ahead of the scrolling.
                const int screen = std::max(m_scroll->viewport()->height(), window()->height());
                makeCards(tile->geometry().bottom() + screen);
                return;
            }
        }
    });

    m_bar = new QWidget(m_list);
    m_bar->setFixedHeight(kBarHeight);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    auto *finishContent = new QWidget;
    auto *finishRow = new QHBoxLayout(finishContent);
    finishRow->setContentsMargins(0, 0, 0, 0);
    m_finishText = new AppTextAtom(AppTextAtom::Params { .text = QString(),
                                       .color = currentTheme().colors.filledButtonText,
                                       .fontWeight = QFont::Medium,
                                       .textAlign = Qt::AlignLeft,
                                       .maxLines = 1,
                                       .fit = BoxFit::ScaleDown },
        finishContent);
    m_finishText->setObjectName(QStringLiteral("finishText"));
    m_totalText = new AppTextAtom(AppTextAtom::Params { .text = QString(),
                                      .color = currentTheme().colors.filledButtonText,
                                      .fontWeight = QFont::Bold,
                                      .textAlign = Qt::AlignRight,
                                      .maxLines = 1,
                                      .fit = BoxFit::ScaleDown },
        finishContent);
    m_totalText->setObjectName(QStringLiteral("totalText"));
    finishRow->addWidget(m_finishText, 1);
    finishRow->addWidget(m_totalText, 1);
    m_finish = new AppElevatedButtonAtom(
        AppElevatedButtonAtom::Params { .child = finishContent, .padding = QMargins(12, 6, 12, 6) },
        m_bar);
    m_finish->setObjectName(QStringLiteral("finishButton"));
    m_finish->setOnPressed([this] { detach(InvoiceController::finishConfirmation(m_table)); });
    bar->addWidget(m_finish, 3);
    // In history-only mode the cancel members stay null, which layoutBar() checks before using
    // them.
    if (!m_historyOnly) {
        auto *cancelContent = new QWidget;
        auto *cancelColumn = new QVBoxLayout(cancelContent);
        cancelColumn->setContentsMargins(0, 0, 0, 0);
        cancelColumn->setSpacing(0);
        m_cancelText = new AppTextAtom(AppTextAtom::Params { .text = QString(),
                                           .color = QColor(Qt::white),
                                           .fontSize = 12,
                                           .textAlign = Qt::AlignHCenter,
                                           .fit = BoxFit::ScaleDown },
            cancelContent);
        auto *icon = new SvgIconView(Assets::icons::cancel, std::nullopt, 18, cancelContent);
        icon->setTint(QColor(Qt::white));
        m_cancelIcon = icon;
        cancelColumn->addWidget(m_cancelText, 1);
        cancelColumn->addWidget(icon, 0, Qt::AlignHCenter);
        auto *cancel
            = new AppElevatedButtonAtom(AppElevatedButtonAtom::Params { .child = cancelContent,
                                            .color = currentTheme().colors.panelAction,
                                            .padding = QMargins(4, 4, 4, 4) },
                m_bar);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setOnPressed([this] { detach(InvoiceController::onCancelInvoice(m_table)); });
        m_cancel = cancel;
        bar->addWidget(m_cancel, 1);
    }
    listColumn->addSpacing(10);
    listColumn->addWidget(m_bar);
    m_views->addWidget(m_list);

    // A change in the product notifier reads both the items and the order again.
    connect(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed, this,
        &TableHistoryProducts::reload);
    onThemeChanged(this, [this] {
        m_finishText->setColor(currentTheme().colors.filledButtonText);
        m_totalText->setColor(currentTheme().colors.filledButtonText);
    });
    // Comes before the first load, while the state is still Loading, so the total starts as "R$
    // ...".
    updateButtons();
    // With AwaitOrder and a slot that holds no order, nothing is asked here, and the spinner stays
    // until a later call loads or shows something.
    if (start == SentListStart::Load)
        reload();
    else if (m_table.hasInvoice())
        queueLoad(true, false);
}

void TableHistoryProducts::setTable(TableModel table)
{
    // Every change of the order screen's state reads the items and the total again: the server's
    // order may have moved on even when the slot on screen looks the same. An unchanged answer
    // leaves the tiles as they are.
    m_table = std::move(table);
    updateButtons();
    reload();
}

void TableHistoryProducts::followLoadedTable(TableModel table)
{
    // The slot is replaced first, because the buttons, the total and the right to remove items
    // below are all worked out from it.
    m_table = std::move(table);
    updateButtons();
    // Must follow updateButtons(), which writes "R$ ..." over the total while no list is shown.
    showTotal(totalOf(m_table.invoice));
    const std::optional<qint64> order = m_table.hasInvoice() ? m_table.invoiceId() : std::nullopt;
    if (!order) {
        // No order, no items: nothing to ask.
        ++m_generation;
        // Clearing the flags makes a timer that is already pending do nothing in startLoad(), and
        // the raised generation drops an answer still on its way. Without both, old items could
        // appear over the empty page.
        m_loadQueued = m_queuedItems = m_queuedOrder = false;
        m_itemsOrder = order;
        showItems({});
        // Marks this as answered, so isLoading() is false by the time settled() goes out.
        m_shownGeneration = m_generation;
        emit settled();
        return;
    }
    // If the items of order 12 were asked for, order 12 again reads nothing and order 15 reads
    // anew. Before any request the outer optional is empty and differs from every order. A load
    // queued but not started has not set it yet either; the new request then merges into that one.
    if (m_itemsOrder != order) {
        queueLoad(true, false);
        return;
    }
    // The items asked for stand; whether they may be removed follows the slot's state.
    if (m_state == State::Shown)
        showItems(m_items);
}

void TableHistoryProducts::reload()
{
    queueLoad(true, true);
}

void TableHistoryProducts::queueLoad(bool items, bool order)
{
    // A list already on screen stays visible while it is read again; from the other states the
    // spinner comes back.
    if (m_state != State::Shown)
        m_views->setCurrentIndex(0);
    // Drops the whole answer of a load in flight, so a new request must itself ask for whatever is
    // still wanted. The callers in this class ask for the items each time; one that asked for the
    // order alone could lose items on their way.
    ++m_generation;
    // The wishes add up: items alone followed by items and order in the same turn become one load
    // of both.
    m_queuedItems = m_queuedItems || items;
    m_queuedOrder = m_queuedOrder || order;
    if (m_loadQueued)
        return;
    m_loadQueued = true;
    // Having this widget as its context, the timer is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, &TableHistoryProducts::startLoad);
}

void TableHistoryProducts::startLoad()
{
    // followLoadedTable() may have withdrawn the request after the timer was set.
    if (!m_loadQueued)
        return;
    m_loadQueued = false;
    // The flags are emptied before the load starts, so a request that arrives during it begins a
    // new round.
    const bool items = std::exchange(m_queuedItems, false);
    const bool order = std::exchange(m_queuedOrder, false);
    // Noted when asking and not when answered, so that followLoadedTable() does not ask twice for
    // the same order while the answer is on its way.
    if (items)
        m_itemsOrder = m_table.hasInvoice() ? m_table.invoiceId() : std::nullopt;
    detach(load(this, m_generation, m_table, items, order));
}

QCoro::Task<void> TableHistoryProducts::load(QPointer<TableHistoryProducts> self,
    quint64 generation, TableModel table, bool withItems, bool withOrder)
{
    // Read before the first co_await, after which the widget may be gone.
    const bool historyOnly = self->m_historyOnly;
    // The requests run together.
    std::optional<QCoro::Task<QList<SentItem>>> itemsTask;
    // QCoro tasks start when they are created, so both requests are under way before either is
    // awaited.
    if (withItems)
        itemsTask.emplace(InvoiceRepository::getInvoiceItens(table));
    std::optional<QCoro::Task<std::optional<Orcamento>>> orderTask;
    if (withOrder)
        orderTask.emplace(
            InvoiceRepository::getInvoiceByTable(table, { .displayClosed = historyOnly }));
    QList<SentItem> items;
    std::exception_ptr failure;
    if (itemsTask) {
        try {
            items = co_await std::move(*itemsTask);
        } catch (...) {
            // Kept for later instead of leaving at once, so that the order is still awaited and
            // its total shown beside the error.
            failure = std::current_exception();
        }
    }
    std::optional<Decimal> total;
    if (orderTask) {
        try {
            total = totalOf(co_await std::move(*orderTask));
        } catch (...) {
            total.reset(); // shown as 0
        }
    }
    // Has to stand after the last co_await and before any use of self: the widget may have been
    // destroyed, or a newer request may have replaced this one, while the answers were coming.
    if (!self || generation != self->m_generation)
        co_return;
    if (failure)
        self->showFailure(failure);
    else if (withItems)
        self->showItems(items);
    // Without an order request the total on screen stands, such as the one followLoadedTable() has
    // just written.
    if (withOrder)
        self->showTotal(total);
    // Set before the signal, so that whoever handles settled() finds isLoading() false.
    self->m_shownGeneration = generation;
    emit self->settled();
}

void TableHistoryProducts::showFailure(std::exception_ptr failure)
{
    // The cards already made are kept behind the error page, and the next successful answer uses
    // them again.
    m_state = State::Failed;
    // One error button at a time. The deletion waits for the event loop, so a button is not
    // destroyed while its own press is being handled.
    if (m_error)
        m_error->deleteLater();
    // The button's handler holds its own copy of the details, so it does not depend on the
    // exception pointer given here.
    const ErrorDetails details(failure);
    auto *button = new AppElevatedButtonAtom(AppElevatedButtonAtom::Params { .onPressed
                                                 = [details] { detach(showErrorDialog(details)); },
                                                 .text = QStringLiteral("Erro"),
                                                 .color = currentTheme().colors.panelAction },
        m_errorHolder);
    button->setObjectName(QStringLiteral("sentItemsError"));
    m_error = button;
    m_errorHolder->layout()->addWidget(button);
    m_views->setCurrentIndex(1);
}

void TableHistoryProducts::showItems(const QList<SentItem> &items)
{
    // The list on screen shown again, for the slot's new state: only the removal may differ.
    const bool shownAgain = items.isSharedWith(m_items);
    m_items = items;
    // Cards made earlier stay behind the empty page, together with their signatures and the
    // removal state they show, to be compared with the next list.
    if (items.isEmpty()) {
        m_state = State::Empty;
        m_views->setCurrentIndex(2);
        return;
    }
    const bool canRemove = m_table.status == TableStatus::busy;
    // Compared with what the cards show now, not with the slot's previous status.
    const bool removalChanged = canRemove != m_shownCanRemove;
    m_shownCanRemove = canRemove;
    m_state = State::Shown;
    // The cards made stay: each takes the item at its place when what it shows changed.
    while (m_tileList.size() > items.size()) {
        delete m_tileList.takeLast();
        m_shownItems.removeLast();
    }
    if (shownAgain) {
        // The items are the same, so their signatures still hold and the loop runs only for a
        // change in removal.
        for (qsizetype i = 0; removalChanged && i < m_tileList.size(); ++i)
            m_tileList.at(i)->setItem(items.at(i), canRemove);
    } else {
        for (qsizetype i = 0; i < m_tileList.size(); ++i) {
            QByteArray signature = signatureOf(items.at(i));
            // The signature says nothing about removal, so a change of that has to refresh the
            // card even when the item is the same.
            if (removalChanged || signature != m_shownItems.at(i)) {
                m_tileList.at(i)->setItem(items.at(i), canRemove);
                m_shownItems[i] = std::move(signature);
            }
        }
    }
    // makeCards() sizes the rest itself when it makes a card. When it makes none, the items not
    // made yet may still have changed, so the spacer is measured here.
    if (!fillView())
        sizeRest();
    m_views->setCurrentIndex(3);
}

int TableHistoryProducts::cardWidth() const
{
    // Before its first layout the list has no width of its own yet.
    const int width = m_scroll->viewport()->width();
    // A viewport of 640 is used as it is; one of 98 is taken as not laid out yet and measured as
    // 320.
    return width >= 100 ? width : 320;
}

bool TableHistoryProducts::fillView()
{
    if (m_state != State::Shown)
        return false;
    // The window's height is the lower limit, for a viewport that has no real height before its
    // first layout.
    const int screen = std::max(m_scroll->viewport()->height(), window()->height());
    // Scrolled to 300, with a viewport of 600 in a window of 800, the cards have to reach 300 + 2
    // * 800 = 1900.
    return makeCards(m_scroll->verticalScrollBar()->value() + 2 * screen);
}

bool TableHistoryProducts::makeCards(int bottom)
{
    if (m_tileList.size() >= m_items.size())
        return false;
    const int width = cardWidth();
    int y = 0;
    // Sums the heights for the current width instead of reading positions, which are out of date
    // until the layout has run.
    for (const InvoiceItemTile *tile : std::as_const(m_tileList))
        y += tile->heightForWidth(width);
    if (y >= bottom)
        return false;
    QWidget *content = m_scroll->widget();
    // Holds back repainting while several cards go in. There must be no return before updates are
    // switched on again below.
    content->setUpdatesEnabled(false);
    // For a bottom of 1900 and cards 90 high, starting from none, 21 cards reach 1890, so a 22nd
    // is made and the loop ends at 1980.
    while (m_tileList.size() < m_items.size() && y < bottom) {
        const qsizetype i = m_tileList.size();
        auto *tile = new InvoiceItemTile(
            InvoiceItemTile::Params {
                .item = m_items.at(i), .canRemove = m_shownCanRemove, .bottomMargin = true },
            content);
        // Runs before the append below, while the last entry of the list is still the card before
        // this one.
        if (i > 0)
            followInTabOrder(m_tileList.constLast(), tile);
        m_tiles->insertWidget(int(i), tile);
        // Shown with the list, or at once on a list shown: the Tab key may be on its way to it.
        if (content->isVisible())
            tile->show();
        m_tileList.append(tile);
        // One signature for each card, at the same index; showItems() relies on it.
        m_shownItems.append(signatureOf(m_items.at(i)));
        y += tile->heightForWidth(width);
    }
    content->setUpdatesEnabled(true);
    sizeRest();
    return true;
}

void TableHistoryProducts::sizeRest()
{
    const int width = cardWidth();
    int height = 0;
    // Measured from the items without making widgets, so the scroll bar covers the whole list.
    // With 22 of 30 cards made and 90 for each of the others, the spacer is 720 high; once all are
    // made it is 0.
    for (qsizetype i = m_tileList.size(); i < m_items.size(); ++i)
        height += InvoiceItemTile::heightFor(m_items.at(i), true, width);
    // An unchanged height needs no new layout.
    if (m_rest->sizeHint().height() == height)
        return;
    m_rest->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer already in a layout takes its new size only after the layout is invalidated.
    m_tiles->invalidate();
}

bool TableHistoryProducts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // Even when no card is missing, a new width can change the height of those not made yet.
        if (!fillView())
            sizeRest();
    }
    // The event is only observed here; the viewport still gets it.
    return QWidget::eventFilter(watched, event);
}

void TableHistoryProducts::showTotal(std::optional<Decimal> total)
{
    // A missing total, from no order or a failed request, is written as zero.
    m_totalText->setText(
        QStringLiteral("Total - ") + DoubleFormater::toMoney(total.value_or(Decimal(0))));
}

QList<InvoiceItemTile *> TableHistoryProducts::tiles() const
{
    return m_tileList;
}

void TableHistoryProducts::updateButtons()
{
    // A closed slot names one key and the payments; any other names two keys, for finishing and
    // for finishing directly.
    if (m_table.status == TableStatus::closed)
        m_finishText->setText(key(Keyboard::finishInvoice) + QStringLiteral(" - Pagamentos"));
    else
        m_finishText->setText(key(Keyboard::finishInvoice) + u'/' + key(Keyboard::directFinish)
            + QStringLiteral(" - Finalizar"));
    // An earlier total must not stand beside a list not shown yet. While a list is on screen its
    // total stays until the new one arrives.
    if (m_state != State::Shown)
        m_totalText->setText(QStringLiteral("R$ ..."));
    layoutBar();
}

void TableHistoryProducts::layoutBar()
{
    if (!m_cancel)
        return;
    // The word and the icon take turns: from 70 pixels on, the button shows the key and "Cancelar"
    // on two lines; below that, the key with the icon under it.
    const bool wide = m_cancel->width() >= 70;
    m_cancelText->setText(key(Keyboard::cancelInvoice)
        + (wide ? QStringLiteral(" -\nCancelar") : QStringLiteral(" -")));
    m_cancelIcon->setVisible(!wide);
}

void TableHistoryProducts::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBar();
}

QString TableHistoryProducts::finishText() const
{
    return m_finishText->text();
}

QString TableHistoryProducts::totalText() const
{
    return m_totalText->text();
}

// ---- TableLocalProducts ----

TableLocalProducts::TableLocalProducts(TableModel table, QWidget *parent)
    : QWidget(parent), m_table(std::move(table))
{
    setObjectName(QStringLiteral("TableLocalProducts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *tiles = new QWidget;
    m_tiles = new QVBoxLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(0);
    // Tiles are inserted in front of this stretch, which keeps them at the top.
    m_tiles->addStretch();
    m_scroll = dialogScrollArea(tiles, this, ScrollFocus::Own);
    // Makes this list the one that localProductsScrollArea() returns.
    g_localProductsScrollArea = m_scroll;
    column->addWidget(m_scroll, 1);

    m_subTotal = new AppTextAtom(
        AppTextAtom::Params {
            .text = QString(), .fontWeight = QFont::Bold, .fontSize = 19, .maxLines = 1 },
        this);
    m_subTotal->setObjectName(QStringLiteral("subTotal"));
    column->addSpacing(8);
    column->addWidget(m_subTotal);
    column->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    m_clear = new AppTextButtonIconAtom(
        AppTextButtonIconAtom::Params { .label = QStringLiteral("Limpar"),
            .onTap =
                [] {
                    InvoiceController::onClearProducts();
                } },
        this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_confirm = new AppTextButtonIconAtom(
        AppTextButtonIconAtom::Params { .label = QStringLiteral("Confirmar"),
            .filled = true,
            .onTap =
                [this] {
                    // This button and "Confirmar e continuar" make the same call and differ in the
                    // last argument alone.
                    InvoiceController::onConfirmProducts(m_table, true);
                } },
        this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(m_clear, 1);
    buttons->addWidget(m_confirm, 1);
    column->addLayout(buttons);
    // Decided once, from the slot given to the constructor; setTable() neither adds nor removes
    // the button.
    if (!m_table.isCounterSale()) {
        column->addSpacing(10);
        m_continue = new AppTextButtonIconAtom(
            AppTextButtonIconAtom::Params { .label = QStringLiteral("Confirmar e continuar"),
                .onTap =
                    [this] {
                        InvoiceController::onConfirmProducts(m_table, false);
                    } },
            this);
        m_continue->setObjectName(QStringLiteral("continueButton"));
        column->addWidget(m_continue);
    }
    connect(
        &localProducts(), &LocalProductListNotifier::changed, this, &TableLocalProducts::rebuild);
    // The notifier tells of changes only, so the labels and the tiles are first filled in here.
    relabel();
    rebuild();
}

void TableLocalProducts::setTable(TableModel table)
{
    // The tiles are not rebuilt, since the pending items come from the notifier and not from the
    // slot.
    m_table = std::move(table);
    relabel();
}

void TableLocalProducts::relabel()
{
    m_clear->setSublabel(keyLabel(Keyboard::clearProducts));
    m_confirm->setSublabel(keyLabel(Keyboard::confirmProducts));
    if (m_continue)
        m_continue->setSublabel(keyLabel(Keyboard::confirmProductsAndContinue));
}

Decimal TableLocalProducts::getTotalList(const QList<PendingItem> &items)
{
    Decimal total;
    for (const PendingItem &item : items)
        total += LocalProductItemTile::getTotalItem(item);
    return total;
}

void TableLocalProducts::rebuild()
{
    const QList<PendingItem> &items = vn::localProducts().productList();
    QWidget *content = m_scroll->widget();
    // The old tiles are deleted at once and not later, because tiles() finds them as children and
    // would otherwise return them with the new ones. It hands back a list of its own, so deleting
    // children does not disturb the loop.
    for (LocalProductItemTile *tile : tiles())
        delete tile;
    // Each tile is given its index in the list. Removing one item shifts those after it, which is
    // why all the tiles are made anew.
    for (int i = 0; i < items.size(); ++i)
        m_tiles->insertWidget(i, new LocalProductItemTile(items[i], i, content));
    m_subTotal->setText(
        QStringLiteral("Sub Total ") + DoubleFormater::toMoney(getTotalList(items)));
}

QList<LocalProductItemTile *> TableLocalProducts::tiles() const
{
    // Reads the children directly, without a list kept beside them. rebuild() creates the tiles in
    // item order, so they come back in that order.
    return m_scroll->widget()->findChildren<LocalProductItemTile *>(Qt::FindDirectChildrenOnly);
}

QString TableLocalProducts::subTotalText() const
{
    return m_subTotal->text();
}

} // namespace vn
