#pragma once

#include "app/modules/invoice/notfiers/invoice_nofitiers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace vn {

class AppTextAtom;

// One pending item of the order panel: the product, its quantity, unit price and total, the
// observation and the additionals. Taps edit the quantity, the unit price and the observation, or
// remove the item; each change replaces the record at the tile's position in the pending list.
class LocalProductItemTile : public QWidget
{
    Q_OBJECT
public:
    LocalProductItemTile(PendingItem item, int index, QWidget *parent = nullptr);

    const PendingItem &item() const { return m_item; }
    int index() const { return m_index; }

    // quantity × price + Σ additional quantity × additional price (the additionals are not
    // multiplied by the item's quantity); an absent price counts as 0.
    static Decimal getTotalItem(const PendingItem &item);

    QCoro::Task<void> onEditAmount();
    QCoro::Task<void> onEditValue();
    QCoro::Task<void> onEditObservation();
    QCoro::Task<void> onRemove();

    QWidget *amountArea() const { return m_amount; }
    QWidget *valueArea() const { return m_value; }
    QWidget *observationArea() const { return m_observation; }
    QWidget *removeButton() const { return m_remove; }
    // The texts shown, top to bottom.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QCoro::Task<void> editAmount(PendingItem item, int index);
    static QCoro::Task<void> editValue(PendingItem item, int index);
    static QCoro::Task<void> editObservation(PendingItem item, int index);
    static QCoro::Task<void> remove(PendingItem item, int index);

    PendingItem m_item;
    int m_index;
    QWidget *m_amount = nullptr;
    QWidget *m_value = nullptr;
    QWidget *m_observation = nullptr;
    QWidget *m_remove = nullptr;
};

} // namespace vn
