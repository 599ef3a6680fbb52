/*
 * Checks the slot model and the join notifiers that gather slots to be merged. The join tests
 * build slots with slot() and pass them to pick: the first one accepted becomes the destination,
 * and later ones are added or removed as sources. They read the outcome from the returned
 * JoinPick, from mainTable and subTables, and from the number of changed signals. The notifiers
 * and the snackbar host outlive a single test, so init clears them before each one.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "support/root_window.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vn;

namespace {

// A slot that is not open gets an order whose id is 100 plus its number, so slot 7 carries order
// 107, while an open slot has none. The default total of 10 keeps a source clear of the zero-total
// refusal.
TableModel slot(qint64 number, TableStatus status, std::optional<Decimal> total = Decimal(10))
{
    TableModel s;
    s.number = number;
    s.status = status;
    s.invoiceType = kTableType;
    s.total = total;
    if (status != TableStatus::open)
        s.invoice = Orcamento { .id = 100 + number };
    return s;
}

// Reduces slots to their numbers in list order, so a comparison checks both which sources are held
// and their order.
QList<qint64> numbers(const QList<TableModel> &list)
{
    QList<qint64> out;
    for (const TableModel &s : list)
        out.append(s.number);
    return out;
}

// Null when no card is showing. The refusal tests expect that, since pick reports a refusal by its
// return value and leaves telling the user to its caller.
SnackbarCard *currentSnackbar()
{
    return qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
}

} // namespace

class TstTableSlots : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::RootWindow> m_root;

private slots:
    void initTestCase() { m_root = std::make_unique<test::RootWindow>(); }

    void init()
    {
        kSnackbarKey()->clear();
        joinTableNotifier().clearState();
        cardJoinTableNotifier().clearState();
    }

    // Colours are written as 0xAARRGGBB, the layout rgba() returns, so the leading FF means fully
    // opaque.
    void statusLabelsAndColours_data()
    {
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("colour");
        QTest::newRow("open") << TableStatus::open << u"Livre"_qs << 0xFF61C554u;
        QTest::newRow("busy") << TableStatus::busy << u"Ocupada"_qs << 0xFFF34D4Du;
        QTest::newRow("closing") << TableStatus::closing << u"Fechamento"_qs << 0xFF1086FFu;
        QTest::newRow("closed") << TableStatus::closed << u"Faturada"_qs << 0xFF37DAFEu;
    }

    void statusLabelsAndColours()
    {
        QFETCH(TableStatus, status);
        QFETCH(QString, label);
        QFETCH(uint, colour);
        QCOMPARE(tableStatusLabel(status), label);
        QCOMPARE(tableStatusColor(status).rgba(), colour);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const TableModel busy = slot(7, TableStatus::busy, Decimal::fromDouble(59.7));
        const TableModel same = busy.copyWith();
        QCOMPARE(same.number, 7);
        QCOMPARE(same.total, busy.total);
        QCOMPARE(same.invoiceId(), busy.invoiceId());

        // None keeps the old value: copyWith cannot clear a field.
        const TableModel kept = busy.copyWith({ .invoice = std::nullopt, .total = std::nullopt });
        QCOMPARE(kept.total, busy.total);
        QVERIFY(kept.invoice);

        // Order 107 is replaced by 9 along with the status and total; the number and type were not
        // given and must stay as they were.
        const TableModel changed = busy.copyWith({ .invoice = Orcamento { .id = 9 },
            .status = TableStatus::closing,
            .total = Decimal(1) });
        QCOMPARE(changed.invoiceId(), 9);
        QCOMPARE(changed.status, TableStatus::closing);
        QCOMPARE(changed.total, Decimal(1));
        QCOMPARE(changed.number, 7);
        QCOMPARE(changed.invoiceType, kTableType);

        // A fresh counter sale has a known total of zero, not a missing one, and no order yet.
        const TableModel counter = TableModel::freshCounterSale();
        QVERIFY(counter.isCounterSale());
        QCOMPARE(counter.number, 0);
        QCOMPARE(counter.total, Decimal(0));
        QVERIFY(!counter.invoice);
        QCOMPARE(counter.typeLabel(), u"Balcão"_qs);
    }

    // Closed and closing slots cannot be picked, not even as the destination.
    void blockedSlotIsRefused_data()
    {
        QTest::addColumn<TableStatus>("status");
        QTest::newRow("closed") << TableStatus::closed;
        QTest::newRow("closing") << TableStatus::closing;
    }

    // The screen shows "Edição bloqueada" for the refusal (TestTablesPage::joinMarksAndCancel).
    void blockedSlotIsRefused()
    {
        QFETCH(TableStatus, status);
        JoinNotifier &join = joinTableNotifier();
        QSignalSpy changed(&join, &JoinNotifier::changed);
        // Nothing has been picked yet, so this slot would become the destination; the pick below,
        // made once 5 is the destination, tries the same status as a source.
        QCOMPARE(join.pick(slot(4, status)), JoinPick::Blocked);
        QVERIFY(!join.mainTable());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!currentSnackbar());

        QCOMPARE(join.pick(slot(5, TableStatus::busy)), JoinPick::Taken);
        QCOMPARE(join.pick(slot(6, status)), JoinPick::Blocked);
        QVERIFY(join.subTables().isEmpty());
        // The one signal comes from taking 5. Refused picks emit nothing.
        QCOMPARE(changed.count(), 1);
    }

    void sourcesToggleAndKeepTheirOrder()
    {
        JoinNotifier &join = joinTableNotifier();
        QSignalSpy changed(&join, &JoinNotifier::changed);
        // An open slot is accepted as the destination, though not as a source.
        join.pick(slot(4, TableStatus::open));
        QCOMPARE(join.mainTable()->number, 4);
        QCOMPARE(changed.count(), 1);

        // The destination again, and a free slot as a source: nothing, nobody told.
        join.pick(slot(4, TableStatus::open));
        join.pick(slot(8, TableStatus::open));
        QCOMPARE(changed.count(), 1);
        QVERIFY(join.subTables().isEmpty());

        join.pick(slot(7, TableStatus::busy));
        join.pick(slot(9, TableStatus::busy));
        join.pick(slot(3, TableStatus::busy));
        join.pick(slot(9, TableStatus::busy)); // the same number again: taken out
        // The sources went 7, then 7 9, then 7 9 3, and the second 9 removed it. Those four picks
        // and the destination make five signals.
        QCOMPARE(numbers(join.subTables()), (QList<qint64> { 7, 3 }));
        QCOMPARE(changed.count(), 5);
        QVERIFY(join.isPicked(3));
        QVERIFY(!join.isPicked(9));

        join.clearState();
        QVERIFY(!join.mainTable());
        QVERIFY(join.subTables().isEmpty());
        // clearState empties the notifier without emitting changed, so the count stays at 5 and
        // listeners are not told.
        QCOMPARE(changed.count(), 5);
    }

    // Both notifiers must refuse the same way, so the rows only switch which one is used.
    void zeroTotalSourceIsRefused_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::newRow("tables") << false;
        QTest::newRow("cards") << true;
    }

    // Only the cards page says so (TestTablesPage::cardJoinRefusesZeroTotal).
    void zeroTotalSourceIsRefused()
    {
        QFETCH(bool, cards);
        // The casts give both branches the same type, so the reference binds to the shared
        // notifier itself.
        JoinNotifier &join = cards ? static_cast<JoinNotifier &>(cardJoinTableNotifier())
                                   : static_cast<JoinNotifier &>(joinTableNotifier());
        // Takes the destination's place first, so that the next pick is judged as a source.
        join.pick(slot(4, TableStatus::busy));
        QCOMPARE(join.pick(slot(7, TableStatus::busy, Decimal(0))), JoinPick::ZeroTotal);
        QVERIFY(join.subTables().isEmpty());
        QVERIFY(!currentSnackbar());
        // A total that is not known is not a zero total.
        join.pick(slot(8, TableStatus::busy, std::nullopt));
        QCOMPARE(numbers(join.subTables()), (QList<qint64> { 8 }));
    }
};

QTEST_MAIN(TstTableSlots)
#include "tst_table_slots.moc"
