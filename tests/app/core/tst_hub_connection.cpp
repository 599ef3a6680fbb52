/*
 * Runs HubConnection against a ScaleHub listening in the same process: starting, calls in both
 * directions, keep-alive pings, lost links, the reconnection schedule and stopping. Each test gets
 * a fresh hub from init, connects through connected(), and then steers the server side to refuse,
 * drop, close or stay silent. Both ends share one event loop, so effects that cross the link are
 * waited for with QTRY macros, signal spies or syncWait, while local effects are checked at once.
 * The spies are made before the event they are to catch.
 */
#include "app/core/hub/hub_connection.h"
#include "scalehub/scale_hub.h"
#include "support/sync_wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace vn;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

using vn::test::syncWait;

namespace {

// Short waits so that a lost link and every reconnection try fit in a fraction of a second.
HubOptions quickOptions()
{
    // One entry is one reconnection try, so this list allows four. The first comes without delay.
    // reconnectionTriesFollowTheScheduleThenGiveUp repeats the same numbers and has to change
    // along with them.
    HubOptions o;
    o.reconnectDelays = { 0ms, 40ms, 100ms, 160ms };
    o.startTimeout = 2s;
    return o;
}

} // namespace

class TestHubConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<scalehub::ScaleHub> m_hub;

    // Returns a connection whose start has finished; a failed start throws from here and the test
    // goes no further. The options are taken by value, so a test can adjust its own copy of
    // quickOptions first.
    std::unique_ptr<HubConnection> connected(HubOptions options = quickOptions())
    {
        auto hub = std::make_unique<HubConnection>(QUrl(m_hub->hubUrl()), std::move(options));
        syncWait(hub->start());
        return hub;
    }

private slots:
    void init()
    {
        m_hub = std::make_unique<scalehub::ScaleHub>();
        QVERIFY(m_hub->listen() != 0);
    }
    // The connections are locals of the tests, so they are gone before the hub is destroyed here.
    void cleanup() { m_hub.reset(); }

    void framesSplitAtTheSeparator()
    {
        hub::FrameReader reader;
        // The byte 0x1e ends a message. The first piece holds one whole message and the beginning
        // of another, which the reader keeps until the next piece completes it; the separators
        // themselves are not part of the frames. In these literals a hex digit right after \x1e
        // would be read as part of the escape.
        QCOMPARE(reader.feed("{\"type\":6}\x1e{\"ty"), QList<QByteArray> { "{\"type\":6}" });
        QVERIFY(reader.hasPartialFrame());
        QCOMPARE(reader.feed("pe\":7}\x1e{}\x1e"), (QList<QByteArray> { "{\"type\":7}", "{}" }));
        QVERIFY(!reader.hasPartialFrame());
    }

    void startNegotiatesOpensTheSocketAndShakesHands()
    {
        auto hub = connected();
        QCOMPARE(hub->state(), HubConnectionState::Connected);
        QVERIFY(!hub->connectionId().isEmpty());
        // The client can finish its start before the server side is up to date, so the count is
        // waited for.
        QTRY_COMPARE(m_hub->clientCount(), 1);
        QStringList kinds;
        for (const auto &e : m_hub->events())
            kinds << e.kind;
        // The order counts: the negotiation comes before the socket, and the handshake goes over
        // the open socket.
        QCOMPARE(kinds, (QStringList { u"negotiate"_s, u"websocket"_s, u"handshake"_s }));

        // A second start of a started connection fails and changes nothing.
        QVERIFY_THROWS_EXCEPTION(HubError, syncWait(hub->start()));
        QCOMPARE(hub->state(), HubConnectionState::Connected);
    }

    void invocationsReachTheHubAndItsCallsReachTheHandlers()
    {
        auto hub = connected();
        QList<Json> calls;
        // Registered in lower case on purpose for this check: the hub calls the method in its own
        // spelling, and off() below uses "CapturaPeso", so method names have to match without
        // regard to case.
        hub->on(QStringLiteral("capturapeso"), [&calls](const Json &a) { calls.append(a); });

        // With an id: completed (null result), then the weight comes as a call.
        QCOMPARE(syncWait(hub->invoke(QStringLiteral("CapturaPeso"))), Json());
        // The weight is a message apart from the completion and may come after it, so the end of
        // invoke does not mean that the handler has run.
        QTRY_COMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0), Json::parse(R"([{"peso":0.735}])"));

        // Without an id, and unsolicited.
        m_hub->setWeight(1.5);
        hub->send(QStringLiteral("CapturaPeso"));
        QTRY_COMPARE(calls.size(), 2);
        QCOMPARE(calls.at(1), Json::parse(R"([{"peso":1.5}])"));
        m_hub->push(Json::parse(R"(["sem peso"])"));
        QTRY_COMPARE(calls.size(), 3);
        QCOMPARE(calls.at(2), Json::parse(R"(["sem peso"])"));

        // An error completion fails the invocation.
        QVERIFY_THROWS_EXCEPTION(HubError, syncWait(hub->invoke(QStringLiteral("Outro"))));
        // The two requests for the weight and the failed "Outro" make three. send() counts
        // although it has no id; the pushes come from the server and do not.
        QCOMPARE(m_hub->count(QStringLiteral("invocation")), 3);

        hub->off(QStringLiteral("CapturaPeso"));
        QVERIFY(!hub->hasHandlers(QStringLiteral("CapturaPeso")));
    }

    void pingsGoOutWhenNothingElseIsSent()
    {
        HubOptions options = quickOptions();
        options.keepAliveInterval = 30ms;
        auto hub = connected(options);
        // Two pings rather than one show that the timer goes on after it first fires.
        QTRY_VERIFY(m_hub->count(QStringLiteral("ping")) >= 2);
    }

    void failedStartsThrowAndLeaveItDisconnected()
    {
        m_hub->setRefusing(true);
        HubConnection hub(QUrl(m_hub->hubUrl()), quickOptions());
        QVERIFY_THROWS_EXCEPTION(HubError, syncWait(hub.start()));
        QCOMPARE(hub.state(), HubConnectionState::Disconnected);

        HubConnection wrongPath(QUrl(m_hub->hubUrl() + QStringLiteral("x")), quickOptions());
        QVERIFY_THROWS_EXCEPTION(HubError, syncWait(wrongPath.start()));

        // Read while the hub still exists; the reset on the next line destroys it and frees the
        // port.
        const quint16 port = m_hub->port();
        m_hub.reset(); // nobody listens any more
        HubConnection nobody(
            QUrl(QStringLiteral("http://127.0.0.1:%1/balancaHub").arg(port)), quickOptions());
        QVERIFY_THROWS_EXCEPTION(HubError, syncWait(nobody.start()));
        // send() returns no task to wait for, so its error is thrown directly from the call.
        QVERIFY_THROWS_EXCEPTION(HubError, nobody.send(QStringLiteral("CapturaPeso")));
    }

    void aDroppedLinkIsReconnected()
    {
        auto hub = connected();
        QSignalSpy reconnecting(hub.get(), &HubConnection::reconnecting);
        QSignalSpy reconnected(hub.get(), &HubConnection::reconnected);
        QList<Json> calls;
        hub->on(QStringLiteral("CapturaPeso"), [&calls](const Json &a) { calls.append(a); });

        m_hub->dropConnections();
        // The link is lost and restored through the event loop that runs inside this wait. The
        // first delay is 0 ms, so the three seconds are just an upper bound.
        QVERIFY(reconnected.wait(3000));
        QCOMPARE(reconnecting.size(), 1);
        QCOMPARE(hub->state(), HubConnectionState::Connected);
        // The handlers survive the new link.
        m_hub->pushWeight(0.25);
        QTRY_COMPARE(calls.size(), 1);
    }

    void reconnectionTriesFollowTheScheduleThenGiveUp()
    {
        auto hub = connected();
        QSignalSpy closed(hub.get(), &HubConnection::closed);
        QList<qint64> tries;
        QElapsedTimer clock;
        connect(
            m_hub.get(), &scalehub::ScaleHub::eventRecorded, this, [&](const scalehub::Event &e) {
                // While the hub refuses, a reconnection try shows up as one "rejected" event, and
                // its time is noted on arrival.
                if (e.kind == u"rejected")
                    tries.append(clock.elapsed());
            });

        // Refusing has to begin before the link drops. The first try comes without delay and would
        // otherwise succeed, and closed would never be emitted.
        m_hub->setRefusing(true);
        clock.start();
        m_hub->dropConnections();
        QVERIFY(closed.wait(3000));
        QCOMPARE(hub->state(), HubConnectionState::Disconnected);
        QCOMPARE(tries.size(), 4);
        // Each try waits at least its delay after the failure of the one before.
        const QList<qint64> delays { 0, 40, 100, 160 };
        // Starts at 1 because the first try has none before it. The delays are lower bounds: the
        // tries after 0, 40, 100 and 160 ms may come later on a busy machine without failing the
        // test.
        for (int i = 1; i < tries.size(); ++i)
            QVERIFY2(tries.at(i) - tries.at(i - 1) >= delays.at(i),
                qPrintable(QStringLiteral("try %1 after %2 ms")
                               .arg(i)
                               .arg(tries.at(i) - tries.at(i - 1))));

        // Nothing more happens until the next start, which works again. Time itself: longer than
        // the longest delay.
        QTest::qWait(250);
        QCOMPARE(tries.size(), 4);
        m_hub->setRefusing(false);
        syncWait(hub->start());
        QVERIFY(hub->isConnected());
    }

    void silenceFromTheServerCountsAsALostLink()
    {
        // The server's own pings would count as signs of life, so they are moved far beyond the 80
        // ms the client waits.
        m_hub->setPingInterval(10s);
        HubOptions options = quickOptions();
        options.serverTimeout = 80ms;
        // With no delays there is no try to reconnect, and the timeout leads straight to closed.
        options.reconnectDelays = {};
        auto hub = connected(options);
        QSignalSpy closed(hub.get(), &HubConnection::closed);
        QVERIFY(closed.wait(2000));
        // The first argument of closed is the error text; a link lost through silence must not
        // report an empty one.
        QVERIFY(!closed.first().first().toString().isEmpty());
    }

    void theCloseMessageClosesOrReconnectsAsTheServerSays()
    {
        auto hub = connected();
        QSignalSpy closed(hub.get(), &HubConnection::closed);
        QSignalSpy reconnected(hub.get(), &HubConnection::reconnected);

        // The second argument tells the client whether it may reconnect. With true the link comes
        // back and closed stays silent; with false, below, the server's text arrives through
        // closed and the connection stays down.
        m_hub->closeConnections(QStringLiteral("reiniciando"), true);
        QVERIFY(reconnected.wait(3000));
        QCOMPARE(closed.size(), 0);

        m_hub->closeConnections(QStringLiteral("encerrado"), false);
        QVERIFY(closed.wait(3000));
        QCOMPARE(closed.first().first().toString(), QStringLiteral("encerrado"));
        QTest::qWait(100); // time itself: no reconnection follows
        QCOMPARE(hub->state(), HubConnectionState::Disconnected);
    }

    void stopClosesTheLinkAndFailsWhatWaits()
    {
        auto hub = connected();
        m_hub->setAnswering(false);
        m_hub->setReplyArguments(Json());
        QSignalSpy closed(hub.get(), &HubConnection::closed);
        hub->stop();
        // stop() works at once: the state and the signal are checked without running the event
        // loop. The server learns of it later, hence the QTRY below.
        QCOMPARE(hub->state(), HubConnectionState::Disconnected);
        QCOMPARE(closed.size(), 1);
        QTRY_COMPARE(m_hub->clientCount(), 0);
        hub->stop(); // nothing more

        // A stop during the start makes the start fail.
        QCoro::Task<void> starting = hub->start();
        // The start runs up to its first wait as soon as it is called, so the state has already
        // changed although nobody has awaited the task.
        QCOMPARE(hub->state(), HubConnectionState::Connecting);
        hub->stop();
        // The task was left pending by the stop; waiting for it now must bring the error instead
        // of hanging.
        QVERIFY_THROWS_EXCEPTION(HubError, syncWait(std::move(starting)));
    }
};

QTEST_GUILESS_MAIN(TestHubConnection)
#include "tst_hub_connection.moc"
