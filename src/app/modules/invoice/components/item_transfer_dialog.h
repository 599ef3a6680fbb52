#pragma once

#include "app/data/slot/table_model.h"
#include "app/modules/invoice/components/quantity_rows_content.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class QScrollArea;
class QStackedLayout;

namespace vn {

class TableCardWidget;
class Tappable;

// What the transfer dialog closes with: the destination table and a quantity for every item, in
// the order of the items (0 for an item left out).
struct ItemTransferChoice
{
    TableModel destination;
    ItemQuantities quantities;
};

// "Selecionar itens para transferência": the origin table's tile, the destination picked on the
// tables page, and each sent item with its quantity to move (+, the field, −), the item cards in
// rows that line up: as many of about the screen's width ÷ 3.8 as a row holds share its width,
// their tops on one line. "ENTER - Confirmar" needs a destination that is not closing and one
// quantity above 0; a quantity above the item's only turns the field's border red.
class ItemTransferDialogContent : public QuantityRowsContent
{
    Q_OBJECT
public:
    ItemTransferDialogContent(TableModel origin, QList<SentItem> items, QWidget *parent = nullptr);

    const std::optional<TableModel> &destination() const { return m_destination; }
    void setDestination(TableModel destination);
    // "Mesa Destino": the tables page in selection mode; a tapped table becomes the destination.
    QCoro::Task<void> pickDestination();

    QWidget *destinationArea() const;
    TableCardWidget *destinationTile() const { return m_destinationTile; }

    void confirm() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showOver(const Row &row) override;
    void sizeRows() override;

private:
    QWidget *buildItems();

    TableModel m_origin;
    std::optional<TableModel> m_destination;
    Tappable *m_destinationArea = nullptr;
    QStackedLayout *m_destinationViews = nullptr;
    TableCardWidget *m_destinationTile = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_picking = false;
};

} // namespace vn
