#pragma once

// The checkout's customer box and totals.

#include "app_design_system/modules/global/atoms/tappable.h"
#include "shared/models/orcamento.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vn {

class AppTextAtom;
class AppTextWithLabel;

// The order's customer; a tap (or the changeCustomer key) changes it unless the order is billed.
class CustomerSection : public vn::Tappable
{
    Q_OBJECT
public:
    explicit CustomerSection(QWidget *parent = nullptr);

    void setOrder(const Orcamento &order);
    // `_onSelectCustomer`: the customer search, then the change on the server.
    QCoro::Task<void> onSelectCustomer();

    QString heading() const;
    QString customerName() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Orcamento m_order;
    AppTextAtom *m_heading;
    AppTextAtom *m_name;
    bool m_busy = false;
};

// "Dados da venda": the amounts the server computed, and what is left or the change due.
class SaleTotalsSection : public QWidget
{
    Q_OBJECT
public:
    enum Item { SubTotal, Discount, ItemDiscount, Net, Paid, Remain };

    explicit SaleTotalsSection(QWidget *parent = nullptr);

    void setOrder(const Orcamento &order);

    // The label and the value of an item as shown.
    QString label(Item item) const;
    QString value(Item item) const;
    QColor valueColor(Item item) const;

private:
    QList<AppTextWithLabel *> m_items;
};

} // namespace vn
