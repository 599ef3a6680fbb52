/*
 * Exercises the service clock, the formatting of elapsed service time and the search debouncer,
 * all against real timers. Emissions are collected through lambdas and compared after the event
 * loop has had time to run. The debouncer tests depend on when control returns to that loop, as a
 * pending action cannot run before then. The default delay lives in the global notifier, which the
 * tests share, so it is put back after each of them.
 */
#include "app/core/streams/debouncer.h"
#include "app/core/streams/service_time_stream.h"
#include "app/data/global_notifier.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestTiming : public QObject
{
    Q_OBJECT

private slots:
    // Restores the 500 ms that debouncerDefaultDelayComesFromTheNotifier() expects at its start
    // and then changes to 800.
    void cleanup() { globalNotifier().tempoEsperaPesquisaProduto = 500; }

    void clockEmitsAtOnceOnEveryStart()
    {
        ServiceTimeStream clock(1h);
        QList<QDateTime> ticks;
        connect(
            &clock, &ServiceTimeStream::stream, this, [&](const QDateTime &t) { ticks.append(t); });
        QVERIFY(!clock.isRunning());
        const QDateTime before = QDateTime::currentDateTime();
        clock.start();
        // No event loop has run since start(), so this tick must have been emitted from inside the
        // call itself.
        QCOMPARE(ticks.size(), 1);
        QVERIFY(ticks[0] >= before && ticks[0] <= QDateTime::currentDateTime());
        QCOMPARE(ticks[0].timeSpec(), Qt::LocalTime);
        QVERIFY(clock.isRunning());
        clock.start();
        QCOMPARE(ticks.size(), 2);
        QTest::qWait(20); // time itself
        QCOMPARE(ticks.size(), 2); // one timer, restarted, not a second one
    }

    void clockTicksPeriodically()
    {
        ServiceTimeStream clock(10ms);
        int ticks = 0;
        connect(&clock, &ServiceTimeStream::stream, this, [&] { ++ticks; });
        clock.start();
        // start() accounts for one tick, so reaching four takes at least three expiries of the
        // timer.
        QTRY_VERIFY(ticks >= 4);
        QVERIFY(clock.isRunning());
    }

    void formatServiceTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << u"00h : 00m"_s;
        QTest::newRow("59 s") << qint64(59) << u"00h : 00m"_s;
        QTest::newRow("3599 s") << qint64(3599) << u"00h : 59m"_s;
        // 3725 s is 1 h (3600) plus 2 min (120) plus 5 s; the leftover seconds are dropped, not
        // rounded.
        QTest::newRow("3725 s") << qint64(3725) << u"01h : 02m"_s;
        // Hours do not wrap into days, and the field grows past two digits.
        QTest::newRow("100 h") << qint64(360000) << u"100h : 00m"_s;
    }

    void formatServiceTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(ServiceTimeHelper::formatServiceTimeWithSeconds(seconds), expected);
    }

    void debouncerDefaultDelayComesFromTheNotifier()
    {
        QCOMPARE(VDebouncer().milliseconds(), 500);
        VDebouncer before;
        globalNotifier().tempoEsperaPesquisaProduto = 800;
        QCOMPARE(VDebouncer().milliseconds(), 800);
        QCOMPARE(before.milliseconds(), 500); // taken once, at construction
        QCOMPARE(VDebouncer(300).milliseconds(), 300);
    }

    void debouncerRunsOnlyTheLastAction()
    {
        VDebouncer debouncer(30);
        QStringList ran;
        debouncer.run([&] { ran << u"a"_s; });
        debouncer.run([&] { ran << u"b"_s; });
        debouncer.run([&] { ran << u"c"_s; });
        QVERIFY(ran.isEmpty());
        QVERIFY(debouncer.isPending());
        QTRY_COMPARE(ran, QStringList { u"c"_s });
        QVERIFY(!debouncer.isPending());
        QTest::qWait(60); // time itself: past the delay, nothing more runs
        QCOMPARE(ran, QStringList { u"c"_s });
    }

    void debouncerRestartsTheDelayOnEachRun()
    {
        VDebouncer debouncer(300);
        QStringList ran;
        QElapsedTimer sinceLast;
        qint64 waited = -1;
        for (const auto &name : { u"1"_s, u"2"_s, u"3"_s }) {
            // The name is copied because the loop variable is gone when the action finally runs;
            // the other captures outlive the loop.
            debouncer.run([&, name] {
                ran << name;
                waited = sinceLast.elapsed();
            });
            // Restarted after each run(), so the action reads the time since the last one.
            sinceLast.start();
            QTest::qWait(100); // time itself: the runs are 100 ms apart
        }
        QTRY_COMPARE(ran, QStringList { u"3"_s });
        // Counted from the first run it would have come about 100 ms after the last one; a coarse
        // timer may fire up to 5% early.
        QVERIFY(waited >= 250);
    }

    void destroyedDebouncerDropsItsAction()
    {
        bool ran = false;
        {
            VDebouncer debouncer(10);
            debouncer.run([&] { ran = true; });
        }
        QTest::qWait(30); // time itself: past the delay
        QVERIFY(!ran);
    }

    void actionMayDestroyItsDebouncer()
    {
        auto debouncer = std::make_unique<VDebouncer>(5);
        bool ran = false;
        debouncer->run([&] {
            // Deletes the debouncer from within its own action. The next line still uses a
            // capture, so the running callable must not die with its owner.
            debouncer.reset();
            ran = true;
        });
        QTRY_VERIFY(ran);
        QVERIFY(!debouncer);
    }
};

QTEST_GUILESS_MAIN(TestTiming)
#include "tst_timing.moc"
