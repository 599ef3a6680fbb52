#pragma once

// What the person did during a day of service and the window showed as accepted, order by order:
// the items (by terminal and step), the payments, how the order ended. One ledger a terminal;
// written as JSON for a ledger kept by another process.

#include "backoffice/shapes.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

namespace vn::test {

// One item of an order as the window told the person it was accepted: by which terminal, at
// which step and how (it left the pending list as the back-office took it, a transfer moved it).
struct LedgerItem
{
    qint64 product = 0;
    Decimal quantity; // negative for a unit moved away
    QString terminal;
    int step = 0;
    QString how;
    // Posted without a reply, then given up with the pending list: the back-office holds it once
    // or not at all.
    bool uncertain = false;
};

// What the person did to one order, as the terminal showed it.
struct OrderLedger
{
    enum class State {
        Open, // left in service
        Parked, // a counter sale set aside
        Billed,
        Joined, // moved onto another table
        Cancelled, // an empty order the person cancelled (F12)
    };
    qint64 id = 0;
    int kind = 5; // tipoPedido
    qint64 number = 0; // table or card number, 0 for a counter sale
    QList<LedgerItem> items;
    QList<std::pair<qint64, Decimal>> payments; // title, value
    bool paymentsShown = false; // payments as the checkout listed them
    bool noteSeen = false; // its NFC-e authorised on screen (billed orders)
    bool noteDialogMissing = false; // billed, and its NFC-e dialog never opened
    State state = State::Open;
    qint64 joinedInto = 0; // the order its items and payments moved to (State::Joined)
    QString terminal;
    int lastStep = 0;
    QString lastStepText;
};

const char *stateName(OrderLedger::State state);

using Totals = QMap<qint64, Decimal>; // product -> quantity

// Quantities summed by product, those that came to nothing left out.
Totals totals(const QList<std::pair<qint64, Decimal>> &list);
Totals totals(const QList<LedgerItem> &list);

// The ledger as JSON lines, and back.
backoffice::Json ledgerToJson(const QList<OrderLedger> &ledgers);
QList<OrderLedger> ledgerFromJson(const backoffice::Json &json);

} // namespace vn::test
