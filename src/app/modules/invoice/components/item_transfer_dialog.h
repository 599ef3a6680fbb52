#pragma once

#include "app/modules/invoice/repository/invoice_repository.h"
#include "app/modules/tables/models/table_model.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class QScrollArea;
class QStackedLayout;

namespace vn {

class AppTextfieldAtom;
class TableCardWidget;
class Tappable;

// What the transfer dialog closes with: the destination table and a quantity for every item, in
// the order of the items (0 for an item left out).
struct ItemTransferChoice
{
    TableModel destination;
    QList<std::pair<SentItem, Decimal>> quantities;
};

// "Selecionar itens para transferência": the origin table's tile, the destination picked on the
// tables page, and each sent item with its quantity to move (+, the field, −), the item cards in
// rows that line up: as many of about the screen's width ÷ 3.8 as a row holds share its width,
// their tops on one line. "ENTER - Confirmar" needs a destination that is not closing and one
// quantity above 0; a quantity above the item's only turns the field's border red.
class ItemTransferDialogContent : public QWidget
{
    Q_OBJECT
public:
    ItemTransferDialogContent(TableModel origin, QList<SentItem> items, QWidget *parent = nullptr);

    const std::optional<TableModel> &destination() const { return m_destination; }
    void setDestination(TableModel destination);
    // "Mesa Destino": the tables page in selection mode; a tapped table becomes the destination.
    QCoro::Task<void> pickDestination();

    int itemCount() const { return int(m_rows.size()); }
    const SentItem &item(int index) const { return m_items.at(index); }
    AppTextfieldAtom *quantityField(int index) const { return m_rows.at(index).field; }
    QWidget *plusButton(int index) const { return m_rows.at(index).plus; }
    QWidget *minusButton(int index) const { return m_rows.at(index).minus; }
    bool isOverQuantity(int index) const { return m_rows.at(index).over; }
    QWidget *destinationArea() const;
    TableCardWidget *destinationTile() const { return m_destinationTile; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *confirmButton() const { return m_confirm; }

    void plus(int index);
    void minus(int index);
    void confirm();
    void cancel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QWidget *tile = nullptr;
        AppTextfieldAtom *field = nullptr;
        QWidget *plus = nullptr;
        QWidget *minus = nullptr;
        bool over = false;
    };

    QWidget *buildItems();
    void validate(int index);
    void sizeTiles();

    TableModel m_origin;
    QList<SentItem> m_items;
    QList<Row> m_rows;
    std::optional<TableModel> m_destination;
    Tappable *m_destinationArea = nullptr;
    QStackedLayout *m_destinationViews = nullptr;
    TableCardWidget *m_destinationTile = nullptr;
    QWidget *m_cancel = nullptr;
    QWidget *m_confirm = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_picking = false;
};

} // namespace vn
