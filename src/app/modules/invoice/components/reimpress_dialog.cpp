#include "app/modules/invoice/components/reimpress_dialog.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/text/app_decimal_formatter.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/quantity_step.h"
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
const QColor kRed(0xF4, 0x43, 0x36);

// The quantity read when confirming: the typed number, 0 when it is none.
Decimal quantityOf(const AppTextfieldAtom *field)
{
    return typedQuantity(field->text()).value_or(Decimal());
}

} // namespace

ReimpressDialogContent::ReimpressDialogContent(std::optional<TableModel> table, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reimpressDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    if (!table) {
        column->addWidget(
            new AppTextAtom({ .text = QStringLiteral("Mesa nula"), .fontSize = 16 }, this));
        return;
    }
    m_builder = new AppAsyncBuilder<QList<SentItem>>(InvoiceRepository::getInvoiceItens(*table),
        { .builder = [this](const QList<SentItem> &items) { return buildItems(items); },
            .emptyBuilder =
                [this] {
                    return buildItems({});
                } },
        this);
    column->addWidget(m_builder, 1);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kRowGap);
    m_cancel = quantityDialogButton(
        QStringLiteral("ESC - Cancelar"), kRed, [this] { cancel(); }, this);
    m_confirm = quantityDialogButton(
        QStringLiteral("ENTER - Confirmar"), std::nullopt, [this] { confirm(); }, this);
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_confirm, 1);
    column->addLayout(actions);
}

bool ReimpressDialogContent::isLoading() const
{
    return m_builder && !m_loaded;
}

QWidget *ReimpressDialogContent::buildItems(const QList<SentItem> &all)
{
    m_items.clear();
    m_rows.clear();
    for (const SentItem &item : all) {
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
        row.field = new AppTextfieldAtom(
            { .label = QStringLiteral("QTD"),
                .fontSize = 16,
                .textAlign = Qt::AlignHCenter,
                .keyboardType = KeyboardType::Decimal,
                .inputFormatters = { std::make_shared<AppDecimalInputFormatter>() },
                .onChanged =
                    [this, i](const QString &) {
                        validate(i);
                    } },
            side);
        row.field->setObjectName(QStringLiteral("quantityField"));
        row.field->controller()->setText(QStringLiteral("0.0"));
        row.invalid = new AppTextAtom(
            { .text = QStringLiteral("QTD INV."), .color = kRed, .fontSize = 12 }, side);
        row.invalid->hide();
        row.plus = quantityStepButton(
            QStringLiteral("+"), [this, i] { plus(i); }, side);
        row.minus = quantityStepButton(
            QStringLiteral("−"), [this, i] { minus(i); }, side);
        sideColumn->addWidget(row.field);
        sideColumn->addWidget(row.invalid);
        sideColumn->addWidget(row.plus);
        sideColumn->addWidget(row.minus);
        sideColumn->addStretch(1);
        line->addWidget(side, 1);
        flow->addWidget(row.block);
        m_rows.append(row);
    }
    QScrollArea *scroll = dialogScrollArea(list);
    m_loaded = true;
    sizeBlocks();
    emit loaded();
    return scroll;
}

void ReimpressDialogContent::validate(int index)
{
    Row &row = m_rows[index];
    const std::optional<double> q = m_items.at(index).item.quantidade;
    const Decimal limit = q ? Decimal::fromDouble(*q) : Decimal::fromUnits(1);
    row.over = quantityOf(row.field) > limit;
    row.invalid->setVisible(row.over);
}

void ReimpressDialogContent::plus(int index)
{
    AppTextfieldAtom *field = m_rows.at(index).field;
    writeQuantity(*field->controller(), quantityPlusOne(field->text(), 1));
    validate(index);
}

void ReimpressDialogContent::minus(int index)
{
    AppTextfieldAtom *field = m_rows.at(index).field;
    if (const std::optional<QString> text = quantityMinusOne(field->text(), 1)) {
        writeQuantity(*field->controller(), *text);
        validate(index);
    }
}

void ReimpressDialogContent::confirm()
{
    if (m_rows.isEmpty() && !m_builder)
        return;
    // An emptied field is not a chosen zero, but it is sent as 0.
    bool allZero = true;
    for (const Row &row : std::as_const(m_rows)) {
        const std::optional<Decimal> q = typedQuantity(row.field->text());
        allZero = allZero && q && q->isZero();
    }
    if (allZero) {
        detach(kShowOverlaySnackBar(this, QStringLiteral("Escolha pelo menos um item")));
        return;
    }
    ReprintQuantities quantities;
    for (int i = 0; i < m_items.size(); ++i)
        quantities.append({ m_items.at(i), quantityOf(m_rows.at(i).field) });
    closeDialogOf(this, quantities);
}

void ReimpressDialogContent::cancel()
{
    closeDialogOf(this);
}

void ReimpressDialogContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeBlocks();
}

void ReimpressDialogContent::sizeBlocks()
{
    const int width = itemBlockWidth(this, kBlocksAcross);
    for (const Row &row : std::as_const(m_rows))
        row.block->setFixedWidth(width);
}

QCoro::Task<void> onReimpressDialog(std::optional<TableModel> table)
{
    auto *content = new ReimpressDialogContent(table);
    QPointer<ReimpressDialogContent> guard(content);
    ConfirmationDialogOptions<ReprintQuantities> options;
    options.contentWidget = content;
    options.expandContentWidget = true;
    options.widthRatio = 1.0 / 7.0;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.bindings = confirmAndCancelKeys(guard);
    const std::optional<ReprintQuantities> quantities
        = co_await kShowConfirmationDialogWithReturn<ReprintQuantities>(
            QStringLiteral("Reimprimir item"), std::move(options));
    if (!quantities || !table)
        co_return;
    std::function<QCoro::Task<void>()> reprint = [table = *table, quantities = *quantities] {
        return InvoiceRepository::rePrintProduction(table, quantities);
    };
    detach(loadingWrapper(std::move(reprint)));
}

} // namespace vn
