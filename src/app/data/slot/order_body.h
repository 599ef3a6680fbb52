#pragma once

#include "shared/json/json.h"

#include <QDateTime>
#include <QString>

namespace vn {

// The pieces of an order's body that every module creating orders sends alike.
struct OrderBody
{
    // A new order's state and figures, all at zero ("situacao" 1 to "valorPago"), in wire order.
    static void putOpeningFigures(vn::Json &body);

    // ---- texts of the present time sent in bodies ----

    // "2024-05-03 14:07:09.512" (local time, no zone).
    static QString timestampText(const QDateTime &at);
    // The timestamp with "T" in place of the blank.
    static QString emissionTimestampText(const QDateTime &at);
    // "09:05"
    static QString emissionTimeText(const QDateTime &at);
    // "9:5": hours and minutes without leading zeros.
    static QString itemTimeText(const QDateTime &at);
};

} // namespace vn
