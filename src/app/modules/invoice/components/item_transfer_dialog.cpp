/*
 * Builds the transfer form and closes it with the chosen table and quantities. The constructor
 * lays out the two tables and one row per item; the step buttons and the typed text of a row reach
 * the base class by the row's index, so m_items and m_rows must stay in the same order. Picking a
 * destination runs as a coroutine that ends in setDestination, which confirm later reads. Card
 * widths follow the scroll area's viewport: each resize of it passes through eventFilter to
 * sizeRows.
 */
#include "app/modules/invoice/components/item_transfer_dialog.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/quantity_step.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/flow_layout.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kTileGap = 20;
constexpr int kRunGap = 10;
constexpr qreal kTilesAcross = 3.8;
constexpr QSize kSlotTile(270, 117);

// The tappable "Mesa de destino" surface.
class DestinationArea : public Tappable
{
public:
    explicit DestinationArea(QWidget *parent) : Tappable(parent)
    {
        setObjectName(QStringLiteral("transferDestination"));
        setAccessibleName(QStringLiteral("Mesa de destino"));
        setInkRadius(12);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, currentTheme().colors.surface);
    }
};

AppTextAtom *heading(const QString &text, QWidget *parent)
{
    return new AppTextAtom({ .text = text, .fontWeight = QFont::DemiBold, .fontSize = 18 }, parent);
}

TableCardWidget *slotTile(const TableModel &slot, QWidget *parent)
{
    auto *tile = new TableCardWidget(
        { .model = slot, .label = QStringLiteral("Mesa"), .taps = TableCardWidget::Taps::None },
        parent);
    tile->setFixedSize(kSlotTile);
    return tile;
}

} // namespace

ItemTransferDialogContent::ItemTransferDialogContent(
    TableModel origin, QList<SentItem> items, QWidget *parent)
    : QuantityRowsContent(0, parent), m_origin(std::move(origin))
{
    // A member of the base class, so it is filled here in the body, and before buildItems, which
    // makes one row for each entry.
    m_items = std::move(items);
    setObjectName(QStringLiteral("itemTransferDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRunGap);

    auto *slotRow = new QHBoxLayout;
    slotRow->setSpacing(kTileGap);
    auto *originBox = new QVBoxLayout;
    originBox->setSpacing(8);
    originBox->addWidget(heading(QStringLiteral("Mesa de Origem"), this));
    originBox->addWidget(slotTile(m_origin, this));
    slotRow->addLayout(originBox);
    slotRow->addStretch(1);

    m_destinationArea = new DestinationArea(this);
    auto *destinationBox = new QVBoxLayout(m_destinationArea);
    destinationBox->setContentsMargins(10, 8, 10, 8);
    destinationBox->setSpacing(8);
    destinationBox->addWidget(heading(QStringLiteral("Mesa de destino"), m_destinationArea));
    auto *views = new QWidget(m_destinationArea);
    m_destinationViews = new QStackedLayout(views);
    auto *choose = new AppTextAtom({ .text = QStringLiteral("Selecionar"), .fontSize = 16 }, views);
    m_destinationViews->addWidget(choose);
    destinationBox->addWidget(views);
    destinationBox->addStretch(1);
    // The tile's 270 plus the margins of 10 on both sides: the area is already 290 wide while it
    // shows only "Selecionar", so the first choice does not widen it.
    m_destinationArea->setMinimumWidth(kSlotTile.width() + 20);
    m_destinationArea->setOnTap([this] { detach(pickDestination()); });
    slotRow->addWidget(m_destinationArea);
    column->addLayout(slotRow);

    column->addWidget(buildItems(), 1);

    column->addLayout(actionRow());
}

QWidget *ItemTransferDialogContent::destinationArea() const
{
    return m_destinationArea;
}

QWidget *ItemTransferDialogContent::buildItems()
{
    auto *list = new QWidget;
    auto *flow = new FlowLayout(kTileGap, kRunGap, list);
    // Cards of one row start on one line.
    flow->setTopAligned(true);
    // The handlers keep the index and not the row: the row is a local that is copied into m_rows,
    // and m_rows still grows during the loop.
    for (int i = 0; i < m_items.size(); ++i) {
        Row row;
        auto *control = new QWidget;
        control->setObjectName(QStringLiteral("transferQuantity"));
        auto *line = new QHBoxLayout(control);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        row.plus = quantityStepButton(
            QStringLiteral("+"), [this, i] { plus(i); }, control);
        row.field = newQuantityField(QStringLiteral("0"), control);
        row.field->setFixedWidth(80);
        // Typed, pasted or stepped alike.
        connect(row.field->controller(), &TextEditingController::changed, this,
            [this, i] { validate(i); });
        row.minus = quantityStepButton(
            QStringLiteral("−"), [this, i] { minus(i); }, control);
        row.plus->setFixedWidth(36);
        row.minus->setFixedWidth(36);
        line->addWidget(row.plus);
        line->addWidget(row.field);
        line->addWidget(row.minus);
        // The tile takes over the control and shows it in its action row, so the list holds the
        // tile alone.
        row.block = new InvoiceItemTile({ .item = m_items.at(i), .extra = control }, list);
        flow->addWidget(row.block);
        m_rows.append(row);
    }
    m_scroll = dialogScrollArea(list);
    // The room for the cards changes with the scroll bar, which the content does not see.
    m_scroll->viewport()->installEventFilter(this);
    // A first width from the viewport as it is now; the event filter corrects it once the layout
    // gives the viewport its real size.
    sizeRows();
    return m_scroll;
}

void ItemTransferDialogContent::setDestination(TableModel destination)
{
    m_destination = std::move(destination);
    // The first choice adds the tile as a second page beside "Selecionar"; later choices reuse
    // that tile with the new model.
    if (!m_destinationTile) {
        m_destinationTile = slotTile(*m_destination, m_destinationViews->parentWidget());
        m_destinationViews->addWidget(m_destinationTile);
    } else {
        m_destinationTile->setModel(*m_destination);
    }
    // A stacked layout stays on its first page when another is added, so the switch has to be
    // explicit.
    m_destinationViews->setCurrentWidget(m_destinationTile);
}

QCoro::Task<void> ItemTransferDialogContent::pickDestination()
{
    // A second tap while the tables page is open does nothing, so only one picker runs at a time.
    if (m_picking)
        co_return;
    m_picking = true;
    // The form can be destroyed while the picker is awaited. After the await, members are reached
    // through this pointer only, and only once it is known not to be null.
    QPointer<ItemTransferDialogContent> self(this);
    ConfirmationDialogOptions<TableModel> options;
    options.contentWidget = new TablesPage(true);
    options.expandContentWidget = true;
    options.hasConfirmAction = false;
    const std::optional<TableModel> picked = co_await kShowConfirmationDialogWithReturn<TableModel>(
        QStringLiteral("Mesa Destino"), std::move(options));
    if (!self)
        co_return;
    self->m_picking = false;
    // Closing the picker without a table keeps the destination chosen before, if there was one.
    if (picked)
        self->setDestination(*picked);
}

void ItemTransferDialogContent::showOver(const Row &row)
{
    // No colour gives the field its usual border back once the quantity is no longer over.
    row.field->setBorderColor(row.over ? std::optional<QColor>(alertColor()) : std::nullopt);
}

void ItemTransferDialogContent::confirm()
{
    // The checks go from the table to the items and stop at the first that fails, so one message
    // shows at a time and the dialog stays open. A quantity over the item's is not checked here.
    if (!m_destination) {
        detach(kShowOverlaySnackBar(this, QStringLiteral("Escolha uma mesa")));
        return;
    }
    if (m_destination->status == TableStatus::closing) {
        detach(kShowOverlaySnackBar(
            this, QStringLiteral("A mesa de destino não pode estar em fechamento")));
        return;
    }
    const bool anyChosen = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row &row) {
        const std::optional<Decimal> q = typedQuantity(row.field->text());
        // Text that gives no quantity counts as not chosen, as 0 does.
        return q && *q > Decimal();
    });
    if (!anyChosen) {
        detach(kShowOverlaySnackBar(this, QStringLiteral("Escolha pelo menos um item")));
        return;
    }
    closeDialogOf(
        this, ItemTransferChoice { .destination = *m_destination, .quantities = quantities() });
}

bool ItemTransferDialogContent::eventFilter(QObject *watched, QEvent *event)
{
    // Other watched objects and events pass by, and the resize too goes on to the base class, so
    // nothing is swallowed here.
    if (event->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport())
        sizeRows();
    return QuantityRowsContent::eventFilter(watched, event);
}

void ItemTransferDialogContent::sizeRows()
{
    // As many cards of about the screen's width ÷ 3.8 as the row holds share its width, so that
    // the rows line up.
    const int target = itemBlockWidth(this, kTilesAcross);
    const int room = m_scroll ? m_scroll->viewport()->width() : width();
    // n cards need n × target + (n − 1) × gap, which fits when n ≤ (room + gap) ÷ (target + gap).
    // With a room of 1000 and a target of 300 that is 1020 ÷ 320, so 3 cards. A room narrower than
    // one card still gets 1.
    const int across = qMax(1, (room + kTileGap) / (target + kTileGap));
    // What the gaps leave is shared out: (1000 − 2 × 20) ÷ 3 = 320 each. The division rounds down,
    // so the row never exceeds the room and wraps its last card.
    const int width = qMax(1, (room - (across - 1) * kTileGap) / across);
    for (const Row &row : std::as_const(m_rows))
        row.block->setFixedWidth(width);
}

} // namespace vn
