/*
 * Formats times and opening values for order bodies. It keeps no state, and the caller supplies
 * the time.
 */
#include "app/data/slot/order_body.h"

namespace vn {

QString OrderBody::timestampText(const QDateTime &at)
{
    // Qt keeps milliseconds only, so the microsecond digits never apply.
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Overwrites these keys if the body already has them and leaves its other keys alone.
void OrderBody::putOpeningFigures(Json &body)
{
    body["situacao"] = 1;
    body["valorBruto"] = 0;
    body["valorInformado"] = 0;
    body["valorLiquido"] = 0;
    body["valorDesconto"] = 0;
    body["valorAcrescimo"] = 0;
    body["valorPago"] = 0;
}

QString OrderBody::emissionTimestampText(const QDateTime &at)
{
    // The format holds a single blank, between date and time, so 2024-05-03 14:07 starts
    // "2024-05-03T14:07".
    return timestampText(at).replace(u' ', u'T');
}

QString OrderBody::emissionTimeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm"));
}

QString OrderBody::itemTimeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("H:m"));
}

} // namespace vn
