/*
 * Shows the order's customer and its amounts in the checkout, and lets the customer be changed.
 * setOrder() hands each widget an order and the texts are rewritten from it, so it has to be
 * called again after the order changes. A tap on the customer box runs a coroutine that waits for
 * the search dialog and passes the chosen person to InvoiceController. The totals are kept in one
 * list indexed by the Item enum.
 */
#include "app/modules/invoice/components/finish/sale_sections.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/text/formats.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/app_text_with_label.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/molecules/flow_layout.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vn {

namespace { } // namespace

CustomerSection::CustomerSection(QWidget *parent) : Tappable(parent)
{
    setInkRadius(8);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    m_heading = new AppTextAtom(
        { .text = QString(), .style = currentTheme().textTheme.titleMedium }, this);
    m_name = new AppTextAtom({ .text = QString(), .fontSize = 17, .maxLines = 1 }, this);
    column->addWidget(m_heading);
    column->addWidget(m_name);
    setOnTap([this] { detach(onSelectCustomer()); });
}

void CustomerSection::setOrder(const Orcamento &order)
{
    m_order = order;
    // A situacao of 2 is treated as billed here and in onSelectCustomer(): the heading drops its
    // key hint and the tap does nothing.
    const bool billed = order.situacao == 2;
    m_heading->setText(QStringLiteral("Cliente ")
        + (billed ? QString()
                  : QStringLiteral("( ") + key(Keyboard::changeCustomer)
                    + QStringLiteral(" Alterar )")));
    m_name->setText(order.clienteNome.value_or(QString()));
}

QString CustomerSection::heading() const
{
    return m_heading->text();
}

QString CustomerSection::customerName() const
{
    return m_name->text();
}

void CustomerSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentTheme().colors.muted, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one pixel wide is centred on its path, so the half-pixel inset puts the line fully
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintInk(painter);
}

// m_busy keeps a second tap or key press from opening another dialog over the first. It is
// released when the dialog answers, before the change is sent.
QCoro::Task<void> CustomerSection::onSelectCustomer()
{
    if (m_order.situacao == 2 || m_busy)
        co_return;
    QPointer<CustomerSection> self(this);
    m_busy = true;
    // A copy, since setOrder() may replace m_order while the dialog is open: the change still
    // applies to the order it was opened for.
    const Orcamento order = m_order;
    const std::optional<Pessoa> person = co_await customerSelectionDialog(invoiceContext(), 0.4);
    if (self)
        self->m_busy = false;
    // Closing without a choice leaves the order alone. From here on just locals are used, so the
    // change goes ahead even if the section is gone.
    if (!person)
        co_return;
    co_await InvoiceController::onChangeOrderCustomer(*person, order);
}

SaleTotalsSection::SaleTotalsSection(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new AppTextAtom(
        { .text = QStringLiteral("Dados da venda"), .style = currentTheme().textTheme.titleMedium },
        this));
    auto *box = new QWidget(this);
    auto *flow = new FlowLayout(20, 10, box);
    vn::TextStyle valueStyle = currentTheme().textTheme.titleMedium;
    valueStyle.pixelSize = 19;
    valueStyle.weight = QFont::Bold;
    // In the order of the Item enum, which indexes the items built from these labels: one moved
    // here alone would stand beside another item's amount.
    static const QString kLabels[] = { QStringLiteral("SubTotal"), QStringLiteral("Desc. Venda "),
        QStringLiteral("Desc. Itens"), QStringLiteral("Val. Liquido"), QStringLiteral("Val. Pago"),
        QStringLiteral("Restante") };
    for (const QString &label : kLabels) {
        auto *item
            = new AppTextWithLabel({ .data = { label, std::nullopt }, .valueStyle = valueStyle });
        flow->addWidget(item);
        m_items.append(item);
    }
    column->addWidget(box);
}

void SaleTotalsSection::setOrder(const Orcamento &order)
{
    // Again in enum order, one value for each item before Remain. A value that formatMoney() gives
    // no text for reads N/A.
    const std::optional<Decimal> values[] = { order.valorProdutos, order.valorDesconto,
        order.descontoItens, order.valorLiquido, order.valorInformado };
    for (int i = 0; i < Remain; ++i)
        m_items.at(i)->valueAtom()->setText(formatMoney(values[i]).value_or(QStringLiteral("N/A")));
    // Rounded before the sign is read, so label, colour and figure rest on the same number. Net
    // 100 with 120 paid gives -20, shown as Troco 20; with 70 paid it is Restante 30, and an exact
    // payment stays Restante with zero.
    const Decimal left
        = (amountOf(order.valorLiquido) - amountOf(order.valorInformado)).round(moneyDecimals());
    const bool change = left.isNegative();
    m_items.at(Remain)->labelAtom()->setText(
        change ? QStringLiteral("Troco") : QStringLiteral("Restante"));
    m_items.at(Remain)->valueAtom()->setText(DoubleFormater::toMoney(left.abs()));
    m_items.at(Remain)->valueAtom()->setColor(
        change ? currentTheme().colors.changeDue : currentTheme().colors.amountDue);
}

QString SaleTotalsSection::label(Item item) const
{
    return m_items[item]->labelAtom()->text();
}

QString SaleTotalsSection::value(Item item) const
{
    return m_items[item]->valueAtom()->text();
}

QColor SaleTotalsSection::valueColor(Item item) const
{
    return m_items[item]->valueAtom()->resolvedColor();
}

} // namespace vn
