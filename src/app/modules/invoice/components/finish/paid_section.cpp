/*
 * Shows the payments of one order in a table and starts the removal of the one tapped. setOrder()
 * and reload() both start load(), which asks the repository, hands the answer to the table model
 * and the shared paidNotifier(), and then emits paymentsLoaded(), or paymentsFailed() on an error.
 * The model keeps the payments and their ready-made cell texts side by side, row for row, so it
 * can tell whether anything visible changed. Title descriptions come from finishInvoiceNotifier(),
 * whose changed() makes the model compare them again. setOrder() has to come before a reload or a
 * tap, as both use the stored order.
 */
#include "app/modules/invoice/components/finish/paid_section.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/text/formats.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/loading_area.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/kept_cell_delegate.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace vn {

PaymentDataGridSource::PaymentDataGridSource(QObject *parent) : QAbstractTableModel(parent)
{
    restyle();
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        restyle();
        // Without rows the last index would be row -1, which is not valid, so nothing is emitted.
        if (!m_texts.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_texts.size()) - 1, columnCount() - 1));
    });
    // This signal also fires when only the payment value changes; retitle() then finds equal texts
    // and leaves the view alone.
    connect(&finishInvoiceNotifier(), &FinishInvoiceNotifier::changed, this,
        &PaymentDataGridSource::retitle);
}

void PaymentDataGridSource::restyle()
{
    m_font = currentTheme().textTheme.bodyLarge.font();
    m_font.setPixelSize(17);
    m_font.setWeight(QFont::Medium);
    // The icon is tinted with the theme's colour, so it is made again at each theme change.
    m_removeIcon = Assets::icons::cancel.icon(currentTheme().colors.danger);
}

QList<PaymentDataGridSource::RowTexts> PaymentDataGridSource::textsOf(
    const QList<OrcamentoPag> &payments)
{
    QList<RowTexts> texts;
    texts.reserve(payments.size());
    // The texts stand in the order of the Column enum, because data() uses the column number as
    // the index into them.
    for (const OrcamentoPag &payment : payments)
        texts.append(
            { cellText(payment, Title), cellText(payment, Expiration), cellText(payment, Value) });
    return texts;
}

void PaymentDataGridSource::setPayments(QList<OrcamentoPag> payments)
{
    QList<RowTexts> texts = textsOf(payments);
    if (texts == m_texts) {
        // The same rows on screen: the payments behind them are kept for the taps.
        m_payments = std::move(payments);
        return;
    }
    // Both lists change inside the reset: rowCount() counts the texts while a tap looks up the
    // payment by row, so they must keep the same length and order.
    beginResetModel();
    m_payments = std::move(payments);
    m_texts = std::move(texts);
    endResetModel();
}

void PaymentDataGridSource::retitle()
{
    QList<RowTexts> texts = textsOf(m_payments);
    if (texts == m_texts)
        return;
    // The payments are the same, so the row count is too, and dataChanged on the title column is
    // enough. An empty list has returned above, as two empty lists are equal.
    m_texts = std::move(texts);
    emit dataChanged(index(0, Title), index(int(m_texts.size()) - 1, Title));
}

QString PaymentDataGridSource::columnName(Column column)
{
    static const QString kNames[]
        = { QStringLiteral("title"), QStringLiteral("expiration"), QStringLiteral("value") };
    return kNames[column];
}

QString PaymentDataGridSource::cellText(const OrcamentoPag &payment, Column column)
{
    switch (column) {
    case Title: {
        const std::optional<QList<Titulo>> &titles = finishInvoiceNotifier().titles();
        std::optional<QString> description;
        if (titles) {
            for (const Titulo &title : *titles) {
                if (title.id == payment.tituloId) {
                    description = title.descricao;
                    break;
                }
            }
        }
        // A payment of title 3 reads "3 - N/A" while the titles are not loaded, when none has that
        // id, or when the one found has no description.
        return (payment.tituloId ? QString::number(*payment.tituloId) : QStringLiteral("null"))
            + QStringLiteral(" - ") + description.value_or(QStringLiteral("N/A"));
    }
    case Expiration:
        return payment.vencimento ? StringFormater::toDate(*payment.vencimento) : QString();
    case Value:
        // A missing value leaves the cell empty instead of showing a zero amount.
        return payment.valorInformado
            ? DoubleFormater::toMoney(amountOf(payment.valorInformado), QString())
            : QString();
    }
    return QString();
}

int PaymentDataGridSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

int PaymentDataGridSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant PaymentDataGridSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_texts[index.row()][column];
    case Qt::FontRole:
        return m_font;
    case Qt::DecorationRole:
        // The icon only marks the row as removable: a tap on any of its cells asks for the
        // removal.
        if (column == Title)
            return m_removeIcon;
        return {};
    case Qt::UserRole:
        return columnName(column);
    default:
        return {};
    }
}

QVariant PaymentDataGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // "Valor" fits its cells but is never narrower than this (the header sizes a column to fit
    // its contents from the larger of this and its cells).
    if (role == Qt::SizeHintRole && section == Value)
        return QSize(120, -1);
    if (role != Qt::DisplayRole)
        return {};
    static const QString kHeaders[]
        = { QStringLiteral("Titulo"), QStringLiteral("Venc."), QStringLiteral("Valor") };
    return section >= 0 && section < 3 ? QVariant(kHeaders[section]) : QVariant();
}

PaidSection::PaidSection(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_heading = new AppTextAtom({ .text = QStringLiteral("Pagamentos (")
                                        + key(Keyboard::selectPayments) + QStringLiteral(")"),
                                    .style = currentTheme().textTheme.titleMedium },
        this);
    column->addWidget(m_heading);

    m_source = new PaymentDataGridSource(this);
    m_grid = new QTableView;
    m_grid->setModel(m_source);
    m_grid->setItemDelegate(new KeptCellDelegate(m_grid));
    m_grid->setShowGrid(false);
    // Turning selection off does not stop the clicked signal, which the removal relies on.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setIconSize(QSize(18, 18));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView *header = m_grid->horizontalHeader();
    // The title takes the width the others leave: in a view 600 wide, with "Valor" at its least
    // width of 120, it gets 600 - 110 - 120 = 370.
    header->setSectionResizeMode(PaymentDataGridSource::Title, QHeaderView::Stretch);
    header->setSectionResizeMode(PaymentDataGridSource::Expiration, QHeaderView::Fixed);
    header->resizeSection(PaymentDataGridSource::Expiration, 110);
    header->setSectionResizeMode(PaymentDataGridSource::Value, QHeaderView::ResizeToContents);
    header->setMinimumSectionSize(110);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    connect(m_grid, &QTableView::clicked, this,
        [this](const QModelIndex &index) { detach(onRemovePayment(index.row())); });

    auto *panel = new AppRoundedContainer(m_grid, { .radius = 8 });
    m_area = new LoadingArea(panel, this);
    column->addWidget(m_area, 1);
}

void PaidSection::setOrder(const Orcamento &order)
{
    m_order = order;
    reload();
}

void PaidSection::reload()
{
    // Each load takes a new number, which makes the ones before it stale: if load 5 starts while 4
    // is waiting, the answer to 4 is dropped even when it comes last.
    detach(load(++m_generation));
}

QCoro::Task<void> PaidSection::load(int generation)
{
    // The section can be deleted while the request is pending, so after the co_await its members
    // are reached only through this pointer, once checked.
    QPointer<PaidSection> self(this);
    m_loaded = false;
    // Another order's payments are not shown meanwhile, nor offered for removal.
    if (m_shownOrderId != m_order.id)
        m_source->setPayments({});
    // On a reload of the same order, rows already listed stay on screen without a spinner. After a
    // failure with rows still held, the error button stays until an answer comes.
    if (m_source->payments().isEmpty())
        m_area->showLoading();
    // m_order may be replaced during the wait; this copy ties the answer to the order it was asked
    // for.
    const Orcamento order = m_order;
    try {
        const QList<OrcamentoPag> payments = co_await InvoiceRepository::getInvoicePayments(order);
        if (!self || generation != self->m_generation)
            co_return;
        // The shared payments and the rows are set before paymentsLoaded(), so its listeners read
        // the new list. The history dialog's section writes here too, and orderId tells whose
        // payments are held.
        PaidNotifier &paid = paidNotifier();
        paid.payments = payments;
        paid.orderId = order.id;
        self->m_source->setPayments(payments);
        self->m_shownOrderId = order.id;
        self->m_area->showContent();
        self->m_loaded = true;
        emit self->paymentsLoaded();
    } catch (...) {
        // The failure of a stale load is ignored, as a newer one decides what is shown. For the
        // current one m_loaded stays false, and the rows and shared payments keep their former
        // state.
        if (self && generation == self->m_generation) {
            self->m_area->showError(ErrorDetails(std::current_exception()));
            emit self->paymentsFailed();
        }
    }
}

QCoro::Task<void> PaidSection::onRemovePayment(int row)
{
    std::optional<OrcamentoPag> payment;
    // The row is checked against the list as it is now; with 2 payments, row 2 leaves the payment
    // empty, and the controller is called all the same.
    if (row >= 0 && row < m_source->payments().size())
        payment = m_source->payments().at(row);
    return InvoiceController::onRemovePayment(m_order, std::move(payment), this);
}

QCoro::Task<void> showPaymentHistory(Orcamento order)
{
    auto *section = new PaidSection;
    // The load starts before the dialog opens, so the section can first appear with its spinner.
    section->setOrder(order);
    ConfirmationDialogOptions<bool> options;
    options.contentWidget = section;
    options.expandContentWidget = true;
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.widthRatio = 2.0 / 3.0;
    options.heightRatio = 10.0 / 13.0;
    // With neither action button there is no answer to give, so the result is not read; the wait
    // only lasts until the dialog closes.
    co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Histórico de Pagamentos"), std::move(options));
}

} // namespace vn
