#pragma once

#include "shared/models/pagamento.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QObject>

#include <optional>

namespace vn {

// The payments of the open checkout. Its notification is the checkout's refresh signal: the dialog
// reloads the order and the paid list its payments.
class PaidNotifier : public QObject
{
    Q_OBJECT
public:
    // As the paid list last loaded them, for `orderId`.
    std::optional<QList<OrcamentoPag>> payments;
    std::optional<qint64> orderId;

    // The sum of `valorPago` over the payments (0 without any).
    Decimal getPaidValue() const;
    // Whether the payments held are those of this order.
    bool holdsPaymentsOf(std::optional<qint64> order) const;
    // Forgets the payments (a new checkout starts with an empty list).
    void reset();
    void notify() { emit changed(); }

    // A change of the payments sent to the server and not answered yet: the list shown may be
    // behind it. settled() follows the last one's end (after its notify(), when it went through).
    void beginChange() { ++m_changing; }
    void endChange();
    bool isChanging() const { return m_changing > 0; }

signals:
    void changed();
    void settled();

private:
    int m_changing = 0;
};

PaidNotifier &paidNotifier();

} // namespace vn
