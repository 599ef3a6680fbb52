#pragma once

#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"

#include <QAbstractTableModel>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class QTableView;

namespace vn {

class AppTextAtom;
class LoadingArea;

// The paid list's rows: "Titulo" (the title's id and description), "Venc." and "Valor".
class PaymentDataGridSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Title, Expiration, Value };

    explicit PaymentDataGridSource(QObject *parent = nullptr);

    // The rows are reset only when what they show changes.
    void setPayments(QList<OrcamentoPag> payments);
    const QList<OrcamentoPag> &payments() const { return m_payments; }

    // The cell's text: "3 - CARTÃO", "17/05/24", "59,70".
    static QString cellText(const OrcamentoPag &payment, Column column);
    // The column's name ("title", "expiration", "value").
    static QString columnName(Column column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    using RowTexts = std::array<QString, 3>;
    static QList<RowTexts> textsOf(const QList<OrcamentoPag> &payments);
    // The titles' descriptions changed: the cells that name them follow.
    void retitle();
    void restyle();

    QList<OrcamentoPag> m_payments;
    QList<RowTexts> m_texts; // shown, per row and column
    QFont m_font;
    QIcon m_removeIcon;
};

// The order's payments. A tap on a payment asks to remove it. Also shown alone as the payment
// history of a billed order.
class PaidSection : public QWidget
{
    Q_OBJECT
public:
    explicit PaidSection(QWidget *parent = nullptr);

    void setOrder(const Orcamento &order);
    // Loads the payments again (done at each checkout refresh).
    void reload();

    // `_onRemovePayment`: the payment at `row` of the list.
    QCoro::Task<void> onRemovePayment(int row);

    QTableView *grid() const { return m_grid; }
    PaymentDataGridSource *source() const { return m_source; }
    bool hasLoaded() const { return m_loaded; }

signals:
    // The payments of the order set have loaded (also when they are none).
    void paymentsLoaded();
    // They could not be loaded: the area shows the error.
    void paymentsFailed();

private:
    QCoro::Task<void> load(int generation);

    Orcamento m_order;
    std::optional<qint64> m_shownOrderId; // whose payments the list shows
    int m_generation = 0;
    bool m_loaded = false;
    AppTextAtom *m_heading;
    LoadingArea *m_area;
    QTableView *m_grid;
    PaymentDataGridSource *m_source;
};

// The dialog "Histórico de Pagamentos" with the paid list of a billed order; completes when it
// closes.
QCoro::Task<void> showPaymentHistory(Orcamento order);

} // namespace vn
