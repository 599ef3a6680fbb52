/*
 * Holds what dialogs asking a quantity per item share: the field, the two action buttons,
 * stepping, marking a row and collecting the result. A subclass fills m_items and m_rows in
 * parallel, so an index means the same item in both, and stepping, marking and collecting rely on
 * that. The field's text is the only store of a quantity: steps write it, and validate() and
 * quantities() parse it again.
 */
#include "app/modules/invoice/components/quantity_rows_content.h"

#include "app/core/text/app_decimal_formatter.h"
#include "app/modules/invoice/components/quantity_step.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/app_theme.h"

#include <QHBoxLayout>

namespace vn {

namespace {

constexpr int kActionGap = 10;

} // namespace

QuantityRowsContent::QuantityRowsContent(int decimals, QWidget *parent)
    : QWidget(parent), m_decimals(decimals)
{ }

AppTextfieldAtom *QuantityRowsContent::newQuantityField(const QString &text, QWidget *parent,
    std::optional<QString> label, std::function<void(const QString &)> onChanged)
{
    auto *field = new AppTextfieldAtom(
        { .label = std::move(label),
            .fontSize = 16,
            .textAlign = Qt::AlignHCenter,
            .keyboardType = KeyboardType::Decimal,
            .inputFormatters = { std::make_shared<AppDecimalInputFormatter>() },
            .onChanged = std::move(onChanged) },
        parent);
    field->setObjectName(QStringLiteral("quantityField"));
    field->controller()->setText(text);
    return field;
}

QHBoxLayout *QuantityRowsContent::actionRow()
{
    // Has no parent until the caller adds it to a layout; the buttons belong to this widget from
    // the start.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kActionGap);
    m_cancel = quantityDialogButton(
        QStringLiteral("ESC - Cancelar"), alertColor(), [this] { cancel(); }, this);
    // confirm() is looked up at the tap, so a subclass constructor may call actionRow().
    m_confirm = quantityDialogButton(
        QStringLiteral("ENTER - Confirmar"), std::nullopt, [this] { confirm(); }, this);
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_confirm, 1);
    return actions;
}

ItemQuantities QuantityRowsContent::quantities() const
{
    ItemQuantities out;
    for (int i = 0; i < m_items.size(); ++i)
        out.append(
            { m_items.at(i), typedQuantity(m_rows.at(i).field->text()).value_or(Decimal()) });
    return out;
}

void QuantityRowsContent::validate(int index)
{
    Row &row = m_rows[index]; // clazy:exclude=detaching-member (the row's flag is written)
    // An item without a quantity counts as 1: typing 1.5 marks the row, while exactly 1 does not.
    const Decimal limit = m_items.at(index).item.quantidade.value_or(Decimal(1));
    row.over = typedQuantity(row.field->text()).value_or(Decimal()) > limit;
    showOver(row);
}

void QuantityRowsContent::plus(int index)
{
    AppTextfieldAtom *field = m_rows.at(index).field;
    // There is no upper bound: a step past the item's quantity is written and only marked.
    writeQuantity(*field->controller(), quantityPlusOne(field->text(), m_decimals));
    validate(index);
}

void QuantityRowsContent::minus(int index)
{
    AppTextfieldAtom *field = m_rows.at(index).field;
    // No text means the quantity is already 0, so field, caret and mark stay as they are.
    if (const std::optional<QString> text = quantityMinusOne(field->text(), m_decimals)) {
        writeQuantity(*field->controller(), *text);
        validate(index);
    }
}

void QuantityRowsContent::cancel()
{
    closeDialogOf(this);
}

QColor QuantityRowsContent::alertColor()
{
    return currentTheme().colors.error;
}

void QuantityRowsContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeRows();
}

} // namespace vn
