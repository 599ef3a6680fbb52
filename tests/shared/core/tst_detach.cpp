/*
 * Checks how results and failures leave a coroutine. A detached task has no caller, so its
 * exception must reach the installed sink; syncWait() must hand a task's value or exception to
 * plain code; a SharedTask must run its work once and give the outcome to each waiter. The sink
 * outlasts the test that sets it, so that test also clears it.
 */
#include "shared/core/detach.h"
#include "shared/core/shared_task.h"
#include "shared/core/vn_error.h"
#include "support/sync_wait.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

class TestDetach : public QObject
{
    Q_OBJECT
private slots:
    void failureOfDetachedTaskReachesSink()
    {
        QString seen;
        vn::setDetachedFailureSink([&seen](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const vn::Error &err) {
                seen = err.text();
            }
        });
        vn::detach([]() -> QCoro::Task<void> {
            // Waiting first moves the throw past the return of detach(), where no surrounding code
            // could catch it.
            QTimer t;
            t.start(1);
            co_await t;
            throw vn::Error(QStringLiteral("boom"));
        }());
        QTRY_COMPARE(seen, QStringLiteral("boom"));
        // The sink holds a reference to the local "seen" and must not outlive it.
        vn::setDetachedFailureSink({});
    }

    void syncWaitRethrows()
    {
        auto failing = []() -> QCoro::Task<int> {
            throw vn::Error(QStringLiteral("x"));
            // Never reached, but it makes the lambda a coroutine; without it the exception would
            // be thrown by the call itself.
            co_return 1;
        };
        QVERIFY_THROWS_EXCEPTION(vn::Error, vn::test::syncWait(failing()));
        auto ok = []() -> QCoro::Task<int> {
            co_return 7;
        };
        QCOMPARE(vn::test::syncWait(ok()), 7);
    }

    // Every waiter of a shared task gets what its one run gave, the one that comes after the end
    // as well; a failure reaches each of them.
    void sharedTaskRunsOnceForAllWaiters_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("value") << false;
        QTest::newRow("failure") << true;
    }
    void sharedTaskRunsOnceForAllWaiters()
    {
        QFETCH(bool, fails);
        int runs = 0;
        auto work = [](int *count, bool failing) -> QCoro::Task<int> {
            ++*count;
            QTimer t;
            t.start(5);
            co_await t;
            if (failing)
                throw vn::Error(QStringLiteral("falhou"));
            co_return 42;
        };
        const vn::SharedTask<int> shared(work(&runs, fails));
        QCOMPARE(runs, 1); // begun at once
        QVERIFY(!shared.isDone());
        auto outcome = [](vn::SharedTask<int> task) -> QCoro::Task<QString> {
            QString text;
            try {
                QCoro::Task<int> pending = task.result();
                text = QString::number(co_await std::move(pending));
            } catch (const vn::Error &e) {
                text = e.text();
            }
            co_return text;
        };
        // Both start waiting while the work is still in its 5 ms timer; the third waiter below
        // comes after the end.
        QCoro::Task<QString> first = outcome(shared);
        QCoro::Task<QString> second = outcome(shared);
        const QString expected = fails ? QStringLiteral("falhou") : QStringLiteral("42");
        QCOMPARE(vn::test::syncWait(std::move(first)), expected);
        QCOMPARE(vn::test::syncWait(std::move(second)), expected);
        QVERIFY(shared.isDone());
        QCOMPARE(vn::test::syncWait(outcome(shared)), expected);
        QCOMPARE(runs, 1);
    }
};

QTEST_GUILESS_MAIN(TestDetach)
#include "tst_detach.moc"
