#pragma once

#include "app/modules/invoice/repository/invoice_repository.h"
#include "app/modules/tables/models/table_model.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

namespace vn {

class AppTextAtom;
class AppTextfieldAtom;
template<typename T> class AppAsyncBuilder;

// The quantities of a production reprint, in the order of the items.
using ReprintQuantities = QList<std::pair<SentItem, Decimal>>;

// "Reimprimir item": each sent item that is not cancelled beside its quantity to reprint ("QTD",
// + and −). "ENTER - Confirmar" needs a quantity other than 0 and closes with every item's
// quantity; a quantity above the item's shows "QTD INV." and is still sent. Without a table it
// shows only "Mesa nula".
class ReimpressDialogContent : public QWidget
{
    Q_OBJECT
public:
    explicit ReimpressDialogContent(std::optional<TableModel> table, QWidget *parent = nullptr);

    bool isLoading() const;
    const QList<SentItem> &items() const { return m_items; }
    AppTextfieldAtom *quantityField(int index) const { return m_rows.at(index).field; }
    QWidget *plusButton(int index) const { return m_rows.at(index).plus; }
    QWidget *minusButton(int index) const { return m_rows.at(index).minus; }
    // "QTD INV." under the field.
    bool isOverQuantity(int index) const { return m_rows.at(index).over; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *confirmButton() const { return m_confirm; }

    void plus(int index);
    void minus(int index);
    void confirm();
    void cancel();

signals:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row
    {
        QWidget *block = nullptr;
        AppTextfieldAtom *field = nullptr;
        AppTextAtom *invalid = nullptr;
        QWidget *plus = nullptr;
        QWidget *minus = nullptr;
        bool over = false;
    };

    QWidget *buildItems(const QList<SentItem> &items);
    void validate(int index);
    void sizeBlocks();

    QList<SentItem> m_items;
    QList<Row> m_rows;
    AppAsyncBuilder<QList<SentItem>> *m_builder = nullptr;
    QWidget *m_cancel = nullptr;
    QWidget *m_confirm = nullptr;
    bool m_loaded = false;
};

// Asks the quantities to reprint and, when confirmed, has the server reprint them under the
// spinner (without waiting for it).
QCoro::Task<void> onReimpressDialog(std::optional<TableModel> table);

} // namespace vn
