// The back-office's fault switches over real HTTP: shares of the requests answered 500, cut in
// the middle of the answer or answered late, drawn from a seed; the port closed for a while.
// A request answered 500 or cut is not served.
#include "support/backoffice_fixture.h"

#include <QElapsedTimer>
#include <QtTest>

using backoffice::Json;
using vn::test::BackofficeFixture;
using vn::test::HttpClient;

class TestBackofficeFaults : public QObject
{
    Q_OBJECT

    BackofficeFixture m_fixture;

    Json counts()
    {
        HttpClient control(m_fixture.baseUrl());
        return control.get(QStringLiteral("/__test/faults")).json()["data"];
    }

private slots:
    void init() { QVERIFY(m_fixture.reset().isEmpty()); }

    void shares_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status"); // what a faulted request gets; 0: the answer is cut
        QTest::newRow("server errors") << QStringLiteral("serverErrors") << 500;
        QTest::newRow("cut replies") << QStringLiteral("cutReplies") << 0;
        QTest::newRow("slow replies") << QStringLiteral("slowReplies") << 200;
    }
    // Every request faulted (share 1), the test hooks spared; a faulted write changes nothing,
    // except a slow one, which is served and answered late. Share 0 switches them off.
    void shares()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        HttpClient control(m_fixture.baseUrl());
        control.post(QStringLiteral("/__test/faults"),
            Json { { kind.toStdString(), 1.0 }, { "slowMilliseconds", 300 }, { "seed", 7 } });
        HttpClient client(m_fixture.baseUrl());
        client.setToken(m_fixture.token());
        const qint64 before = m_fixture.server().state().proximaComanda;
        QElapsedTimer clock;
        clock.start();
        // A write: the next card number is reserved.
        const vn::test::HttpResult reserved = client.post(
            QStringLiteral("/mobile/gerarNumeroNovaComanda"), Json { { "empresaId", 1 } });
        if (status == 0)
            QVERIFY(reserved.json().is_discarded()); // half an answer
        else
            QCOMPARE(reserved.status, status);
        QCOMPARE(m_fixture.server().state().proximaComanda, before + (status == 200 ? 1 : 0));
        if (status == 200)
            QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(counts()[kind.toStdString()], Json(1));
        QCOMPARE(m_fixture.server().requests().last().status, status);

        control.post(QStringLiteral("/__test/faults"), Json::object());
        QCOMPARE(client.get(QStringLiteral("/sistema/empresa")).status, 200);
    }

    // A share draws the same faults for the same seed; spared paths are never faulted.
    void seededAndSpared()
    {
        auto run = [this](quint32 seed) {
            backoffice::Faults faults;
            faults.serverErrors = 0.5;
            faults.seed = seed;
            faults.spared = { QStringLiteral("/sistema/configuracao") };
            m_fixture.server().setFaults(faults);
            HttpClient client(m_fixture.baseUrl());
            client.setToken(m_fixture.token());
            QList<int> statuses;
            for (int i = 0; i < 12; ++i)
                statuses << client.get(QStringLiteral("/sistema/empresa")).status;
            for (int i = 0; i < 4; ++i)
                statuses << client.get(QStringLiteral("/sistema/configuracao")).status;
            return statuses;
        };
        const QList<int> first = run(11);
        QCOMPARE(run(11), first);
        QVERIFY(first.mid(0, 12).contains(500) && first.mid(0, 12).contains(200));
        QCOMPARE(first.mid(12), QList<int>({ 200, 200, 200, 200 }));
    }

    // The port refuses connections for a while, then the same port answers again.
    void refusal()
    {
        HttpClient control(m_fixture.baseUrl());
        control.post(QStringLiteral("/__test/refuse"), Json { { "milliseconds", 400 } });
        QTRY_VERIFY(!m_fixture.server().isListening());
        QCOMPARE(HttpClient(m_fixture.baseUrl()).get(QStringLiteral("/sistema/empresa")).status, 0);
        QTRY_VERIFY(m_fixture.server().isListening());
        QCOMPARE(HttpClient(m_fixture.baseUrl()).get(QStringLiteral("/__test/faults")).status, 200);
        QCOMPARE(counts()["refusals"], Json(1));
    }
};

QTEST_MAIN(TestBackofficeFaults)
#include "tst_backoffice_faults.moc"
