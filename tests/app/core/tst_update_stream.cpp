#include "app/core/storage/memory.h"
#include "app/core/streams/update_stream.h"

#include "support/box_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// One "second" of refresh delay lasts this long here.
constexpr auto kSecond = 1ms;

class TestUpdateStream : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    static void store(vn::BoxValue delay)
    {
        vn::test::syncWait(Memory1::write(Keys::updateDelay, std::move(delay)));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        vn::initLocalStore(m_dir->path());
    }

    void cleanup() { vn::test::syncWait(vn::localStore().closeAll()); }

    void armedDelay_data()
    {
        QTest::addColumn<vn::BoxValue>("stored");
        QTest::addColumn<int>("seconds");
        QTest::newRow("absent") << vn::BoxValue() << 45;
        QTest::newRow("30") << vn::BoxValue(30) << 30;
        QTest::newRow("5, the least kept") << vn::BoxValue(5) << 5;
        QTest::newRow("4") << vn::BoxValue(4) << 45;
        QTest::newRow("0, an empty field") << vn::BoxValue(0) << 45;
        QTest::newRow("negative") << vn::BoxValue(-10) << 45;
    }

    void armedDelay()
    {
        QFETCH(vn::BoxValue, stored);
        QFETCH(int, seconds);
        store(stored);
        UpdateStream stream(kSecond);
        QTRY_VERIFY(stream.isTimerPending());
        QCOMPARE(stream.pendingInterval(), seconds * kSecond);
        // The stored value is left as it is.
        QCOMPARE(vn::test::syncWait(Memory1::read(Keys::updateDelay)), stored);
    }

    void timerExpiryEmitsAndRearms()
    {
        store(5);
        UpdateStream stream(kSecond);
        int events = 0;
        connect(&stream, &UpdateStream::stream, this, [&] { ++events; });
        QCOMPARE(events, 0); // the first event comes a whole delay after the first use
        QTRY_VERIFY(events >= 3);
        QTRY_VERIFY(stream.isTimerPending());
    }

    void notifyEmitsAtOnceAndRearmsWithTheCurrentSetting()
    {
        store(3600); // an hour of test seconds: only notify() emits here
        UpdateStream stream(kSecond);
        int events = 0;
        connect(&stream, &UpdateStream::stream, this, [&] { ++events; });
        QTRY_VERIFY(stream.isTimerPending());

        store(20);
        stream.notify();
        QCOMPARE(events, 1);
        QTRY_VERIFY(stream.isTimerPending());
        QCOMPARE(stream.pendingInterval(), 20 * kSecond);

        store(0);
        stream.notify();
        stream.notify(); // two in a row leave one pending timer
        QCOMPARE(events, 3);
        QTRY_VERIFY(stream.isTimerPending());
        QCOMPARE(stream.pendingInterval(), 45 * kSecond);
    }

    void delayThatIsNotAnIntegerStopsTheCycle()
    {
        store(u"trinta"_s);
        // The failure of arming is reported, not thrown at the caller.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[detach\\]>> "_s));
        UpdateStream stream(kSecond);
        int events = 0;
        connect(&stream, &UpdateStream::stream, this, [&] { ++events; });
        vn::test::syncWait(Memory1::read(Keys::updateDelay)); // after the stream's own read
        QTest::qWait(100); // time itself: nothing is armed
        QVERIFY(!stream.isTimerPending());
        QCOMPARE(events, 0);

        store(7);
        stream.notify(); // the next notify arms again with a valid setting
        QCOMPARE(events, 1);
        QTRY_VERIFY(stream.isTimerPending());
        QCOMPARE(stream.pendingInterval(), 7 * kSecond);
    }
};

QTEST_GUILESS_MAIN(TestUpdateStream)
#include "tst_update_stream.moc"
