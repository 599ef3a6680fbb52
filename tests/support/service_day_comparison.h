#pragma once

// The end of a day of service: the back-office's state, read through its /__test/ hooks, against
// the ledgers of every terminal of the day.

#include "support/service_day_ledger.h"

#include <QString>
#include <QStringList>

namespace vn::test {

// The back-office's whole state through its /__test/state hook.
backoffice::Json readBackofficeState(const QString &backofficeUrl);

// The differences between the back-office's state and the ledgers of every terminal of the day
// (merged by order), one line each with the order and the step that last touched it. Orders of
// `before` (the state before the day) must be as they were.
QStringList compareDay(const QList<OrderLedger> &ledgers, const backoffice::Json &before,
    const backoffice::Json &after);

// The open orders of a table or card in the back-office's state: "id (value, items)" each.
QString openOrdersIn(const backoffice::Json &state, int kind, qint64 number);

} // namespace vn::test
