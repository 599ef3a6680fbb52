/*
 * Asks how much of each sent item to reprint and hands the answer to InvoiceController.
 * onReimpressDialog() opens the content and waits; the content loads the table's items, and
 * buildItems() turns them into rows whose callbacks go to the base class by index. confirm() reads
 * the fields and closes the dialog with the quantities, which resumes the waiting coroutine.
 */
#include "app/modules/invoice/components/reimpress_dialog.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/quantity_step.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/flow_layout.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kRowGap = 10;
constexpr qreal kBlocksAcross = 2.5;

} // namespace

// The 1 passed to the base is the number of places a stepped quantity is written with, matching
// the starting "0.0".
ReimpressDialogContent::ReimpressDialogContent(std::optional<TableModel> table, QWidget *parent)
    : QuantityRowsContent(1, parent)
{
    setObjectName(QStringLiteral("reimpressDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    // Returning here leaves m_builder null, which isLoading() and confirm() take as the sign that
    // there is no table.
    if (!table) {
        column->addWidget(
            new AppTextAtom({ .text = QStringLiteral("Mesa nula"), .fontSize = 16 }, this));
        return;
    }
    m_builder = new AppAsyncBuilder<QList<SentItem>>(InvoiceRepository::getInvoiceItens(*table),
        { .builder = [this](const QList<SentItem> &items) { return buildItems(items); },
            .emptyBuilder =
                [this] {
                    // An empty answer goes through buildItems() too, so m_loaded is set and
                    // loaded() is emitted in that case as well.
                    return buildItems({});
                } },
        this);
    column->addWidget(m_builder, 1);
    column->addLayout(actionRow());
}

bool ReimpressDialogContent::isLoading() const
{
    return m_builder && !m_loaded;
}

QWidget *ReimpressDialogContent::buildItems(const QList<SentItem> &all)
{
    // Both lists restart together, so the indexes captured by the new rows begin at 0 again.
    m_items.clear();
    m_rows.clear();
    for (const SentItem &item : all) {
        // A missing flag counts as not cancelled. Rows are numbered after this filter: with the
        // second of three items cancelled, the third gets index 1.
        if (!item.item.cancelado.value_or(false))
            m_items.append(item);
    }
    auto *list = new QWidget;
    // The blocks of a row spread to both sides.
    auto *flow = new FlowLayout(kRowGap, kRowGap, list);
    flow->setSpread(true);
    for (int i = 0; i < m_items.size(); ++i) {
        Row row;
        row.block = new QWidget(list);
        auto *line = new QHBoxLayout(row.block);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kRowGap);
        auto *tile = new InvoiceItemTile(
            { .item = m_items.at(i), .canRemove = false, .bottomMargin = false });
        line->addWidget(
            new AppRoundedContainer(tile, { .color = QColor(Qt::white), .radius = 12 }), 5);
        auto *side = new QWidget(row.block);
        auto *sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(0, 0, 0, 0);
        sideColumn->setSpacing(6);
        // The callbacks keep the index, not the row, so m_items and m_rows must not be reordered
        // or shortened while these widgets live.
        row.field = newQuantityField(QStringLiteral("0.0"), side, QStringLiteral("QTD"),
            [this, i](const QString &) { validate(i); });
        row.note = new AppTextAtom(
            { .text = QStringLiteral("QTD INV."), .color = alertColor(), .fontSize = 12 }, side);
        row.note->hide();
        row.plus = quantityStepButton(
            QStringLiteral("+"), [this, i] { plus(i); }, side);
        row.minus = quantityStepButton(
            QStringLiteral("−"), [this, i] { minus(i); }, side);
        sideColumn->addWidget(row.field);
        sideColumn->addWidget(row.note);
        sideColumn->addWidget(row.plus);
        sideColumn->addWidget(row.minus);
        sideColumn->addStretch(1);
        line->addWidget(side, 1);
        flow->addWidget(row.block);
        // Appended in loop order, which keeps row i beside item i.
        m_rows.append(row);
    }
    QScrollArea *scroll = dialogScrollArea(list);
    // Set before loaded() is emitted, so a listener already sees isLoading() as false and finds
    // the rows filled and sized. The scroll area reaches the builder only after the signal.
    m_loaded = true;
    sizeRows();
    emit loaded();
    return scroll;
}

void ReimpressDialogContent::showOver(const Row &row)
{
    row.note->setVisible(row.over);
}

void ReimpressDialogContent::confirm()
{
    // Enter reaches this method even without a table, and then does nothing. With a table but no
    // rows, allZero stays true below and the message appears.
    if (m_rows.isEmpty() && !m_builder)
        return;
    // An emptied field is not a chosen zero, but it is sent as 0.
    bool allZero = true;
    for (const Row &row : std::as_const(m_rows)) {
        const std::optional<Decimal> q = typedQuantity(row.field->text());
        // Only a readable 0 keeps this true: "0.0" in every row is refused, while a single "2" or
        // one unreadable text lets the dialog close.
        allZero = allZero && q && q->isZero();
    }
    if (allZero) {
        detach(kShowOverlaySnackBar(this, QStringLiteral("Escolha pelo menos um item")));
        return;
    }
    // Rows left at 0 are included, one pair for each item shown. The value travels in a std::any,
    // so its type must stay the one onReimpressDialog() waits for.
    closeDialogOf(this, quantities());
}

void ReimpressDialogContent::sizeRows()
{
    // Measured from the screen, not from the dialog. A resize before the items arrive finds no
    // rows and changes nothing.
    const int width = itemBlockWidth(this, kBlocksAcross);
    for (const Row &row : std::as_const(m_rows))
        row.block->setFixedWidth(width);
}

QCoro::Task<void> onReimpressDialog(std::optional<TableModel> table)
{
    auto *content = new ReimpressDialogContent(table);
    // The key handlers hold this guard instead of the raw pointer, so a key handled after the
    // content is gone does nothing.
    QPointer<ReimpressDialogContent> guard(content);
    ConfirmationDialogOptions<ReprintQuantities> options;
    options.contentWidget = content;
    options.expandContentWidget = true;
    options.widthRatio = 1.0 / 7.0;
    // The dialog's own buttons are off because the content brings its own through actionRow().
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.bindings = confirmAndCancelKeys(guard);
    const std::optional<ReprintQuantities> quantities
        = co_await kShowConfirmationDialogWithReturn<ReprintQuantities>(
            QStringLiteral("Reimprimir item"), std::move(options));
    // Cancelling closes without a value, which arrives here as no quantities. The table is tested
    // as well because the dialog also opens without one.
    if (!quantities || !table)
        co_return;
    InvoiceController::onReprintProduction(*table, *quantities);
}

} // namespace vn
