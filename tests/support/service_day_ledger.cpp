/*
 * Carries the ledgers of a service day between processes as JSON and sums amounts by id for
 * comparison. An order is written as an object with named fields, while its items and payments are
 * arrays read by position, so ledgerToJson and ledgerFromJson have to change together. States
 * travel as the names stateName gives and stateFromName takes back. The reader fills absent order
 * fields with defaults and also accepts shorter item arrays.
 */
#include "support/service_day_ledger.h"

namespace vn::test {

using backoffice::Json;

namespace {

// Any name not listed, "open" included, reads as Open, so a new state needs a line here as well as
// in stateName or it comes back as Open.
OrderLedger::State stateFromName(const std::string &name)
{
    if (name == "parked")
        return OrderLedger::State::Parked;
    if (name == "billed")
        return OrderLedger::State::Billed;
    if (name == "joined")
        return OrderLedger::State::Joined;
    if (name == "cancelled")
        return OrderLedger::State::Cancelled;
    return OrderLedger::State::Open;
}

} // namespace

const char *stateName(OrderLedger::State s)
{
    switch (s) {
    case OrderLedger::State::Open:
        return "open";
    case OrderLedger::State::Parked:
        return "parked";
    case OrderLedger::State::Billed:
        return "billed";
    case OrderLedger::State::Joined:
        return "joined";
    case OrderLedger::State::Cancelled:
        return "cancelled";
    }
    return "?";
}

Totals totals(const QList<std::pair<qint64, Decimal>> &list)
{
    Totals out;
    for (const auto &[id, amount] : list)
        out[id] = out.value(id) + amount;
    // Without this, an item added and then moved away would stay as an id with zero and differ
    // from a map that lacks the id: (7, 2), (9, 1), (7, -2) must leave only 9 -> 1.
    out.removeIf([](const auto &it) { return it.value().isZero(); });
    return out;
}

// Terminal, step and the uncertain flag play no part: an uncertain item counts with its full
// quantity.
Totals totals(const QList<LedgerItem> &list)
{
    QList<std::pair<qint64, Decimal>> pairs;
    for (const LedgerItem &i : list)
        pairs.append({ i.product, i.quantity });
    return totals(pairs);
}

Json ledgerToJson(const QList<OrderLedger> &ledgers)
{
    Json list = Json::array();
    for (const OrderLedger &l : ledgers) {
        Json items = Json::array();
        // The order of these six values is the format. Quantities go as text with three decimals,
        // so they never pass through a floating-point number.
        for (const LedgerItem &i : l.items)
            items.push_back(Json::array({ i.product, i.quantity.toString(3).toStdString(),
                i.terminal.toStdString(), i.step, i.how.toStdString(), i.uncertain }));
        Json payments = Json::array();
        for (const auto &[title, value] : l.payments)
            payments.push_back(Json::array({ title, value.toString(2).toStdString() }));
        list.push_back(Json { { "id", l.id }, { "kind", l.kind }, { "number", l.number },
            { "items", items }, { "payments", payments }, { "state", stateName(l.state) },
            { "joinedInto", l.joinedInto }, { "paymentsShown", l.paymentsShown },
            { "noteSeen", l.noteSeen }, { "noteDialogMissing", l.noteDialogMissing },
            { "terminal", l.terminal.toStdString() }, { "lastStep", l.lastStep },
            { "lastStepText", l.lastStepText.toStdString() } });
    }
    return list;
}

QList<OrderLedger> ledgerFromJson(const Json &json)
{
    QList<OrderLedger> out;
    if (!json.is_array())
        return out;
    // Text that does not parse becomes a default Decimal, but a value that is not a string makes
    // get throw.
    auto decimal = [](const Json &v) {
        return Decimal::parse(QString::fromStdString(v.get<std::string>())).value_or(Decimal());
    };
    for (const Json &j : json) {
        OrderLedger l;
        l.id = j.value("id", qint64(0));
        l.kind = j.value("kind", 5);
        l.number = j.value("number", qint64(0));
        for (const Json &i : j.value("items", Json::array())) {
            const auto string = [&i](std::size_t at) {
                return i.size() > at && i[at].is_string()
                    ? QString::fromStdString(i[at].get<std::string>())
                    : QString();
            };
            // Product and quantity must be present; the rest is optional. An item of just
            // [product, quantity] takes the order's terminal, step 0, an empty `how`, and counts
            // as certain.
            l.items.append({ i[0].get<qint64>(), decimal(i[1]),
                i.size() > 2 ? string(2)
                             : QString::fromStdString(j.value("terminal", std::string())),
                i.size() > 3 && i[3].is_number() ? i[3].get<int>() : 0, string(4),
                i.size() > 5 && i[5].is_boolean() && i[5].get<bool>() });
        }
        for (const Json &p : j.value("payments", Json::array()))
            l.payments.append({ p[0].get<qint64>(), decimal(p[1]) });
        l.state = stateFromName(j.value("state", std::string("open")));
        l.joinedInto = j.value("joinedInto", qint64(0));
        l.paymentsShown = j.value("paymentsShown", false);
        l.noteSeen = j.value("noteSeen", false);
        l.noteDialogMissing = j.value("noteDialogMissing", false);
        l.terminal = QString::fromStdString(j.value("terminal", std::string()));
        l.lastStep = j.value("lastStep", 0);
        l.lastStepText = QString::fromStdString(j.value("lastStepText", std::string()));
        out.append(l);
    }
    return out;
}

} // namespace vn::test
