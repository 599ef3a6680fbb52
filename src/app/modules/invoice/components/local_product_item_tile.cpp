/*
 * Shows one pending item and writes edits back to the shared pending list. The tile is a snapshot:
 * its labels are built once from the record, and the shown code never changes m_item afterwards.
 * Each tap starts a static coroutine with its own copy of the record and the index, so an edit
 * does not depend on the tile still existing. The coroutine opens a dialog, copies the typed text
 * out on confirmation, checks the index against the list again, and only then replaces or removes
 * the entry through localProducts().
 */
#include "app/modules/invoice/components/local_product_item_tile.h"

#include "app/core/text/app_decimal_formatter.h"
#include "app/core/text/formats.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_number_field.h"
#include "app/global_widgets/app_text_with_label.h"
#include "app/global_widgets/bound_line_edit.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/dialog_editor.h"
#include "app/modules/invoice/components/icon_tap_button.h"
#include "app/modules/invoice/components/item_texts.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr qreal kWidthRatio = 2.0 / 3.0;
constexpr auto kFocusDelay = std::chrono::milliseconds(300);

// A label and its value that runs an action when tapped.
class TapArea : public Tappable
{
public:
    // The content is handed over without a parent and belongs to this area from here on. The
    // action runs on a tap anywhere in the area, not only on the value.
    TapArea(QWidget *content, std::function<void()> action, QWidget *parent) : Tappable(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        content->setParent(this);
        layout->addWidget(content);
        setOnTap(std::move(action));
        setInkRadius(6);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Only the ink is drawn: the area has no surface of its own, so the card painted by the
        // tile shows through.
        QPainter p(this);
        paintInk(p);
    }
};

// Made without a parent, so the caller has to give it one, as TapArea does. A value colour also
// brings its own text style, and an inlined pair lets the value take the rest of the line.
AppTextWithLabel *pair(const QString &label, std::optional<QString> value,
    std::optional<QColor> valueColor = std::nullopt, bool inlined = false)
{
    AppTextWithLabel::Params params;
    params.data = { label, std::move(value) };
    params.valueColor = valueColor;
    params.inlined = inlined;
    params.expandValue = inlined;
    if (valueColor)
        params.valueStyle = TextStyle { kPoppins, 14, QFont::Medium };
    return new AppTextWithLabel(params);
}

QString unitOf(const PendingItem &item)
{
    return unitName(item.product.unidadeId);
}

// Decides whether the quantity editor accepts decimals; for the other units, or none, it takes
// whole numbers.
bool isFractionalUnit(const QString &unit)
{
    return unit == u"KG" || unit == u"M";
}

ConfirmationDialogOptions<bool> editDialog(QWidget *content, qreal heightRatio)
{
    ConfirmationDialogOptions<bool> options;
    options.contentWidget = content;
    options.expandContentWidget = true;
    options.widthRatio = kWidthRatio;
    options.heightRatio = heightRatio;
    // Only reports the confirmation. The editors below replace it with one that also takes the
    // typed text.
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    return options;
}

} // namespace

LocalProductItemTile::LocalProductItemTile(PendingItem item, int index, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_index(index)
{
    setObjectName(QStringLiteral("LocalProductItemTile"));
    auto *column = new QVBoxLayout(this);
    // The second 10 at the bottom is the strip below the card: paintEvent ends the card 10 above
    // the widget's edge, so both numbers have to change together.
    column->setContentsMargins(12, 10, 12, 10 + 10);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new AppTextAtom(
        AppTextAtom::Params { .text
            = (m_item.product.id ? QString::number(*m_item.product.id) : QStringLiteral("null"))
                + QStringLiteral(" - ") + m_item.product.descricao.value_or(QStringLiteral("N/A")),
            .fontWeight = QFont::Medium,
            .textAlign = Qt::AlignLeft,
            .maxLines = 2 },
        this);
    title->setObjectName(QStringLiteral("pendingTitle"));
    header->addWidget(title, 1);
    auto *trash
        = new IconTapButton(Assets::icons::trash, currentTheme().colors.itemAlert, 24, this);
    trash->setObjectName(QStringLiteral("removePending"));
    trash->setAccessibleName(QStringLiteral("Remover"));
    m_remove = trash;
    QPointer<LocalProductItemTile> self(this);
    // The tap handlers capture this copy and the index, never the tile, because the coroutine they
    // start can outlast the tile. Each edit therefore begins from the record as it was when the
    // tile was built.
    const PendingItem record = m_item;
    trash->setOnTap([record, index] { detach(remove(record, index)); });
    header->addWidget(trash, 0, Qt::AlignTop);
    column->addLayout(header);

    const QString unit = unitOf(m_item);
    auto *values = new QHBoxLayout;
    values->setSpacing(0);
    m_amount = new TapArea(
        pair(QStringLiteral("QTD"), quantityText(m_item.quantity, quantityDecimals(unit), unit)),
        [record, index] { detach(editAmount(record, index)); }, this);
    m_amount->setObjectName(QStringLiteral("editAmount"));
    values->addWidget(m_amount, 1);
    std::optional<QString> price;
    // An absent price leaves the value unset here, while the total below counts it as 0.
    if (m_item.product.valorVenda)
        price = DoubleFormater::toMoney(*m_item.product.valorVenda);
    m_value = new TapArea(
        pair(QStringLiteral("V. UNIT"), price),
        [record, index] { detach(editValue(record, index)); }, this);
    m_value->setObjectName(QStringLiteral("editValue"));
    values->addWidget(m_value, 1);
    values->addSpacing(20);
    auto *total = new QWidget(this);
    auto *totalColumn = new QVBoxLayout(total);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(5);
    totalColumn->addWidget(new AppTextAtom(AppTextAtom::Params { .text = QStringLiteral("TOTAL"),
                                               .fontWeight = QFont::Medium,
                                               .fontSize = 12,
                                               .textAlign = Qt::AlignLeft,
                                               .maxLines = 1 },
        total));
    auto *totalValue = new AppTextAtom(
        AppTextAtom::Params { .text = DoubleFormater::toMoney(getTotalItem(m_item)),
            .color = currentTheme().colors.pendingTotal,
            .fontWeight = QFont::Medium,
            .fontSize = 14,
            .textAlign = Qt::AlignLeft,
            .maxLines = 1 },
        total);
    totalValue->setObjectName(QStringLiteral("pendingTotal"));
    totalColumn->addWidget(totalValue);
    values->addWidget(total, 1);
    column->addLayout(values);

    m_observation = new TapArea(
        pair(QStringLiteral("OBS: "), m_item.observation, std::nullopt, true),
        [record, index] { detach(editObservation(record, index)); }, this);
    m_observation->setObjectName(QStringLiteral("editObservation"));
    column->addWidget(m_observation);

    // An absent list and an empty one look alike: neither the heading nor the divider is made.
    if (m_item.additionals && !m_item.additionals->isEmpty()) {
        column->addWidget(
            new AppTextAtom(AppTextAtom::Params { .text = QStringLiteral("Adicionais"),
                                .fontWeight = QFont::Medium,
                                .textAlign = Qt::AlignLeft },
                this));
        column->addWidget(new AppDashDivider(AppDashDivider::Params {}, this));
        for (const auto &[additional, quantity] : *m_item.additionals) {
            auto *row = new QHBoxLayout;
            auto *chip = new AppTextAtom(AppTextAtom::Params { .text = plainDecimalText(quantity)
                                                 + u' ' + unitName(additional.unidadeId),
                                             .fontSize = 11 },
                this);
            chip->setObjectName(QStringLiteral("additionalChip"));
            row->addWidget(new AppRoundedContainer(chip,
                AppRoundedContainer::Params { .color = currentTheme().colors.itemChip,
                    .padding = QMargins(6, 2, 6, 2),
                    .radius = 6 },
                this));
            row->addWidget(new AppTextAtom(AppTextAtom::Params { .text
                                               = additional.descricao.value_or(QString()),
                                               .textAlign = Qt::AlignLeft },
                               this),
                1);
            // The same product that getTotalItem adds for this additional, so the rows and the
            // item's own amount sum to the total shown.
            const Decimal amount = additional.valorUnitario.value_or(Decimal()) * quantity;
            row->addWidget(new AppTextAtom(DoubleFormater::toMoney(amount), this));
            column->addLayout(row);
        }
    }
    // paintEvent reads the theme's colours each time, so a repaint is enough to give the card the
    // new ones.
    onThemeChanged(this, [this] { update(); });
}

Decimal LocalProductItemTile::getTotalItem(const PendingItem &item)
{
    // The item's own part. Only this product uses the item's quantity: 0.5 at 20.00 starts the sum
    // at 10.00, or at 0 when there is no price.
    Decimal total = item.quantity * item.product.valorVenda.value_or(Decimal());
    if (item.additionals) {
        for (const auto &[additional, quantity] : *item.additionals)
            total += additional.valorUnitario.value_or(Decimal()) * quantity;
    }
    return total;
}

QStringList LocalProductItemTile::texts() const
{
    QStringList out;
    // The search goes down through all levels, so the labels inside the tap areas and the chips
    // are found as well as the direct children.
    for (const auto *text : findChildren<AppTextAtom *>())
        out << text->text();
    return out;
}

void LocalProductItemTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors &colors = currentTheme().colors;
    QPainterPath card;
    // Half a pixel in on every side puts the border's 1-wide line on whole pixels instead of
    // blurring it over two, and keeps it from being cut off at the widget's edge.
    card.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 10 - 1), 10, 10);
    p.fillPath(card, colors.itemCard);
    p.setPen(QPen(colors.itemCardBorder, 1));
    p.drawPath(card);
}

QCoro::Task<void> LocalProductItemTile::onEditAmount()
{
    // Passes copies of the record and the index, so this runs exactly as a tap on the area does
    // and does not need the tile once it has started.
    return editAmount(m_item, m_index);
}

QCoro::Task<void> LocalProductItemTile::onEditValue()
{
    return editValue(m_item, m_index);
}

QCoro::Task<void> LocalProductItemTile::onEditObservation()
{
    return editObservation(m_item, m_index);
}

QCoro::Task<void> LocalProductItemTile::onRemove()
{
    return remove(m_item, m_index);
}

// The item comes by value on purpose: the coroutine's frame keeps it across the await, where a
// reference could be left pointing at a tile that is gone.
QCoro::Task<void> LocalProductItemTile::editAmount(PendingItem item, int index)
{
    const QString unit = unitOf(item);
    const bool fractional = isFractionalUnit(unit);
    QString initial
        = item.quantity.toString(globalNotifier().casasDecimaisQuantidade, Rounding::HalfUp, u',');
    // A whole-number unit drops the comma and what follows, because the field takes no decimals:
    // with three configured places, 2 is first written "2,000" and then cut to "2".
    if (!fractional)
        initial = initial.section(u',', 0, 0);
    auto *controller = new TextEditingController(initial);
    // The controller can go away with the field before the confirmation runs, so it is watched and
    // not held as a plain pointer.
    QPointer<TextEditingController> text(controller);
    auto *field = new AppNumberField(AppNumberField::Params {
        .controller = controller, .decimal = fractional, .onFocus = [](TextEditingController *c) {
            c->selectAll();
        } });
    focusEditorLater(field->editor(), kFocusDelay, true);
    ConfirmationDialogOptions<bool> options = editDialog(field, 5.0 / 9.0);
    QString typed;
    // The text is taken at the moment of confirming, as the field may no longer exist when the
    // await returns. The reference to typed holds because this frame stays suspended while the
    // dialog is open.
    options.onConfirm = [text, &typed] {
        typed = text ? text->text() : QString();
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> confirmed = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Editar Quantidade"), std::move(options));
    // Cancelling and closing without an answer are the same here: the list is left alone.
    if (!confirmed.value_or(false))
        co_return;
    // The field uses a comma and the parser a point: "1,5" is read as "1.5". Text that does not
    // parse changes nothing.
    const std::optional<Decimal> quantity = Decimal::parse(typed.replace(u',', u'.'));
    // The list can shrink while the dialog is open, so the position is compared with its present
    // size and not with the one at the tap.
    if (!quantity || index >= localProducts().productList().size())
        co_return;
    // Only the quantity differs in the copy; the whole record is written back, with its other
    // values as the tile had them.
    item.quantity = *quantity;
    localProducts().updateItemByIndex(index, std::move(item));
}

QCoro::Task<void> LocalProductItemTile::editValue(PendingItem item, int index)
{
    // The price with the money decimals and a comma, as the money mask writes it: 12.5 is 12,50.
    const QString initial
        = item.product.valorVenda.value_or(Decimal()).toString(globalNotifier().casasDecimaisValor);
    auto *field = new AppTextfieldAtom(AppTextfieldAtom::Params { .fontSize = 18,
        .textAlign = Qt::AlignHCenter,
        .inputFormatters = { std::make_shared<AppDecimalInputFormatter>() } });
    // Set through the controller after the field is made, because the initial text has to be there
    // before the delayed focus reaches the editor.
    field->controller()->setText(initial);
    QPointer<TextEditingController> text(field->controller());
    focusEditorLater(field->editor(), kFocusDelay, true);
    ConfirmationDialogOptions<bool> options = editDialog(field, 2.0 / 3.0);
    QString typed;
    // As for the quantity: the text is copied while the dialog is still answering, and an absent
    // controller gives an empty text.
    options.onConfirm = [text, &typed] {
        typed = text ? text->text() : QString();
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> confirmed = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Editar Valor"), std::move(options));
    if (!confirmed.value_or(false))
        co_return;
    const std::optional<Decimal> price = Decimal::parse(typed.replace(u',', u'.'));
    if (!price || index >= localProducts().productList().size())
        co_return;
    // The price belongs to the product and not to the item, so the product is replaced by a copy
    // with the new price. The quantity, observation and additionals of the record stay.
    item.product = item.product.copyWith(*price);
    localProducts().updateItemByIndex(index, std::move(item));
}

QCoro::Task<void> LocalProductItemTile::editObservation(PendingItem item, int index)
{
    auto *field = new AppTextfieldAtom(AppTextfieldAtom::Params {
        .fontSize = 18, .textAlign = Qt::AlignHCenter, .minLines = 1, .maxLines = 4 });
    field->controller()->setText(item.observation.value_or(QString()));
    enterConfirmsNote(field);
    QPointer<TextEditingController> text(field->controller());
    focusEditorLater(field->editor(), kFocusDelay, false, true);
    ConfirmationDialogOptions<bool> options = editDialog(field, 0.5);
    // What was typed goes only by Escape, the close icon or "ESC - Cancelar", not by a click
    // beside the dialog.
    options.barrierDismissible = false;
    QString typed;
    options.onConfirm = [text, &typed] {
        typed = text ? text->text() : QString();
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> confirmed = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Editar Observação"), std::move(options));
    // Any text is a valid observation, so only the answer and the position are checked before the
    // write.
    if (!confirmed.value_or(false) || index >= localProducts().productList().size())
        co_return;
    // A cleared field is stored as an empty text, not as an absent observation.
    item.observation = typed;
    localProducts().updateItemByIndex(index, std::move(item));
}

QCoro::Task<void> LocalProductItemTile::remove(PendingItem item, int index)
{
    // The question names the item by its first two words: "Suco de Laranja" becomes "Suco de". A
    // shorter description is used whole, and an absent one leaves the name out.
    const QStringList words = item.product.descricao.value_or(QString()).split(u' ').mid(0, 2);
    ConfirmationDialogOptions<bool> options;
    options.message = QStringLiteral("Tem certeza que deseja remover ") + words.join(u' ');
    options.widthRatio = kWidthRatio;
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> confirmed = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Remover Item"), std::move(options));
    // Removal goes by position, not by the record, so an index past the end of the present list
    // does nothing. The record served only for the question's text.
    if (confirmed.value_or(false) && index < localProducts().productList().size())
        localProducts().removeProduct(index);
}

} // namespace vn
