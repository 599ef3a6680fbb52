#pragma once

#include "shared/models/pagamento.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace vn {

template<typename T> class AppAsyncBuilder;

// The rows of the cash-desk grid, built once from the movements: each row holds the named cells
// "Codigo", "Abertura", "Conta-corrente", "Data fechamento", "Hora fechamento", "Valor abertura",
// "Total entrada", "Total saida", "Saldo", "Situação"; every column but "Codigo" is shown. A cell
// shows its value's plain text: texts as sent, decimals in plain notation (100.0), the situation
// as its code, a missing value as "null". The account is the description of the employee's
// account (GlobalNotifier::userAccounts) with the movement's id, empty when there is none.
class CashDeskDataGridSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CashDeskDataGridSource(const QList<Movimento> &movements, QObject *parent = nullptr);

    static const QStringList &cellNames();
    static const QStringList &columnNames();

    QString cell(int row, const QString &name) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<QStringList> m_rows; // cells in cellNames() order
};

// The employee's cash movements ("cashDesk" route): a row with a plus button, then the movements
// in a grid (the spinner while they load, the error button on failure, the empty view for none).
class CashDeskPage : public QWidget
{
    Q_OBJECT
public:
    explicit CashDeskPage(QWidget *parent = nullptr);

    // The grid once the movements have arrived, or null.
    QWidget *grid() const;

private:
    QWidget *_defaultGrid(const QList<Movimento> &movements);

    AppAsyncBuilder<QList<Movimento>> *m_builder;
};

} // namespace vn
