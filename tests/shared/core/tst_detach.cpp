#include "shared/core/detach.h"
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
            QTimer t;
            t.start(1);
            co_await t;
            throw vn::Error(QStringLiteral("boom"));
        }());
        QTRY_COMPARE(seen, QStringLiteral("boom"));
        vn::setDetachedFailureSink({});
    }

    void syncWaitRethrows()
    {
        auto failing = []() -> QCoro::Task<int> {
            throw vn::Error(QStringLiteral("x"));
            co_return 1;
        };
        QVERIFY_THROWS_EXCEPTION(vn::Error, vn::test::syncWait(failing()));
        auto ok = []() -> QCoro::Task<int> {
            co_return 7;
        };
        QCOMPARE(vn::test::syncWait(ok()), 7);
    }
};

QTEST_GUILESS_MAIN(TestDetach)
#include "tst_detach.moc"
