/*
 * Reads the back-office's state over HTTP and checks it against the ledgers of the terminals,
 * giving one line of text per disagreement; an empty list means that both sides tell the same day.
 * compareDay first merges the ledgers by order id and moves what joined orders held onto their
 * final destination, then indexes the back-office's items, payments and notes by order, and last
 * walks the back-office's orders and the merged ledgers so that an order known to one side alone
 * is noticed too. Records are read through small tolerant readers, and quantities and amounts are
 * brought to a fixed number of decimals before they are compared. Nothing here changes the
 * back-office or the ledgers passed in.
 */
#include "support/service_day_comparison.h"

#include "support/backoffice_fixture.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace vn::test {

using backoffice::Json;

namespace {

// Fields of the back-office's records, read whatever their type (null included).
qint64 num(const Json &record, const char *key)
{
    // A missing key, a null and a value of another type all read as 0, so callers can't tell them
    // from a real 0.
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<qint64>() : 0;
}

bool flag(const Json &record, const char *key)
{
    // Only a JSON true counts; a missing key, null, or a number such as 1 reads as false.
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

QString text(const Json &record, const char *key)
{
    // Empty stands for missing, null and non-text alike; openOrdersIn relies on this to fall back
    // to reading the field as a number.
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

Decimal amountOf(const Json &value, int decimals)
{
    // The value goes through text with the given decimals and back, so quantities (3) and money
    // (2) are compared at that precision. Text that does not parse becomes a default Decimal
    // instead of stopping the comparison.
    return Decimal::parse(Decimal::fromJson(value).toString(decimals)).value_or(Decimal());
}

// Whether `held` is what was accepted for sure plus some of the items whose post got no reply
// before they were given up (each held once or not at all).
bool heldAsAccepted(const Totals &held, const QList<LedgerItem> &accepted)
{
    // Items accepted for sure are totalled; uncertain ones stay separate quantities per product,
    // because each of them may be held or not independently of the others.
    QList<LedgerItem> sure;
    QMap<qint64, QList<Decimal>> maybe;
    for (const LedgerItem &i : accepted) {
        if (i.uncertain)
            maybe[i.product].append(i.quantity);
        else
            sure.append(i);
    }
    const Totals base = totals(sure);
    QSet<qint64> products;
    // Products from all three sources are needed: one held but never accepted, or accepted but not
    // held, must be checked as well as those on both sides.
    for (const Totals *t : { &held, &base })
        for (auto it = t->cbegin(); it != t->cend(); ++it)
            products.insert(it.key());
    for (auto it = maybe.cbegin(); it != maybe.cend(); ++it)
        products.insert(it.key());
    // What is held beyond the sure total must be zero or the sum of some uncertain quantities.
    // With 3 held, 1 sure and uncertain 1 and 2, the rest is 2: mask 1 gives 1, mask 2 gives 2, so
    // the product passes. With 5 held the rest is 4, which no mask reaches (1, 2 or 3), and the
    // whole order fails.
    for (const qint64 product : std::as_const(products)) {
        const Decimal rest = held.value(product) - base.value(product);
        // The subsets double with every item, so at most twelve uncertain items of a product take
        // part, which keeps the search to 4095 masks.
        const QList<Decimal> options = maybe.value(product).mid(0, 12);
        bool found = rest.isZero();
        for (int mask = 1; !found && mask < (1 << options.size()); ++mask) {
            Decimal sum;
            for (int bit = 0; bit < options.size(); ++bit) {
                if (mask & (1 << bit))
                    sum = sum + options.at(bit);
            }
            found = sum == rest;
        }
        if (!found)
            return false;
    }
    return true;
}

QString describe(const Totals &list)
{
    QStringList parts;
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        parts << QStringLiteral("%1×%2").arg(it.key()).arg(it.value().toString(3));
    return u'[' + parts.join(u", ") + u']';
}

QString describe(const QList<std::pair<qint64, Decimal>> &list)
{
    QStringList parts;
    for (const auto &[id, amount] : list)
        parts << QStringLiteral("%1×%2").arg(id).arg(amount.toString(3));
    return u'[' + parts.join(u", ") + u']';
}

// Works on its own copy, ordering by id and then by amount, so two lists compare equal whatever
// order the payments came in, while repeated payments still count.
QList<std::pair<qint64, Decimal>> sorted(QList<std::pair<qint64, Decimal>> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Keeps a payment as often as the list that has it more often. For a = 1×10, 1×10 and b = 1×10,
// 2×5 the result is 1×10, 1×10, 2×5: the first of b is matched in a, the second is added.
QList<std::pair<qint64, Decimal>> unitedPayments(
    const QList<std::pair<qint64, Decimal>> &a, const QList<std::pair<qint64, Decimal>> &b)
{
    QList<std::pair<qint64, Decimal>> out = a;
    QList<std::pair<qint64, Decimal>> rest = a;
    for (const auto &payment : b) {
        // A matched payment leaves `rest`, so it can't also absorb a second equal payment of b,
        // which is then appended as one of its own.
        if (const qsizetype i = rest.indexOf(payment); i >= 0)
            rest.remove(i);
        else
            out.append(payment);
    }
    return out;
}

} // namespace

// Blocks on one GET. A body that is not an object, or one without "data", gives an empty object,
// in which compareDay finds no orders and so reports those of the ledgers as missing.
Json readBackofficeState(const QString &backofficeUrl)
{
    HttpClient control(backofficeUrl);
    const HttpResult result = control.get(QStringLiteral("/__test/state"));
    const Json body = result.json();
    return body.is_object() ? body.value("data", Json::object()) : Json::object();
}

// Describes the orders in service at a table or card as text for a message, each with its id, net
// amount and count of items not cancelled.
QString openOrdersIn(const Json &state, int kind, qint64 number)
{
    QStringList found;
    for (const Json &order : state.value("orcamentos", Json::array())) {
        // numeroMesa is accepted as text or as a number; "21" and 21 both match table 21.
        const qint64 shown = text(order, "numeroMesa").isEmpty()
            ? num(order, "numeroMesa")
            : text(order, "numeroMesa").toLongLong();
        if (num(order, "tipoPedido") != kind || num(order, "situacao") != 1
            || flag(order, "cancelado") || shown != number)
            continue;
        const qint64 id = num(order, "id");
        int items = 0;
        for (const Json &item : state.value("itens", Json::array())) {
            if (num(item, "orcamentoId") == id && !flag(item, "cancelado"))
                ++items;
        }
        found << QStringLiteral("%1 (%2, %3 items)")
                     .arg(id)
                     .arg(amountOf(order.value("valorLiquido", Json()), 2).toString(2))
                     .arg(items);
    }
    return found.isEmpty() ? QStringLiteral("no open order") : found.join(u", ");
}

// `before` is the state at the start of the day and tells the orders that already existed from
// those opened since; `after` is the state being judged. Ledgers of several terminals may be
// passed in one list, also when they hold the same order.
QStringList compareDay(const QList<OrderLedger> &ledgers, const Json &before, const Json &after)
{
    // The ledgers of every terminal, merged by order.
    QMap<qint64, OrderLedger> merged;
    for (const OrderLedger &l : ledgers) {
        auto it = merged.find(l.id);
        if (it == merged.end()) {
            merged.insert(l.id, l);
            continue;
        }
        // Each ledger brings its own accepted items, so they add up without looking for
        // duplicates: one unit from each of two terminals makes two expected.
        it->items += l.items;
        // A list read off a checkout holds the other terminal's payments too: each payment counts
        // once, as often as the longer list has it.
        if (it->paymentsShown || l.paymentsShown)
            it->payments = unitedPayments(it->payments, l.payments);
        else
            it->payments += l.payments;
        // The greater enumerator wins, so the order in which OrderLedger::State declares its
        // values decides the outcome when terminals left an order in different states.
        it->state = std::max(it->state, l.state);
        // The text of the latest step is kept for the messages, with its terminal in front; on
        // equal step numbers the ledger read later wins, and a step of 0 leaves the text as it
        // was.
        if (l.lastStep >= it->lastStep) {
            it->lastStep = l.lastStep;
            it->lastStepText = l.lastStep ? l.terminal + u": " + l.lastStepText : it->lastStepText;
        }
        if (l.joinedInto)
            it->joinedInto = l.joinedInto;
        it->paymentsShown = it->paymentsShown || l.paymentsShown;
        it->noteSeen = it->noteSeen || l.noteSeen;
        it->noteDialogMissing = it->noteDialogMissing || l.noteDialogMissing;
    }
    // What a join moved, whichever terminal had put it there, is on the destination's order.
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        if (it->state != OrderLedger::State::Joined || !it->joinedInto)
            continue;
        // Follows joins to the last order: with 10 joined into 11 and 11 into 12, what 10 held
        // goes straight to 12, so the order in which the map is walked doesn't matter. The limit
        // of 64 hops ends the loop should joins form a circle.
        qint64 target = it->joinedInto;
        for (int hops = 0; hops < 64 && merged.value(target).state == OrderLedger::State::Joined
             && merged.value(target).joinedInto;
             ++hops)
            target = merged.value(target).joinedInto;
        // The check for a known target also keeps merged[target] from inserting a new order while
        // the map is being walked.
        if (target == it->id || !merged.contains(target))
            continue;
        merged[target].items += it->items;
        // Payments read off the destination's checkout already hold those moved onto it.
        if (!merged[target].paymentsShown)
            merged[target].payments += it->payments;
        // Emptied so that the joined order is expected to hold nothing any more and its items are
        // not counted on both orders.
        it->items.clear();
        it->payments.clear();
    }
    QMap<qint64, QList<std::pair<qint64, Decimal>>> items;
    for (const Json &item : after.value("itens", Json::array())) {
        // Cancelled items are left out here, so an order whose items were all cancelled counts as
        // empty further down.
        if (flag(item, "cancelado"))
            continue;
        items[num(item, "orcamentoId")].append(
            { num(item, "produtoId"), amountOf(item["quantidade"], 3) });
    }
    QMap<qint64, QList<std::pair<qint64, Decimal>>> payments;
    for (const Json &p : after.value("pagamentos", Json::array()))
        payments[num(p, "orcamentoId")].append({ num(p, "tituloId"), amountOf(p["valorPago"], 2) });
    QMap<qint64, int> authorisedNotes;
    QMap<qint64, int> notes;
    // Both counts are needed: the total shows a doubled note even when only one of the two was
    // authorised.
    for (const Json &n : after.value("notasFiscais", Json::array())) {
        const qint64 order = num(n, "orcamentoId");
        ++notes[order];
        if (num(n, "situacao") == 3)
            ++authorisedNotes[order];
    }
    QMap<qint64, Json> seedOrders;
    for (const Json &o : before.value("orcamentos", Json::array()))
        seedOrders.insert(num(o, "id"), o);

    QStringList differences;
    QSet<qint64> seen;
    for (const Json &order : after.value("orcamentos", Json::array())) {
        const qint64 id = num(order, "id");
        seen.insert(id);
        const bool cancelled = flag(order, "cancelado");
        const int situacao = num(order, "situacao");
        // Orders from before the day must keep their state, cancellation and block. They are
        // settled here, so neither their items and payments nor a ledger for them are looked at.
        if (seedOrders.contains(id)) {
            const Json &was = seedOrders[id];
            if (num(was, "situacao") != situacao || flag(was, "cancelado") != cancelled
                || num(was, "situacaoBloqueio") != num(order, "situacaoBloqueio"))
                differences << QStringLiteral("order %1 (not touched during the day) changed: "
                                              "situacao %2 -> %3")
                                   .arg(id)
                                   .arg(num(was, "situacao"))
                                   .arg(situacao);
            continue;
        }
        auto it = merged.find(id);
        if (it == merged.end()) {
            // A card created ("Criar Comanda") whose page then failed to open stays empty; so does
            // a counter sale whose creation's reply was lost (the send made the next one).
            const qint64 kind = num(order, "tipoPedido");
            // Only kinds 4 and 2 are excused, and only with no items, no payments and situacao
            // still 1; an unexpected table is reported even when empty. Cancelled orders pass
            // whatever their kind.
            const bool leftEmpty = (kind == 4 || kind == 2) && items.value(id).isEmpty()
                && payments.value(id).isEmpty() && situacao == 1;
            if (!cancelled && !leftEmpty)
                differences << QStringLiteral("order %1 (tipoPedido %2, number %3) was not opened "
                                              "by anyone: %4 items")
                                   .arg(id)
                                   .arg(num(order, "tipoPedido"))
                                   .arg(text(order, "numeroMesa"))
                                   .arg(items.value(id).size());
            continue;
        }
        const OrderLedger &l = *it;
        const QString where = QStringLiteral("order %1 (%2 %3, last step %4: %5)")
                                  .arg(id)
                                  .arg(l.kind == 5      ? u"table"
                                          : l.kind == 4 ? u"card"
                                                        : u"counter")
                                  .arg(l.number)
                                  .arg(l.lastStep)
                                  .arg(l.lastStepText);
        // `accepted` includes the uncertain items and serves the message; the verdict comes from
        // heldAsAccepted, which weighs them separately.
        if (const Totals held = totals(items.value(id)), accepted = totals(l.items);
            !heldAsAccepted(held, l.items)) {
            // Each item of a product that differs, with the step and terminal that accepted it.
            QStringList why;
            for (const LedgerItem &i : l.items) {
                if (held.value(i.product) != accepted.value(i.product))
                    why << QStringLiteral("%1×%2 %3 step %4: %5")
                               .arg(i.product)
                               .arg(i.quantity.toString(3), i.terminal)
                               .arg(i.step)
                               .arg(i.how);
            }
            differences << where
                    + QStringLiteral(": items %1 on the back-office, %2 accepted%3")
                          .arg(describe(held), describe(accepted),
                              why.isEmpty() ? QString() : u" (" + why.join(u"; ") + u')');
        }
        // Payments have no uncertain share: the two lists must match exactly, repeats included.
        if (sorted(payments.value(id)) != sorted(l.payments))
            differences << where
                    + QStringLiteral(": payments %1 on the back-office, %2 made")
                          .arg(describe(sorted(payments.value(id))), describe(sorted(l.payments)));
        // The merged state decides which situacao, cancellation and notes the back-office must
        // show; one order can add several differences.
        switch (l.state) {
        case OrderLedger::State::Billed:
            if (situacao != 2 || cancelled)
                differences << where
                        + QStringLiteral(": billed but situacao %1%2")
                              .arg(situacao)
                              .arg(cancelled ? QStringLiteral(", cancelled") : QString());
            // A note not seen (the log-out came first) may be missing, never doubled.
            if (l.noteSeen ? (authorisedNotes.value(id) != 1 || notes.value(id) != 1)
                           : notes.value(id) > 1)
                differences << where
                        + QStringLiteral(": %1 notes (%2 authorised), one expected")
                              .arg(notes.value(id))
                              .arg(authorisedNotes.value(id));
            if (l.noteDialogMissing)
                differences << where + QStringLiteral(": billed, its NFC-e dialog did not open");
            break;
        case OrderLedger::State::Joined:
            if (!cancelled)
                differences << where + QStringLiteral(": joined away but still in service");
            break;
        case OrderLedger::State::Cancelled:
            if (!cancelled || notes.value(id) != 0)
                differences << where
                        + QStringLiteral(": cancelled but situacao %1, %2 notes")
                              .arg(situacao)
                              .arg(notes.value(id));
            break;
        case OrderLedger::State::Open:
        case OrderLedger::State::Parked:
            if (situacao != 1 || cancelled)
                differences << where
                        + QStringLiteral(": left %1 but situacao %2%3")
                              .arg(QString::fromLatin1(stateName(l.state)))
                              .arg(situacao)
                              .arg(cancelled ? QStringLiteral(", cancelled") : QString());
            if (notes.value(id) != 0)
                differences << where + QStringLiteral(": a note for an order not billed");
            break;
        }
    }
    // The other direction: orders in a ledger that the back-office does not list at all, whatever
    // state they were left in.
    for (const OrderLedger &l : std::as_const(merged)) {
        if (!seen.contains(l.id))
            differences << QStringLiteral(
                "order %1 (last step %2: %3) is missing on the back-office")
                               .arg(l.id)
                               .arg(l.lastStep)
                               .arg(l.lastStepText);
    }
    return differences;
}

} // namespace vn::test
